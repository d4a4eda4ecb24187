/*
 * Checks when input is blocked and released around a dialog's transition, which listener a touch
 * reaches, how a pop-up's shade comes and goes, and how run() waits for unfinished content. A test
 * sets states and positions first and then calls run(), which starts the transition at once or
 * polls until the content is built. The recorded preStates and postStates show when the
 * transition's two ends were handled, and the tests step time until an entry appears. Input is a
 * global switch, so a blocked touch reaches no listener at all, whereas a swallowed one stops at a
 * dialog's background.
 */
#include <vector>

#include "engine/events/EventListener.h"
#include "tests/dialogs/DialogFixture.h"

namespace dialogtest {
namespace {

using engine::Vec2;
using testsupport::kFrame;

class DialogInput : public DialogFixture {
protected:
    // A listener below every dialog: it hears the touches that no dialog swallowed.
    void listenBelow() {
        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](engine::Touch*, engine::Event*) {
            ++touchesBelow;
            return true;
        };
        // Fixed priority 10 puts this listener behind the dialogs' scene-graph listeners, so a
        // background that swallows a touch keeps it from being counted here.
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(
            listener, 10);
    }
    int touchesBelow = 0;
};

TEST_F(DialogInput, BlockedWhileATransitionRunsAndBack0Point1SecondsAfterAShow) {
    listenBelow();
    TestDialog* dialog = makeBuiltDialog(30036);
    dialog->setStates(DialogState::Show, DialogState::Show);
    dialog->setPositions(DialogPosition::Right, DialogPosition::Origin);
    dialog->run();
    EXPECT_FALSE(inputEnabled());
    testsupport::advance(0.3f);
    // This tap would be counted if the dialog merely failed to cover the point, so a count of 0
    // shows that input as a whole is off.
    testsupport::tap(Vec2(900, 900));
    EXPECT_EQ(touchesBelow, 0) << "no touch is delivered during the transition";
    EXPECT_FALSE(inputEnabled());

    secondsUntil([&] { return !dialog->postStates.empty(); });
    EXPECT_FALSE(inputEnabled()) << "the base class does not unblock";
    ASSERT_EQ(dialog->postStates.size(), 1u);
    const double ended = dialog->postTimes[0];
    const float back = secondsUntil(inputEnabled);
    // The release is noticed on the first frame at or after 0.1 s, so it may be seen up to one
    // frame late; the tolerance allows for that.
    EXPECT_NEAR(now() - ended, 0.1, kFrame + 1e-4);
    EXPECT_GT(back, 0.09f);
}

TEST_F(DialogInput, TheBackgroundSwallowsTouchesInsideItOnly) {
    listenBelow();
    TestDialog* dialog = makeBuiltDialog(30036);
    dialog->setStates(DialogState::Show, DialogState::Show);
    dialog->setPositions(DialogPosition::Origin, DialogPosition::Origin);
    dialog->run();
    // Long enough for the show in place and for the 0.1 s that input stays blocked after it.
    testsupport::advance(0.7f);
    ASSERT_TRUE(inputEnabled());

    testsupport::tap(Vec2(540, 960));
    EXPECT_EQ(touchesBelow, 0);

    // The test box moves with the dialog: at half the width, the left half is uncovered.
    dialog->setPosition(Vec2(540, 0));
    // With its left edge at x = 540 the dialog no longer covers x = 100, so that touch falls
    // through and is counted. At x = 800 it is still covered and the count stays at 1.
    testsupport::tap(Vec2(100, 960));
    EXPECT_EQ(touchesBelow, 1);
    testsupport::tap(Vec2(800, 960));
    EXPECT_EQ(touchesBelow, 1);
}

TEST_F(DialogInput, ADialogOnTopIsAskedFirst) {
    // Two dialogs, both swallowing: only the front one claims; its listener ran first.
    TestDialog* back = makeBuiltDialog(30036);
    TestDialog* front = makeBuiltDialog(30040);
    int frontBegan = 0;
    auto* probe = engine::EventListenerTouchOneByOne::create();
    probe->onTouchBegan = [&](engine::Touch*, engine::Event*) {
        ++frontBegan;
        // Returning false counts the touch without claiming it, so it goes on to the front
        // dialog's background. That background has to be what stops it before the back dialog.
        return false;
    };
    // A widget-like listener inside the front dialog above its background.
    engine::Node* button = engine::Node::create();
    button->setContentSize(engine::Size(100, 100));
    front->addChild(button, 5);
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        probe, button);
    int backBegan = 0;
    auto* backProbe = engine::EventListenerTouchOneByOne::create();
    backProbe->onTouchBegan = [&](engine::Touch*, engine::Event*) {
        ++backBegan;
        return false;
    };
    engine::Node* backButton = engine::Node::create();
    back->addChild(backButton, 5);
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        backProbe, backButton);

    testsupport::tap(Vec2(50, 50));
    EXPECT_EQ(frontBegan, 1) << "widgets above the background come before it";
    EXPECT_EQ(backBegan, 0) << "the front dialog's background swallowed the touch";
}

TEST_F(DialogInput, SetDialogTouchEnabledWithAndWithoutDelay) {
    TestDialog* dialog = makeBuiltDialog(30036);
    // A delay of 0 takes effect within the call.
    dialog->setDialogTouchEnabled(false, 0.f);
    EXPECT_FALSE(inputEnabled());
    dialog->setDialogTouchEnabled(true, 0.25f);
    EXPECT_FALSE(inputEnabled());
    // At 60 frames a second 0.25 s is 15 frames: after 14 input is still off, and the next frame
    // turns it on.
    testsupport::advanceFrames(14);  // 0.233 s
    EXPECT_FALSE(inputEnabled());
    testsupport::advanceFrames(1);
    EXPECT_TRUE(inputEnabled());
}

TEST_F(DialogInput, CustomListenersAreOffDuringATransitionAndOnAfterAShow) {
    TestDialog* dialog = makeBuiltDialog(30036);
    auto* listener = engine::EventListenerCustom::create("x", [](engine::EventCustom*) {});
    dialog->addCustomListener(listener);
    dialog->setStates(DialogState::Show, DialogState::Show);
    dialog->setPositions(DialogPosition::Origin, DialogPosition::Origin);
    dialog->run();
    // The listeners are looked at after one frame, when the transition has taken its first step.
    testsupport::advanceFrames(1);
    EXPECT_FALSE(listener->isEnabled());
    secondsUntil([&] { return !dialog->postStates.empty(); });
    EXPECT_TRUE(listener->isEnabled());

    // Lets the delayed release of input after the show run out before the hide begins.
    testsupport::advance(0.2f);
    dialog->setStates(DialogState::Idle, DialogState::Hide);
    dialog->setPositions(DialogPosition::Current, DialogPosition::Current);
    dialog->run();
    testsupport::advanceFrames(1);
    EXPECT_FALSE(listener->isEnabled()) << "a hide leaves them off";
}

TEST_F(DialogInput, PopUpShadeFadesInBelowTheDialog) {
    TestDialog* popUp = makeBuiltDialog(30044);
    // The pop-up mark has to be set before run(), since run() is what adds the shade to the
    // holder.
    popUp->setAsPopUp();
    popUp->setStates(DialogState::Show, DialogState::Show);
    popUp->setPositions(DialogPosition::Right, DialogPosition::Origin);
    popUp->run();
    engine::Node* shade = holder->getChildByTag(NodeTag::PopUpShade);
    ASSERT_NE(shade, nullptr);
    EXPECT_EQ(shade->getLocalZOrder(), 1000);
    EXPECT_EQ(shade->getOpacity(), 0);
    // Right after run() the dialog stands one above the shade's 1000, so it is never drawn under
    // the shade before its first frame.
    EXPECT_EQ(popUp->getLocalZOrder(), 1001);
    EXPECT_EQ(shade->getColor(), engine::Color3B(0, 0, 0));

    // The pre side puts the dialog back to 1000, stacked after the shade of that order.
    testsupport::advanceFrames(1);
    EXPECT_EQ(popUp->getLocalZOrder(), 1000);
    EXPECT_GT(indexInHolder(popUp), indexInHolder(shade));

    // The fade ends between frame 21 (0.35 s) and frame 22 (0.367 s), when the shade reaches its
    // full opacity of 187.
    testsupport::advanceFrames(20);  // 21 frames: 0.35 s
    EXPECT_LT(shade->getOpacity(), 187);
    testsupport::advanceFrames(1);
    EXPECT_EQ(shade->getOpacity(), 187);
}

TEST_F(DialogInput, PopUpClosedWhileItsShadeFadesInRemovesTheShadeAfter0Point1Seconds) {
    TestDialog* popUp = makeBuiltDialog(30044);
    popUp->setAsPopUp();
    popUp->setStates(DialogState::Show, DialogState::Show);
    popUp->setPositions(DialogPosition::Right, DialogPosition::Origin);
    popUp->run();
    testsupport::advance(0.1f);
    engine::Node* shade = holder->getChildByTag(NodeTag::PopUpShade);
    ASSERT_NE(shade, nullptr);
    const int midway = shade->getOpacity();
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 187);

    // The holder lets go of the shade during the close, and this reference keeps it readable for
    // the checks after its removal.
    shade->retain();
    popUp->setStates(DialogState::Close, DialogState::Close);
    popUp->setPositions(DialogPosition::Current, DialogPosition::Above);
    popUp->run();
    testsupport::advanceFrames(3);
    EXPECT_LT(shade->getOpacity(), midway) << "fading out from where it was";
    testsupport::advanceFrames(2);  // five frames: 0.083 s
    EXPECT_EQ(shade->getParent(), holder);
    // Seven frames are 0.117 s, past the 0.1 s after which the shade leaves the holder; five
    // frames were still short of it.
    testsupport::advanceFrames(2);
    EXPECT_EQ(shade->getParent(), nullptr);
    EXPECT_EQ(shade->getOpacity(), 0);
    EXPECT_EQ(holder->getChildByTag(NodeTag::PopUpShade), nullptr);
    shade->release();
    testsupport::advance(0.2f);
    EXPECT_EQ(holder->getChildByTag(30044), nullptr);
}

// Two pop-ups stacked: closing the top one takes its own shade away and leaves the lower
// one's, so the lower pop-up stays dimmed over the screen beneath it, and its own close later
// takes the last shade.
TEST_F(DialogInput, ClosingTheTopOfTwoPopUpsRemovesItsOwnShade) {
    // One second covers the slide and the shade's fade, so each pop-up is fully shown before the
    // next step. The returned pointer stays valid as long as the holder keeps the dialog.
    auto showPopUp = [this](int tag) {
        TestDialog* popUp = makeBuiltDialog(tag);
        popUp->setAsPopUp();
        popUp->setStates(DialogState::Show, DialogState::Show);
        popUp->setPositions(DialogPosition::Right, DialogPosition::Origin);
        popUp->run();
        testsupport::advance(1.f);
        return popUp;
    };
    // Collects each shade in the holder, because both carry the same tag and getChildByTag() would
    // give just one.
    auto shades = [this] {
        std::vector<engine::Node*> found;
        for (engine::Node* child : holder->getChildren())
            if (child->getTag() == NodeTag::PopUpShade)
                found.push_back(child);
        return found;
    };
    // By the time this returns the pop-up has left the holder, so its pointer should not be used
    // afterwards.
    auto close = [](TestDialog* popUp) {
        popUp->setStates(DialogState::Close, DialogState::Close);
        popUp->setPositions(DialogPosition::Current, DialogPosition::Above);
        popUp->run();
        testsupport::advance(1.f);
    };
    TestDialog* lower = showPopUp(30044);
    ASSERT_EQ(shades().size(), 1u);
    engine::Node* lowerShade = shades()[0];
    TestDialog* upper = showPopUp(30045);
    ASSERT_EQ(shades().size(), 2u);

    close(upper);
    // Comparing pointers shows which shade is left; a count of one would also pass if the wrong
    // shade had been removed.
    EXPECT_EQ(shades(), std::vector<engine::Node*>{lowerShade});
    EXPECT_EQ(lowerShade->getOpacity(), 187);
    close(lower);
    EXPECT_TRUE(shades().empty());
}

TEST_F(DialogInput, ANonPopUpAddsNoShade) {
    TestDialog* dialog = makeBuiltDialog(30036);
    dialog->setStates(DialogState::Show, DialogState::Show);
    dialog->setPositions(DialogPosition::Right, DialogPosition::Origin);
    dialog->run();
    EXPECT_EQ(holder->getChildByTag(NodeTag::PopUpShade), nullptr);
    // The one child is the dialog itself.
    EXPECT_EQ(holder->getChildrenCount(), 1u);
}

TEST_F(DialogInput, RunWaitsForTheContentPollingEvery0Point1Seconds) {
    TestDialog* dialog = makeDialog(30036, 5);  // complete at 0.05 + 4 x 0.04 = 0.21 s
    dialog->setStates(DialogState::Show, DialogState::Show);
    dialog->setPositions(DialogPosition::Origin, DialogPosition::Origin);
    const double started = now();
    dialog->run();
    // Input is blocked from the call to run(), not from the first frame of the transition, so the
    // wait for content is covered too.
    EXPECT_FALSE(inputEnabled());
    EXPECT_TRUE(dialog->isScheduled("waitForDialog"));
    secondsUntil([&] { return !dialog->preStates.empty(); });
    ASSERT_EQ(dialog->preStates.size(), 1u);
    // Polls at 0.1, 0.2 and 0.3 s; the build ends at 0.21 s; the action starts with the poll
    // at 0.3 s and its first step comes a frame later.
    EXPECT_NEAR(dialog->preTimes[0] - started, 0.3 + kFrame, kFrame + 1e-4);
    EXPECT_FALSE(dialog->isScheduled("waitForDialog"));
}

TEST_F(DialogInput, RunOnCompleteContentStartsInTheSameCall) {
    TestDialog* dialog = makeBuiltDialog(30036);
    dialog->setStates(DialogState::Show, DialogState::Show);
    dialog->setPositions(DialogPosition::Origin, DialogPosition::Origin);
    dialog->run();
    EXPECT_FALSE(dialog->isScheduled("waitForDialog"));
    // The action is already running when run() returns, although its first step comes with a later
    // frame.
    EXPECT_EQ(dialog->getNumberOfRunningActions(), 1u);
}

TEST_F(DialogInput, AScheduledPollThatIsNoLongerScheduledDoesNothing) {
    TestDialog* dialog = makeBuiltDialog(30036);
    dialog->setStates(DialogState::Show, DialogState::Show);
    dialog->setPositions(DialogPosition::Origin, DialogPosition::Origin);
    // Called directly, with no poll scheduled by run(). Even though the content is complete and a
    // transition is set, the call starts no action, so a late poll cannot start a second
    // transition.
    dialog->waitForDialog(0.1f);
    EXPECT_EQ(dialog->getNumberOfRunningActions(), 0u);
    testsupport::advance(1.f);
    EXPECT_TRUE(dialog->preStates.empty());
}

TEST_F(DialogInput, ContentNeverCompletedLeavesTheDialogWaitingWithInputBlocked) {
    // At 0.04 s a step, 1000 steps take about 40 s, so the build is far from done after the 2 s
    // below.
    TestDialog* dialog = makeDialog(30036, 1000);
    dialog->setStates(DialogState::Show, DialogState::Show);
    dialog->setPositions(DialogPosition::Origin, DialogPosition::Origin);
    dialog->run();
    testsupport::advance(2.f);
    EXPECT_TRUE(dialog->isScheduled("waitForDialog"));
    EXPECT_TRUE(dialog->preStates.empty());
    // There is no timeout: input stays blocked for as long as the content is incomplete.
    EXPECT_FALSE(inputEnabled());
    EXPECT_FALSE(dialog->isVisible());
}

}  // namespace
}  // namespace dialogtest

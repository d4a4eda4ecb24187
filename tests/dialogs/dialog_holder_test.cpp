/*
 * Checks how a dialog sets itself up under a holder layer, finds that layer and its siblings by
 * tag, builds its content in timed steps and gives up its listeners when it leaves. The dialogs
 * come mostly from makeDialog() and hang under the fixture's shared holder, so a tag used twice in
 * one test matters. Time moves when a test calls advance() or advanceFrames(), which lets step
 * times be compared exactly. The dispatcher belongs to the director and outlives a dialog, so the
 * listener tests take their counts before the dialog exists and compare afterwards.
 */
#include "engine/events/EventListener.h"
#include "tests/dialogs/DialogFixture.h"

namespace dialogtest {
namespace {

using testsupport::kFrame;

class DialogHolder : public DialogFixture {};

TEST_F(DialogHolder, InitialisationBuildsTheHiddenLayerWithBackgroundAndTopLayer) {
    // The design size has to be set before the dialog is created, because the top layer's position
    // is read straight after creation. A 1080-high area on the 1920-high screen starts at (1920 -
    // 1080) / 2 = 420, the y value expected below.
    ZunNode::initWithSafeRect(engine::Rect(0.f, 0.f, 1080.f, 1080.f), 1.f, 1.f);  // wide design
    TestDialog* dialog = makeDialog(30036);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getTag(), 30036);
    EXPECT_EQ(dialog->getParent(), holder);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->getBuildStep(), 0);
    EXPECT_EQ(dialog->getState(), DialogState::Idle);

    engine::Node* background = dialog->getChildByTag(NodeTag::DialogBackground);
    ASSERT_EQ(background, dialog->getBackground());
    // Order -1 keeps the background behind children added at order 0 or more, while 1000 keeps the
    // top layer over them.
    EXPECT_EQ(background->getLocalZOrder(), -1);
    EXPECT_EQ(background->getOpacity(), 0);
    EXPECT_EQ(dialog->getBackground()->getStartColor(), engine::Color3B(0, 0, 0));
    EXPECT_EQ(dialog->getBackground()->getEndColor(), engine::Color3B(0, 0, 0));

    engine::Node* top = dialog->getChildByTag(NodeTag::DialogTopLayer);
    ASSERT_EQ(top, dialog->getTopLayer());
    EXPECT_EQ(top->getLocalZOrder(), 1000);
    EXPECT_EQ(top->getOpacity(), 0);
    // At the safe area's origin: centred vertically on the 1920-high screen.
    EXPECT_EQ(top->getPosition(), engine::Vec2(0.f, 420.f));
}

TEST_F(DialogHolder, ASecondDialogUnderAPresentTagIsNeverAdded) {
    TestDialog* first = makeDialog(30036);
    // The refused dialog is still returned as a usable object. Its null parent is what tells a
    // caller that the tag was taken.
    TestDialog* second = makeDialog(30036);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getParent(), nullptr);
    EXPECT_EQ(holder->getChildrenCount(), 1u);
    EXPECT_EQ(holder->getChildByTag(30036), first);
}

TEST_F(DialogHolder, GetHolderFindsTheHolderChildOrTheTargetsParentLayer) {
    TestDialog* dialog = makeDialog(30036);
    EXPECT_EQ(dialog->getHolder(), holder);

    // A dialog passed as target: its parent layer is the holder.
    TestDialog* chained = TestDialog::create(dialog, callback(), 30040);
    EXPECT_EQ(chained->getHolder(), holder);
    EXPECT_EQ(chained->getParent(), holder);

    // A tag-9999 child that is no layer does not count; without a layer parent there is none.
    engine::Node* plainTarget = engine::Node::create();
    // The tag matches but the type does not, and plainTarget itself has no parent, so both ways of
    // finding a holder fail.
    plainTarget->addChild(engine::Node::create(), 0, NodeTag::DialogHolder);
    TestDialog* orphan = TestDialog::create(plainTarget, callback(), 30041);
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->getHolder(), nullptr);
    EXPECT_EQ(orphan->getParent(), nullptr);
    // Without a holder the lookup gives null, even for the dialog's own tag.
    EXPECT_EQ(orphan->getDialogByTag(30041), nullptr);

    TestDialog* noTarget = TestDialog::create(nullptr, nullptr, 30042);
    ASSERT_NE(noTarget, nullptr);
    EXPECT_EQ(noTarget->getHolder(), nullptr);
}

TEST_F(DialogHolder, GetDialogByTagIsTheLastChildWithTheTag) {
    TestDialog* dialog = makeDialog(30036);
    EXPECT_EQ(dialog->getDialogByTag(30036), dialog);
    EXPECT_EQ(dialog->getDialogByTag(30037), nullptr);
    engine::Node* later = engine::Node::create();
    // The lookup goes on past the first match and does not need a dialog: a plain node added later
    // under the same tag wins, while getChildByTag() stops at the first.
    holder->addChild(later, 0, 30036);
    EXPECT_EQ(dialog->getDialogByTag(30036), later);
    EXPECT_EQ(holder->getChildByTag(30036), dialog) << "first match differs";
}

TEST_F(DialogHolder, TouchEventCallsTheTargetsCallbackWithTheSender) {
    TestDialog* dialog = makeDialog(30036);
    engine::Node* button = engine::Node::create();
    using Type = engine::ui::Widget::TouchEventType;
    // touchEvent() passes on all four touch types unfiltered, so a caller that wants only the
    // release has to test the type itself.
    for (Type type : {Type::BEGAN, Type::MOVED, Type::ENDED, Type::CANCELLED})
        dialog->touchEvent(button, type);
    EXPECT_EQ(target->senders, std::vector<engine::Ref*>(4, button));

    // With a null callback the touch is dropped, and the count stays at the four senders from
    // above.
    TestDialog* silent = TestDialog::create(target, nullptr, 30040);
    silent->touchEvent(button, engine::ui::Widget::TouchEventType::ENDED);
    EXPECT_EQ(target->senders.size(), 4u);
}

TEST_F(DialogHolder, StagedBuildRunsEvery0Point04SecondsFirstAfter0Point05) {
    TestDialog* dialog = makeDialog(30036, 4);
    const double created = now();
    // Frames of 0.01 s divide both the 0.05 s delay and the 0.04 s interval, so each build step
    // lands on a frame of its own.
    testsupport::advance(0.2f, 0.01f);
    ASSERT_EQ(dialog->buildTimes.size(), 4u);
    const double expected[] = {0.05, 0.09, 0.13, 0.17};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(dialog->buildTimes[i] - created, expected[i], 1e-4) << i;
    EXPECT_EQ(dialog->buildDeltas, (std::vector<float>{0.05f, 0.04f, 0.04f, 0.04f}));
    // A step of -1 marks the build as finished, and its timer is gone by then.
    EXPECT_EQ(dialog->getBuildStep(), -1);
    EXPECT_FALSE(dialog->isScheduled("updateme"));
    testsupport::advance(0.5f);
    EXPECT_EQ(dialog->buildTimes.size(), 4u) << "the last step stops the build";
}

TEST_F(DialogHolder, StagedBuildCatchesUpInALongFrame) {
    TestDialog* dialog = makeDialog(30036, 10);
    // One frame covers several due steps: 0.05 + 3 x 0.04 = 0.17 s fits into 0.2 s and the next at
    // 0.21 s does not, so four of the ten steps run.
    testsupport::advanceFrames(1, 0.2f);  // 0.05 then 0.09, 0.13, 0.17
    EXPECT_EQ(dialog->buildTimes.size(), 4u);
}

TEST_F(DialogHolder, NotificationListenerIsReplacedAndRemovedOnExit) {
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    TestDialog* dialog = makeDialog(30036);
    int first = 0, second = 0;
    auto* a =
        dispatcher->addCustomEventListener("_notification", [&](engine::EventCustom*) { ++first; });
    dialog->setNotificationListener(a);
    auto* b = dispatcher->addCustomEventListener("_notification",
                                                 [&](engine::EventCustom*) { ++second; });
    // Setting a new listener also takes the previous one out of the dispatcher, so the event below
    // reaches just the second.
    dialog->setNotificationListener(b);
    EXPECT_FALSE(dispatcher->hasListener(a));
    EXPECT_TRUE(dispatcher->hasListener(b));
    dispatcher->dispatchCustomEvent("_notification");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);

    dialog->removeFromParent();
    EXPECT_FALSE(dispatcher->hasListener(b));
    EXPECT_EQ(dialog->getNotificationListener(), nullptr);
}

TEST_F(DialogHolder, ExitAfterEveryNotificationListenerWasRemovedElsewhereIsSafe) {
    // The main scene drops all "_notification" listeners on a maintenance notice; the dialog
    // still holds its own and must not touch a freed one when it leaves.
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    // Counted before the dialog exists, because the dialog registers a background listener of its
    // own. Equal counts at the end mean that both that one and the notification listener are gone.
    const std::size_t before = dispatcher->getListenerCount();
    TestDialog* dialog = makeDialog(30036);
    dialog->setNotificationListener(
        dispatcher->addCustomEventListener("_notification", [](engine::EventCustom*) {}));
    dispatcher->removeCustomEventListeners("_notification");
    testsupport::advanceFrames(2);  // the pool drains; only the dialog still holds the listener
    dialog->removeFromParent();
    testsupport::advanceFrames(1);
    EXPECT_EQ(dispatcher->getListenerCount(), before);
}

TEST_F(DialogHolder, EnteringAgainKeepsOneBackgroundListener) {
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    const std::size_t before = dispatcher->getListenerCount();
    TestDialog* dialog = makeDialog(30036);
    EXPECT_EQ(dispatcher->getListenerCount(), before + 1);
    // The extra reference keeps the dialog alive while it has no parent; without it, leaving the
    // holder could free it before it is added again.
    dialog->retain();
    dialog->removeFromParentAndCleanup(false);
    holder->addChild(dialog);
    EXPECT_EQ(dispatcher->getListenerCount(), before + 1);
    dialog->release();
}

TEST_F(DialogHolder, BackgroundColourAndFade) {
    TestDialog* dialog = makeDialog(30036);
    dialog->setBackgroundColor(engine::Color3B(10, 20, 30), engine::Color3B(40, 50, 60), 255);
    EXPECT_EQ(dialog->getBackground()->getStartColor(), engine::Color3B(10, 20, 30));
    EXPECT_EQ(dialog->getBackground()->getEndColor(), engine::Color3B(40, 50, 60));
    EXPECT_EQ(dialog->getBackground()->getOpacity(), 255);
    dialog->setBackgroundOpacity(7);
    EXPECT_EQ(dialog->getBackground()->getOpacity(), 7);
    // With false the opacity is set within the call. With true it stays at 90 until frames run,
    // then climbs from there to 200.
    dialog->backgroudColorFade(false, 90);
    EXPECT_EQ(dialog->getBackground()->getOpacity(), 90);
    dialog->backgroudColorFade(true, 200);
    EXPECT_EQ(dialog->getBackground()->getOpacity(), 90);
    testsupport::advanceFrames(10);  // 0.167 s
    EXPECT_LT(dialog->getBackground()->getOpacity(), 200);
    testsupport::advanceFrames(1);
    EXPECT_EQ(dialog->getBackground()->getOpacity(), 200);
}

}  // namespace
}  // namespace dialogtest

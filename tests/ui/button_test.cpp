/*
 * Drives a Button with simulated touches in a running scene and checks which picture it shows, how
 * it is scaled and which events it reports. The fixture starts a scene and registers the pictures
 * before each test, and addButton wires a button's listeners to the shared log and click counter.
 * A test then sends begin, move and end touches, steps time where an animation has to run, and
 * compares the log with the expected order of names. The log grows with every touch, so a test
 * that needs a fresh start within its own body clears it first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "tests/support/Harness.h"
#include "tests/ui/UiTestPictures.h"

using namespace engine;
using engine::ui::Button;
using engine::ui::TextureResType;
using engine::ui::Widget;
using testsupport::advance;
using testsupport::touchBegin;
using testsupport::touchEnd;
using testsupport::touchMove;

namespace {

using Type = Widget::TouchEventType;

// Turns an event type into a word so that a whole touch sequence can be compared, and printed on
// failure, as a list of strings. A value outside the four enumerators falls through to "?", which
// matches none of the expected lists.
std::string name(Type t) {
    switch (t) {
        case Type::BEGAN:
            return "began";
        case Type::MOVED:
            return "moved";
        case Type::ENDED:
            return "ended";
        case Type::CANCELLED:
            return "cancelled";
    }
    return "?";
}

class ButtonTest : public testsupport::EngineFixture {
protected:
    // The pictures have to be registered before a test calls addButton, because with
    // TextureResType::PLIST the button looks them up by frame name.
    void SetUp() override {
        EngineFixture::SetUp();
        scene = runScene();
        uitest::addButtonFrames();
    }

    // A 100 x 40 button centred at (200, 200), logging its events.
    Button* addButton(Node* parent, const std::string& disabled = "test_disabled.png") {
        Button* b =
            Button::create("test_normal.png", "test_pressed.png", disabled, TextureResType::PLIST);
        // With the centre anchor this spans x 150 to 250 and y 180 to 220 in the parent's space.
        // The touch points in the tests are chosen against these bounds, so moving the button or
        // resizing its picture means revisiting them.
        b->setPosition(200.f, 200.f);
        b->addTouchEventListener([this](Ref*, Type t) { log.push_back(name(t)); });
        b->addClickEventListener([this](Ref*) { ++clicks; });
        parent->addChild(b);
        return b;
    }

    Scene* scene = nullptr;
    std::vector<std::string> log;
    int clicks = 0;
};

// The same picture is fitted in two ways. Stretching 100 x 40 to 200 x 60 gives scales of 200 /
// 100 = 2 and 60 / 40 = 1.5, while a nine-slice panel takes the new size itself and so stays at
// scale 1. In both cases the button's own size is what the caller set, until adapting is turned
// back on.
TEST_F(ButtonTest, SizeIsTheNormalPictureUntilSetThenPicturesFitIt) {
    Button* b = addButton(scene);
    EXPECT_EQ(b->getContentSize(), Size(100.f, 40.f));
    EXPECT_EQ(b->getAnchorPoint(), Vec2(0.5f, 0.5f));

    // Nine-slice off: the pictures keep their size and are scaled to the button.
    b->setContentSize(Size(200.f, 60.f));
    EXPECT_EQ(b->getRendererNormal()->getContentSize(), Size(100.f, 40.f));
    EXPECT_FLOAT_EQ(b->getRendererNormal()->getScaleX(), 2.f);
    EXPECT_FLOAT_EQ(b->getRendererNormal()->getScaleY(), 1.5f);
    EXPECT_EQ(b->getNormalTextureScaleInSize(), Vec2(2.f, 1.5f));
    // Half of 200 x 60: the picture is re-centred when the button is resized.
    EXPECT_EQ(b->getRendererNormal()->getPosition(), Vec2(100.f, 30.f));

    // Nine-slice on: panels of the button's size, unscaled.
    b->setScale9Enabled(true);
    EXPECT_EQ(b->getRendererNormal()->getContentSize(), Size(200.f, 60.f));
    EXPECT_EQ(b->getRendererClicked()->getContentSize(), Size(200.f, 60.f));
    EXPECT_FLOAT_EQ(b->getRendererNormal()->getScaleX(), 1.f);
    EXPECT_EQ(b->getNormalTextureScaleInSize(), Vec2(1.f, 1.f));

    // Back to adapting: the picture's size again.
    b->ignoreContentAdaptWithSize(true);
    EXPECT_EQ(b->getContentSize(), Size(100.f, 40.f));
}

TEST_F(ButtonTest, PressAndReleaseInsideGivesEndedAndOneClick) {
    Button* b = addButton(scene);
    touchBegin(Vec2(200.f, 200.f));
    EXPECT_TRUE(b->isHighlighted());
    EXPECT_TRUE(b->getRendererClicked()->isVisible());
    EXPECT_FALSE(b->getRendererNormal()->isVisible());
    touchMove(Vec2(210.f, 205.f));
    // The release is at the point of the last move, so it adds no further "moved" entry. The click
    // counter is fed by a separate listener, which shows that ENDED and the click are both
    // delivered for one press.
    touchEnd(Vec2(210.f, 205.f));
    EXPECT_EQ(log, (std::vector<std::string>{"began", "moved", "ended"}));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(b->isHighlighted());
    EXPECT_TRUE(b->getRendererNormal()->isVisible());
    EXPECT_FALSE(b->getRendererClicked()->isVisible());
}

// Moves are reported wherever the finger is, so all three appear in the log, while the highlight
// depends on whether the current point is inside. Only the place of release decides the outcome:
// having come back in at (190, 195) does not help once the finger lifts at y 400, above the top
// edge at 220.
TEST_F(ButtonTest, HighlightFollowsTheFingerAndReleaseOutsideCancels) {
    Button* b = addButton(scene);
    touchBegin(Vec2(200.f, 200.f));
    touchMove(Vec2(400.f, 200.f));  // out
    EXPECT_FALSE(b->isHighlighted());
    touchMove(Vec2(190.f, 195.f));  // back in
    EXPECT_TRUE(b->isHighlighted());
    touchMove(Vec2(200.f, 400.f));  // out again
    touchEnd(Vec2(200.f, 400.f));
    EXPECT_EQ(log, (std::vector<std::string>{"began", "moved", "moved", "moved", "cancelled"}));
    EXPECT_EQ(clicks, 0);
}

// No move has told the button that the finger left, so it must test the release point itself and
// not rely on the highlight from the last move.
TEST_F(ButtonTest, ReleaseOutsideWithoutAnyMoveCancels) {
    addButton(scene);
    touchBegin(Vec2(200.f, 200.f));
    touchEnd(Vec2(600.f, 600.f));
    EXPECT_EQ(log, (std::vector<std::string>{"began", "cancelled"}));
    EXPECT_EQ(clicks, 0);
}

// A button takes part in a touch only if the touch began on it: releasing at its centre logs
// nothing when the press started at x 251, past the right edge at 250.
TEST_F(ButtonTest, TouchOutsideTheButtonIsNotTaken) {
    addButton(scene);
    touchBegin(Vec2(251.f, 200.f));  // just right of the 100 point wide button
    touchEnd(Vec2(200.f, 200.f));
    EXPECT_TRUE(log.empty());
}

TEST_F(ButtonTest, HiddenOrDisabledButtonsAndTheirAncestorsIgnoreTouches) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing. The button
        // and parent reach them as arguments, since both are created anew for each case.
        void (*apply)(Button* button, Widget* parent);
    };
    const Case cases[] = {
        {"button hidden", [](Button* b, Widget*) { b->setVisible(false); }},
        {"button disabled", [](Button* b, Widget*) { b->setEnabled(false); }},
        {"touch off", [](Button* b, Widget*) { b->setTouchEnabled(false); }},
        {"parent hidden", [](Button*, Widget* p) { p->setVisible(false); }},
        {"parent widget disabled", [](Button*, Widget* p) { p->setEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        Widget* parent = Widget::create();
        // The parent stays at the origin, so the button's position of (200, 200) is also its place
        // in the world and the touch below is aimed at its centre. What keeps the log empty is
        // then the case's change and not a miss.
        parent->setAnchorPoint(Vec2::ZERO);
        scene->addChild(parent);
        Button* b = addButton(parent);
        c.apply(b, parent);
        touchBegin(Vec2(200.f, 200.f));
        touchEnd(Vec2(200.f, 200.f));
        EXPECT_TRUE(log.empty());
        EXPECT_FALSE(b->isHighlighted());
        // Takes the case's button away with its parent, so that the next case has only its own
        // button under the touch point.
        parent->removeFromParent();
    }
}

// The finger neither moves nor leaves the button, so the cancel can only come from the state at
// release: enabled is checked again then, and a press that began properly still gives no click.
TEST_F(ButtonTest, BecomingDisabledWhileHeldCancelsTheRelease) {
    Button* b = addButton(scene);
    touchBegin(Vec2(200.f, 200.f));
    b->setEnabled(false);
    touchEnd(Vec2(200.f, 200.f));
    EXPECT_EQ(log, (std::vector<std::string>{"began", "cancelled"}));
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, NotBrightShowsTheDisabledPictureOrGreysTheNormalOne) {
    Button* b = addButton(scene);
    b->setBright(false);
    EXPECT_TRUE(b->getRendererDisabled()->isVisible());
    EXPECT_FALSE(b->getRendererNormal()->isVisible());
    b->setBright(true);
    EXPECT_TRUE(b->getRendererNormal()->isVisible());
    EXPECT_FALSE(b->getRendererDisabled()->isVisible());

    Button* plain = addButton(scene, "");  // no disabled picture
    // Sets a tint other than the default before disabling, so that the button has to remember it.
    // Restoring plain white instead would fail the last check.
    plain->getRendererNormal()->setColor(Color3B(200, 200, 200));
    plain->setEnabled(false);
    EXPECT_TRUE(plain->getRendererNormal()->isVisible());
    EXPECT_LT(plain->getRendererNormal()->getColor().r, 200);
    plain->setEnabled(true);
    EXPECT_EQ(plain->getRendererNormal()->getColor(), Color3B(200, 200, 200))
        << "the caller's tint comes back";
}

// With no pressed picture the press is shown by scale alone: 1 + (-0.04) = 0.96, applied to
// picture and title alike. No time is stepped between touch and check, so without the press action
// the change has to be immediate.
TEST_F(ButtonTest, PressWithoutPressedPictureZoomsTheNormalOne) {
    Button* b = Button::create("test_normal.png", "", "", TextureResType::PLIST);
    b->setPosition(200.f, 200.f);
    b->setZoomScale(-0.04f);
    b->setTitleText("Go");
    scene->addChild(b);
    touchBegin(Vec2(200.f, 200.f));
    EXPECT_FLOAT_EQ(b->getRendererNormal()->getScaleX(), 0.96f);
    EXPECT_FLOAT_EQ(b->getTitleRenderer()->getScaleX(), 0.96f);
    touchEnd(Vec2(200.f, 200.f));
    EXPECT_FLOAT_EQ(b->getRendererNormal()->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(b->getTitleRenderer()->getScaleY(), 1.f);
}

TEST_F(ButtonTest, PressActionZoomsThePressedPictureOverTime) {
    Button* b = addButton(scene);
    b->setPressedActionEnabled(true);
    b->setZoomScale(0.1f);
    touchBegin(Vec2(200.f, 200.f));
    // With the press action on, the zoom is animated, so frames must run before the final scale of
    // 1 + 0.1 = 1.1 can be read. After release both pictures have to return to 1, including the
    // pressed one that is hidden again by then.
    advance(0.2f);
    EXPECT_FLOAT_EQ(b->getRendererClicked()->getScaleX(), 1.1f);
    touchEnd(Vec2(200.f, 200.f));
    advance(0.2f);
    EXPECT_FLOAT_EQ(b->getRendererNormal()->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(b->getRendererClicked()->getScaleX(), 1.f);
}

// The title label does not exist until a title setting is made. Size and colour are given before
// the text here, so they must survive until it is set. The label sits at half the button's size,
// (50, 20) for 100 x 40, and follows a resize to (150, 45) for 300 x 90.
TEST_F(ButtonTest, TitleIsCentredAndKeepsItsSettings) {
    Button* b = addButton(scene);
    EXPECT_EQ(b->getTitleRenderer(), nullptr);
    b->setTitleFontSize(20.f);
    b->setTitleColor(Color3B(10, 20, 30));
    b->setTitleText("Play");
    ASSERT_NE(b->getTitleRenderer(), nullptr);
    EXPECT_EQ(b->getTitleText(), "Play");
    EXPECT_EQ(b->getTitleRenderer()->getPosition(), Vec2(50.f, 20.f));
    EXPECT_EQ(b->getTitleRenderer()->getTextColor(), Color4B(10, 20, 30, 255));
    EXPECT_FLOAT_EQ(b->getTitleRenderer()->getSystemFontSize(), 20.f);
    b->setContentSize(Size(300.f, 90.f));
    EXPECT_EQ(b->getTitleRenderer()->getPosition(), Vec2(150.f, 45.f));

    Label* replacement = Label::create();
    b->setTitleLabel(replacement);
    EXPECT_EQ(b->getTitleRenderer(), replacement);
    EXPECT_EQ(replacement->getParent(), b);
}

// A failed lookup by frame name and a failed load by file path must both still return a button.
// Callers can therefore use the result without a null check and ask isNormalTextureLoaded whether
// there is a picture.
TEST_F(ButtonTest, MissingPictureGivesAnEmptyButtonNotACrash) {
    Button* b = Button::create("no_such_frame.png", "", "", TextureResType::PLIST);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->isNormalTextureLoaded());
    EXPECT_EQ(b->getContentSize(), Size::ZERO);
    Button* local = Button::create("images/no_such_file.png");
    ASSERT_NE(local, nullptr);
    EXPECT_FALSE(local->isNormalTextureLoaded());
}

TEST_F(ButtonTest, SwallowingHidesTheTouchFromListenersBehind) {
    for (bool swallow : {true, false}) {
        SCOPED_TRACE(swallow ? "swallowing" : "not swallowing");
        int behind = 0;
        Node* back = Node::create();
        scene->addChild(back, -1);
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [&behind](Touch*, Event*) {
            ++behind;
            // Returning false leaves the touch unclaimed, so this listener only counts what gets
            // past the button and does not influence it.
            return false;
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l,
                                                                                              back);
        Button* b = addButton(scene);
        b->setSwallowTouches(swallow);
        touchBegin(Vec2(200.f, 200.f));
        touchEnd(Vec2(200.f, 200.f));
        EXPECT_EQ(behind, swallow ? 0 : 1);
        b->removeFromParent();
        back->removeFromParent();
    }
}

// The hit test has to respect clipping by ancestors: x 240 lies within the button but beyond the
// clip's edge at 220, while x 180 lies within both.
TEST_F(ButtonTest, InsideAClipOnlyTheShownPartTakesTouches) {
    // A clip showing x in [0, 220]: the button spans [150, 250], so its right part is cut off.
    ClippingNode* clip = ClippingNode::create();
    DrawNode* stencil = DrawNode::create();
    stencil->drawSolidRect(Vec2(0.f, 0.f), Vec2(220.f, 1000.f), Color4F::WHITE);
    clip->setStencil(stencil);
    scene->addChild(clip);
    addButton(clip);

    touchBegin(Vec2(240.f, 200.f));
    touchEnd(Vec2(240.f, 200.f));
    EXPECT_TRUE(log.empty()) << "the cut-off part is not touchable";

    touchBegin(Vec2(180.f, 200.f));
    touchEnd(Vec2(180.f, 200.f));
    EXPECT_EQ(log, (std::vector<std::string>{"began", "ended"}));

    // A clipping scroll view cuts touches the same way.
    log.clear();
    auto* view = ui::ScrollView::create();
    view->setContentSize(Size(220.f, 1000.f));
    scene->addChild(view);
    Button* inView = addButton(view);
    inView->setPosition(200.f, 200.f);
    touchBegin(Vec2(240.f, 200.f));
    touchEnd(Vec2(240.f, 200.f));
    EXPECT_TRUE(log.empty());
    // With clipping off the same point now counts, although it is still outside the view's width
    // of 220. The first button remains in the scene but is cut off at x 240 by its own clip, so
    // the single "began" and "ended" come from the button in the view.
    view->setClippingEnabled(false);
    touchBegin(Vec2(240.f, 200.f));
    touchEnd(Vec2(240.f, 200.f));
    EXPECT_EQ(log, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(ButtonTest, RemovingTheButtonInItsOwnCallbackIsSafe) {
    Button* b = addButton(scene);
    // Replaces the listener set by addButton. If both were kept, each event would be logged twice
    // and the final comparison would fail.
    b->addTouchEventListener([this](Ref* sender, Type t) {
        log.push_back(name(t));
        if (t == Type::ENDED)
            static_cast<Node*>(sender)->removeFromParent();
    });
    touchBegin(Vec2(200.f, 200.f));
    touchEnd(Vec2(200.f, 200.f));
    // Runs some frames after the removal, so that work the button or dispatcher left for later
    // would also happen within the test.
    advance(0.1f);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(log, (std::vector<std::string>{"began", "ended"}));
}

}  // namespace

namespace {

// The fitted scale is the title's resting scale, and the press zoom multiplies it. If fit were
// 0.5, the pressed title would be at 0.5 * 0.96 = 0.48 and come back to 0.5, not to 1.
TEST_F(ButtonTest, ATitleTooLargeForItsButtonIsShownSmallerAndKeepsThatWhilePressed) {
    Button* b = addButton(scene);  // 100 x 40
    b->setTitleFitEnabled(true);
    b->setPressedActionEnabled(true);
    b->setZoomScale(-0.04f);
    b->setTitleFontName("AvenirNext-Regular");
    b->setTitleFontSize(20.f);
    b->setTitleText("Go");
    EXPECT_FLOAT_EQ(b->getTitleFitScale(), 1.f);  // a short title keeps its size
    EXPECT_FLOAT_EQ(b->getTitleRenderer()->getScaleX(), 1.f);

    b->setTitleText("A caption far too long for this button");
    const float fit = b->getTitleFitScale();
    ASSERT_LT(fit, 1.f);
    const Label* title = b->getTitleRenderer();
    // The fitted title may take at most 86 of the button's 100 points in width and 32 of its 40 in
    // height. The extra 0.01 allows for rounding.
    EXPECT_LE(title->getContentSize().width * title->getScaleX(), 100.f * 0.86f + 0.01f);
    EXPECT_LE(title->getContentSize().height * title->getScaleY(), 40.f * 0.8f + 0.01f);

    // Pressing zooms relative to the fitted size, releasing returns to it.
    touchBegin(Vec2(200.f, 200.f));
    advance(0.2f);
    EXPECT_NEAR(title->getScaleX(), fit * 0.96f, 1e-4f);
    touchEnd(Vec2(200.f, 200.f));
    advance(0.2f);
    EXPECT_NEAR(title->getScaleX(), fit, 1e-4f);

    // A wider button gives the title more room.
    b->setContentSize(Size(1000.f, 40.f));
    EXPECT_GT(b->getTitleFitScale(), fit);
}

}  // namespace

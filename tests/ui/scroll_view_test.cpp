/*
 * Scrolls a ScrollView by touch and by call, stepping time by hand, and checks where its inner
 * container ends up and which events were sent. The fixture's addView builds a view of fixed size
 * with a longer content and records its events in a shared list, which tests count by type.
 * Vertical positions run from y -700, with the top of the content in view, to 0 at the bottom, so
 * scrolling down raises y. The second fixture adds a button inside the content, to check how a
 * view and its item share one touch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "tests/support/Harness.h"
#include "tests/ui/UiTestPictures.h"

using namespace engine;
using engine::ui::Button;
using engine::ui::ScrollView;
using engine::ui::TextureResType;
using engine::ui::Widget;
using testsupport::advance;
using testsupport::advanceFrames;
using testsupport::touchBegin;
using testsupport::touchEnd;
using testsupport::touchMove;
using SE = ScrollView::EventType;

namespace {

class ScrollViewTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        scene = runScene();
        uitest::addButtonFrames();
    }

    // A 200 x 300 view at (100, 100) over a 200 x 1000 (vertical) or 1000 x 300 content.
    ScrollView* addView(ScrollView::Direction direction) {
        ScrollView* v = ScrollView::create();
        v->setDirection(direction);
        v->setContentSize(Size(200.f, 300.f));
        v->setPosition(100.f, 100.f);
        // The content exceeds the view by 1000 - 300 = 700 points vertically or 1000 - 200 = 800
        // horizontally. These ranges are behind the positions and percentages expected in the
        // tests. Any direction other than HORIZONTAL gets the tall content.
        v->setInnerContainerSize(direction == ScrollView::Direction::HORIZONTAL
                                     ? Size(1000.f, 300.f)
                                     : Size(200.f, 1000.f));
        // Without inertia a drag ends where the finger leaves it, so tests can compare exact
        // positions. The flick test turns it back on.
        v->setInertiaScrollEnabled(false);
        v->addEventListener([this](Ref*, SE e) { events.push_back(e); });
        scene->addChild(v);
        return v;
    }

    // Counts over everything recorded since the test began or last cleared the list, whichever
    // view sent it.
    int count(SE e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }

    Scene* scene = nullptr;
    std::vector<SE> events;
};

TEST_F(ScrollViewTest, StartsWithTheContentTopOrLeftEdgeInView) {
    ScrollView* vertical = addView(ScrollView::Direction::VERTICAL);
    // The container's origin is its bottom-left corner, so showing the top of a 1000 point content
    // in a 300 point view needs y = 300 - 1000 = -700. The left edge needs no such shift, which is
    // why the horizontal view starts at 0.
    EXPECT_EQ(vertical->getInnerContainerPosition(), Vec2(0.f, -700.f));
    EXPECT_FLOAT_EQ(vertical->getScrolledPercentVertical(), 0.f);

    ScrollView* horizontal = addView(ScrollView::Direction::HORIZONTAL);
    EXPECT_EQ(horizontal->getInnerContainerPosition(), Vec2(0.f, 0.f));
    EXPECT_FLOAT_EQ(horizontal->getScrolledPercentHorizontal(), 0.f);

    // Content smaller than the view is stretched to it and cannot move.
    ScrollView* small = ScrollView::create();
    small->setContentSize(Size(200.f, 300.f));
    small->setInnerContainerSize(Size(50.f, 50.f));
    EXPECT_EQ(small->getInnerContainerSize(), Size(200.f, 300.f));
    EXPECT_EQ(small->getInnerContainerPosition(), Vec2::ZERO);
}

// The view passes child calls on to its container: adding, finding by name, counting and removing
// all act on the content. The container itself must survive removeAllChildren, because later
// children need it as their parent.
TEST_F(ScrollViewTest, ChildrenGoIntoTheInnerContainer) {
    ScrollView* v = addView(ScrollView::Direction::VERTICAL);
    Node* item = Node::create();
    v->addChild(item, 1, "content");
    EXPECT_EQ(item->getParent(), v->getInnerContainer());
    EXPECT_EQ(v->getChildByName("content"), item);
    EXPECT_EQ(v->getChildrenCount(), 1u);
    v->removeAllChildren();
    EXPECT_EQ(v->getInnerContainer()->getChildrenCount(), 0u);
    EXPECT_EQ(v->getInnerContainer()->getParent(), v) << "the container stays";
}

// The finger travels 60 points right and 100 up. Only the vertical part counts, giving -700 + 100
// = -600 with x still 0. Two moves make one scroll, so BEGAN and ENDED are each sent once while
// SCROLLING may repeat.
TEST_F(ScrollViewTest, DragMovesTheContentAlongItsDirectionOnly) {
    ScrollView* v = addView(ScrollView::Direction::VERTICAL);
    touchBegin(Vec2(200.f, 150.f));
    touchMove(Vec2(230.f, 200.f));
    touchMove(Vec2(260.f, 250.f));
    touchEnd(Vec2(260.f, 250.f));
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0.f, -600.f));
    EXPECT_GT(count(SE::SCROLLING), 0);
    EXPECT_EQ(count(SE::SCROLLING_BEGAN), 1);
    EXPECT_EQ(count(SE::SCROLLING_ENDED), 1);
}

// Both ends are tried with drags longer than the room left: 200 points down from the top would
// give -900, and 230 up from the bottom would give 230. The position is held at -700 and 0
// instead.
TEST_F(ScrollViewTest, WithoutBounceTheContentStopsAtItsEdges) {
    ScrollView* v = addView(ScrollView::Direction::VERTICAL);
    touchBegin(Vec2(200.f, 350.f));
    touchMove(Vec2(200.f, 150.f));  // pulls the top edge down: already at the top
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0.f, -700.f));
    touchEnd(Vec2(200.f, 150.f));
    v->jumpToBottom();
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0.f, 0.f));
    EXPECT_EQ(count(SE::SCROLL_TO_BOTTOM), 1);
    touchBegin(Vec2(200.f, 150.f));
    touchMove(Vec2(200.f, 380.f));
    touchEnd(Vec2(200.f, 380.f));
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0.f, 0.f));
}

TEST_F(ScrollViewTest, BounceLetsTheContentPastAnEdgeAndSpringsBack) {
    ScrollView* v = addView(ScrollView::Direction::VERTICAL);
    v->setBounceEnabled(true);
    touchBegin(Vec2(200.f, 350.f));
    touchMove(Vec2(200.f, 250.f));
    // The finger moves 100 points beyond the edge and the content follows by half of that: -700 -
    // 50 = -750.
    EXPECT_FLOAT_EQ(v->getInnerContainerPosition().y, -750.f) << "past the edge at half speed";
    touchEnd(Vec2(200.f, 250.f));
    EXPECT_EQ(count(SE::BOUNCE_TOP), 1);
    EXPECT_TRUE(v->isAutoScrolling());
    // Half a second brings the content back, checked in two steps. The first check asks only for a
    // place between start and end, so it does not depend on the shape of the easing curve.
    advance(0.25f);
    const float midway = v->getInnerContainerPosition().y;
    EXPECT_GT(midway, -750.f);
    EXPECT_LT(midway, -700.f);
    advance(0.25f);
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0.f, -700.f));
    EXPECT_FALSE(v->isAutoScrolling());
    EXPECT_EQ(count(SE::AUTOSCROLL_ENDED), 1);
}

TEST_F(ScrollViewTest, TimedScrollsEndExactlyAtTheTargetWhenTheirTimeIsUp) {
    struct Case {
        const char* what;
        bool attenuated;
        void (*start)(ScrollView*);
        Vec2 target;
    };
    const Case cases[] = {
        {"bottom, linear", false, [](ScrollView* v) { v->scrollToBottom(1.f, false); },
         Vec2(0.f, 0.f)},
        {"bottom, attenuated", true, [](ScrollView* v) { v->scrollToBottom(1.f, true); },
         Vec2(0.f, 0.f)},
        {"50 percent", false, [](ScrollView* v) { v->scrollToPercentVertical(50.f, 1.f, false); },
         Vec2(0.f, -350.f)},
        {"percent above 100 is the bottom", true,
         [](ScrollView* v) { v->scrollToPercentVertical(250.f, 1.f, true); }, Vec2(0.f, 0.f)},
    };
    // Each case gets its own view starting at -700 and an emptied event list, so that the count of
    // AUTOSCROLL_ENDED covers just that one scroll.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        ScrollView* v = addView(ScrollView::Direction::VERTICAL);
        c.start(v);
        advance(0.5f);
        const Vec2 half = v->getInnerContainerPosition();
        EXPECT_GT(half.y, -700.f);
        EXPECT_LT(half.y, c.target.y);
        if (!c.attenuated) {
            // For the 50 percent case the target is -350, so the linear halfway point is -700 +
            // 350 / 2 = -525. An attenuated scroll is elsewhere on its curve at this time and is
            // only checked to lie between start and target.
            EXPECT_NEAR(half.y, -700.f + (c.target.y + 700.f) / 2.f, 0.01f) << "linear halfway";
        }
        EXPECT_TRUE(v->isAutoScrolling());
        advanceFrames(29);  // one frame short of 1 s
        EXPECT_TRUE(v->isAutoScrolling());
        // An attenuated scroll is within rounding of its target by then; a linear one is not.
        if (!c.attenuated) {
            EXPECT_NE(v->getInnerContainerPosition(), c.target);
        }
        // The last frame completes the full second. The position must now equal the target
        // exactly, so the scroll has to finish on the target itself and not on a sum of rounded
        // steps.
        advanceFrames(1);
        EXPECT_EQ(v->getInnerContainerPosition(), c.target);
        EXPECT_FALSE(v->isAutoScrolling());
        EXPECT_EQ(count(SE::AUTOSCROLL_ENDED), 1);
        v->removeFromParent();
    }
}

// Moving right lowers x: 100 percent is -800 and 25 percent is -200. The edge events are sent for
// a timed scroll and for a jump alike.
TEST_F(ScrollViewTest, HorizontalScrollsAndPercentages) {
    ScrollView* v = addView(ScrollView::Direction::HORIZONTAL);
    v->scrollToRight(0.3f, true);
    advance(0.3f);
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(-800.f, 0.f));
    EXPECT_FLOAT_EQ(v->getScrolledPercentHorizontal(), 100.f);
    EXPECT_EQ(count(SE::SCROLL_TO_RIGHT), 1);
    v->jumpToPercentHorizontal(25.f);
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(-200.f, 0.f));
    v->jumpToLeft();
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2::ZERO);
    EXPECT_EQ(count(SE::SCROLL_TO_LEFT), 1);
}

TEST_F(ScrollViewTest, ATouchStopsARunningScroll) {
    ScrollView* v = addView(ScrollView::Direction::VERTICAL);
    v->scrollToBottom(1.f, false);
    advance(0.5f);
    touchBegin(Vec2(200.f, 200.f));
    EXPECT_FALSE(v->isAutoScrolling());
    const Vec2 held = v->getInnerContainerPosition();
    // A full second is more than the scroll had left, so if the touch had merely paused the
    // display of it, or it had resumed, the content would have moved by now.
    advance(1.f);
    EXPECT_EQ(v->getInnerContainerPosition(), held);
    touchEnd(Vec2(200.f, 200.f));
}

TEST_F(ScrollViewTest, AFlickKeepsTheContentMovingWithinItsEdges) {
    ScrollView* v = addView(ScrollView::Direction::VERTICAL);
    v->setInertiaScrollEnabled(true);
    touchBegin(Vec2(200.f, 150.f));
    for (int i = 1; i <= 4; ++i) {
        // A frame passes between moves so that the drag takes time and has a speed for the view to
        // carry on with after release.
        advanceFrames(1);
        touchMove(Vec2(200.f, 150.f + 20.f * i));
    }
    touchEnd(Vec2(200.f, 230.f));
    const float released = v->getInnerContainerPosition().y;
    // Four moves of 20 points give -700 + 80 = -620. The release is at the last move's point and
    // adds nothing, so movement seen after this comes from inertia.
    EXPECT_FLOAT_EQ(released, -620.f);
    advance(0.2f);
    EXPECT_GT(v->getInnerContainerPosition().y, released) << "it keeps going after release";
    advance(5.f);
    EXPECT_FALSE(v->isAutoScrolling());
    EXPECT_LE(v->getInnerContainerPosition().y, 0.f);
}

// Adds a list of the button's own events, kept apart from the view's events so that both sides of
// a shared touch can be checked.
class ButtonInScrollViewTest : public ScrollViewTest {
protected:
    // A button near the bottom-left of the visible content.
    Button* addItem(ScrollView* v, bool swallow) {
        Button* b =
            Button::create("test_normal.png", "test_pressed.png", "", TextureResType::PLIST);
        b->setSwallowTouches(swallow);
        b->setPosition(100.f, 760.f);  // content y 760 is at view y 60 while at the top
        b->addTouchEventListener(
            [this](Ref*, Widget::TouchEventType t) { buttonEvents.push_back(t); });
        v->addChild(b);
        return b;
    }
    std::vector<Widget::TouchEventType> buttonEvents;
};

TEST_F(ButtonInScrollViewTest, DragStartingOnAnItemScrollsAndCancelsItsPress) {
    // Both settings must give the same result: the view has to see the drag even when the item
    // swallows the touch, and must not handle it twice when the item does not.
    for (bool swallow : {false, true}) {
        SCOPED_TRACE(swallow ? "item swallows" : "item does not swallow");
        buttonEvents.clear();
        ScrollView* v = addView(ScrollView::Direction::VERTICAL);
        Button* b = addItem(v, swallow);
        // The button's centre goes from content (100, 760) to view (100, 60) and, with the view at
        // (100, 100), to world (200, 160). The assertion guards the touches below against missing
        // the item if the layout changes.
        const Vec2 onItem = b->convertToWorldSpace(Vec2(50.f, 20.f));
        ASSERT_EQ(onItem, Vec2(200.f, 160.f));
        touchBegin(onItem);
        EXPECT_TRUE(b->isHighlighted());
        for (int i = 1; i <= 5; ++i)
            touchMove(onItem + Vec2(0.f, 20.f * i));
        // Five moves of 20 points give -700 + 100 = -600. If the touch reached the view both
        // directly and through the item, the content would be at -500.
        EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0.f, -600.f)) << "moved once, not twice";
        EXPECT_FALSE(b->isHighlighted()) << "a drag is not a press";
        touchEnd(onItem + Vec2(0.f, 100.f));
        ASSERT_FALSE(buttonEvents.empty());
        EXPECT_EQ(buttonEvents.front(), Widget::TouchEventType::BEGAN);
        EXPECT_EQ(buttonEvents.back(), Widget::TouchEventType::CANCELLED);
        v->removeFromParent();
    }
}

// A finger that slips 5 points still counts as a tap: the press ends normally and is not
// cancelled. The content follows the slip all the same, to -700 + 5 = -695, so taking a press away
// from an item needs more movement than scrolling does.
TEST_F(ButtonInScrollViewTest, ATapOnAnItemIsAPressAndLeavesTheContent) {
    ScrollView* v = addView(ScrollView::Direction::VERTICAL);
    Button* b = addItem(v, false);
    touchBegin(Vec2(200.f, 160.f));
    touchMove(Vec2(200.f, 165.f));
    touchEnd(Vec2(200.f, 165.f));
    EXPECT_EQ(buttonEvents.back(), Widget::TouchEventType::ENDED);
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0.f, -695.f));
    EXPECT_FALSE(b->isHighlighted());
}

TEST_F(ButtonInScrollViewTest, ItemsScrolledOutOfTheViewTakeNoTouch) {
    ScrollView* v = addView(ScrollView::Direction::VERTICAL);
    addItem(v, false);
    v->jumpToPercentVertical(20.f);  // content moves up by 140: the item is now below the view
    touchBegin(Vec2(200.f, 160.f - 140.f));
    touchEnd(Vec2(200.f, 160.f - 140.f));
    EXPECT_TRUE(buttonEvents.empty());
}

}  // namespace

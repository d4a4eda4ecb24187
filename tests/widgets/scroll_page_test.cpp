/*
 * Drives a scrolling page with simulated touches and checks which of them reach the screen as item
 * events. Item buttons report to the page's touch callback, and the page passes accepted events to
 * the tap delegate, which records them in seen. A test calls fill first, since item and block
 * depend on it, then sends touches and compares the recorded types per tag. The cases cover
 * layout, tap against drag, touches outside the panel, cancelled touches and a hidden panel.
 */
#include <string>
#include <vector>

#include "WidgetFixture.h"
#include "engine/base/Director.h"
#include "engine/events/EventDispatcher.h"
#include "widgets/ScrollPage.h"
#include "widgets/UiButton.h"

using engine::Vec2;
using engine::ui::TextureResType;
using engine::ui::Widget;
using testsupport::advance;
using testsupport::touchBegin;
using testsupport::touchCancel;
using testsupport::touchEnd;
using testsupport::touchMove;
using testsupport::worldCenter;

namespace {

// One event as the delegate received it; typesOf filters these by tag and keeps their order.
struct Seen {
    int tag;
    Widget::TouchEventType type;
    bool operator==(const Seen& o) const { return tag == o.tag && type == o.type; }
};

// A panel (600 x 900 at 240, 500) holding a vertical page (600 x 800 at its 0, 50) whose one
// block is 600 x 2000 with an item button every 200 points, tags 1 to 10 from the top.
class ScrollPageTest : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        panel = engine::Node::create();
        panel->setContentSize(engine::Size(600.f, 900.f));
        panel->setPosition(Vec2(240.f, 500.f));
        scene->addChild(panel, 0, 30009);
        page = ScrollPage::create();
        page->setContentSize(engine::Size(600.f, 800.f));
        page->setPosition(Vec2(0.f, 50.f));
        page->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
        // The delegate stands in for the screen: whatever the page holds back never shows up in
        // seen.
        page->setWidgetTapDelegate([this](engine::Ref* sender, Widget::TouchEventType type) {
            seen.push_back({static_cast<engine::Node*>(sender)->getTag(), type});
        });
        panel->addChild(page);
    }
    // Builds the block, hands it to the page and runs one frame so that tests read a settled
    // layout. It needs the page from SetUp, because the buttons take their callback from it.
    void fill(float height) {
        block = engine::Node::create();
        block->setContentSize(engine::Size(600.f, height));
        // A height of 2000 gives ten items and 400 gives two.
        for (int i = 1; i * 200.f <= height; ++i) {
            WobleButton* item = createUiButton("btnbg1off", "btnbgbw", "", TextureResType::PLIST,
                                               page->getItemTouchCallback(), i);
            item->setScale9Enabled(false);
            // Block coordinates grow upwards, so item 1 of a 2000 block is centred at y 1900 and
            // item 10 at y 100.
            item->setPosition(Vec2(300.f, height - i * 200.f + 100.f));
            block->addChild(item, 0, i);
        }
        page->addBlock(block);
        page->finalize();
        advance(testsupport::kFrame);
    }
    // Gives null for a tag the block does not hold, for example tag 3 after fill(400).
    WobleButton* item(int tag) const {
        return static_cast<WobleButton*>(block->getChildByTag(tag));
    }
    std::vector<Widget::TouchEventType> typesOf(int tag) const {
        std::vector<Widget::TouchEventType> types;
        for (const Seen& s : seen)
            if (s.tag == tag)
                types.push_back(s.type);
        return types;
    }

    engine::Node* panel = nullptr;
    ScrollPage* page = nullptr;
    engine::Node* block = nullptr;
    std::vector<Seen> seen;
};

using T = Widget::TouchEventType;

TEST_F(ScrollPageTest, SetsUpAndLaysOutTheBlock) {
    EXPECT_EQ(page->getTag(), 30010);
    EXPECT_FALSE(page->isScrollBarEnabled());
    EXPECT_TRUE(page->isTouchEnabled());
    fill(2000.f);
    EXPECT_EQ(page->getInnerContainerSize(), engine::Size(600.f, 2000.f));
    EXPECT_EQ(page->getChildByName("content"), block);
    EXPECT_EQ(block->getLocalZOrder(), 1);
    // The inner container is exactly as tall as the block, so there is no spare height to shift it
    // by.
    EXPECT_FLOAT_EQ(block->getPositionY(), 0.f);
    // The list starts at its top: item 1 is in view, item 10 is not.
    EXPECT_TRUE(
        page->getBoundingBox().containsPoint(panel->convertToNodeSpace(worldCenter(item(1)))));
    EXPECT_FALSE(
        page->getBoundingBox().containsPoint(panel->convertToNodeSpace(worldCenter(item(10)))));
}

TEST_F(ScrollPageTest, AShortBlockMovesToTheTopAndScaledBlocksCountScaled) {
    fill(400.f);
    EXPECT_EQ(page->getInnerContainerSize(), engine::Size(600.f, 800.f));
    // The container keeps the page's height of 800, so the 400 block is raised by 800 - 400 to
    // touch the top.
    EXPECT_FLOAT_EQ(block->getPositionY(), 400.f);

    ScrollPage* other = ScrollPage::create();
    auto* scaled = engine::Node::create();
    scaled->setContentSize(engine::Size(100.f, 300.f));
    scaled->setScale(2.f);
    other->addBlock(scaled);
    // 100 x 300 at scale 2 counts as 200 x 600.
    EXPECT_FLOAT_EQ(other->getTotalWidth(), 200.f);
    EXPECT_FLOAT_EQ(other->getTotalHeight(), 600.f);
}

TEST_F(ScrollPageTest, TapsReachTheScreenAndSmallWobblesStillCount) {
    fill(2000.f);
    testsupport::tap(item(2));
    EXPECT_EQ(typesOf(2), (std::vector<T>{T::BEGAN, T::ENDED}));

    seen.clear();
    const Vec2 at = worldCenter(item(1));
    // About 23.9 points, inside the limit of roughly 29.9, so the move and the release are still
    // forwarded.
    const float small = ScrollPage::getTapDistance() * 0.8f;
    touchBegin(at, 2);
    touchMove(at + Vec2(small, 0.f), 2);
    touchEnd(at + Vec2(small, 0.f), 2);
    EXPECT_EQ(typesOf(1), (std::vector<T>{T::BEGAN, T::MOVED, T::ENDED}));
}

TEST_F(ScrollPageTest, ADragIsNoTapEvenWhenItEndsOnTheItemAndItScrollsTheList) {
    fill(2000.f);
    // 1620 * 0.129 / 7 is about 29.85 points.
    EXPECT_NEAR(ScrollPage::getTapDistance(), 1620.f * 0.129f / 7.f, 1e-3f);
    const Vec2 at = worldCenter(item(2));
    touchBegin(at, 3);
    touchMove(at + Vec2(0.f, ScrollPage::getTapDistance() + 2.f), 3);
    EXPECT_FALSE(page->getCanTap());
    // Going back to the starting point does not make the gesture a tap again: once the distance
    // was passed, the release is held back too.
    touchMove(at, 3);
    touchEnd(at, 3);
    // The move past the distance and everything after it stay with the list.
    EXPECT_EQ(typesOf(2), (std::vector<T>{T::BEGAN}));

    // A long drag upwards scrolls the content up by about the drag.
    seen.clear();
    const float before = page->getInnerContainerPosition().y;
    testsupport::drag(worldCenter(item(3)), worldCenter(item(3)) + Vec2(0.f, 300.f), 10);
    advance(2.f);
    // The limit sits 50 points below the 300 of the drag, as the scroll need not match it exactly.
    EXPECT_GT(page->getInnerContainerPosition().y, before + 250.f);
    // Whether the item saw the start of the touch is left open; a MOVED or ENDED here would be
    // wrong.
    EXPECT_TRUE(typesOf(3).empty() || typesOf(3) == std::vector<T>{T::BEGAN});
}

TEST_F(ScrollPageTest, OutsideThePanelIsNoTapAndACancelRestoresTapping) {
    // The page overhangs the panel's bottom by 100 points.
    page->setPositionY(-100.f);
    fill(2000.f);
    // Has to follow fill, which sets up the content to scroll. With the page's lower edge at world
    // y 400, item 10 is then centred at y 500.
    page->jumpToBottom();
    advance(testsupport::kFrame);
    // Item 10 now straddles the panel's lower edge (world y 500).
    WobleButton* low = item(10);
    const Vec2 inside(worldCenter(low).x, 510.f);
    const Vec2 outside(worldCenter(low).x, 490.f);
    // Both points must hit the button itself, so that silence later on comes from the panel's
    // bounds and not from a missed button.
    ASSERT_TRUE(low->hitTest(inside));
    ASSERT_TRUE(low->hitTest(outside));

    touchBegin(outside, 5);
    touchEnd(outside, 5);
    EXPECT_TRUE(seen.empty()) << "a touch begun outside the panel reached the screen";

    touchBegin(inside, 6);
    // 20 points down, short of the tap distance, so the move itself is still reported.
    touchMove(outside, 6);
    touchEnd(outside, 6);
    // A short move still counts, but the release outside the panel does not.
    EXPECT_EQ(typesOf(10), (std::vector<T>{T::BEGAN, T::MOVED}));

    touchBegin(worldCenter(item(9)), 7);
    // 200 points is far past the tap distance and switches tapping off; the cancel must switch it
    // on again without any release.
    touchMove(worldCenter(item(9)) + Vec2(0.f, 200.f), 7);
    EXPECT_FALSE(page->getCanTap());
    touchCancel(worldCenter(item(9)) + Vec2(0.f, 200.f), 7);
    EXPECT_TRUE(page->getCanTap());
}

TEST_F(ScrollPageTest, AHiddenPanelForwardsNothingAndTheListScrollsAgainWhenShown) {
    fill(2000.f);
    panel->setVisible(false);
    // Calls the page directly, past the button and the touch dispatch, so the page's own handler
    // must notice the hidden panel. The tap after it takes the normal route.
    page->touchEvent(item(1), T::ENDED);
    testsupport::tap(worldCenter(item(1)));
    EXPECT_TRUE(seen.empty());

    // Hidden in the middle of a drag on the list: the drag ends, and a later drag works.
    panel->setVisible(true);
    const Vec2 gap = worldCenter(item(1)) + Vec2(280.f, 0.f);  // beside the item, on the page
    touchBegin(gap, 8);
    touchMove(gap + Vec2(0.f, 100.f), 8);
    // Hiding comes between move and release, so the list must not wait for an end of drag that it
    // may not get.
    panel->setVisible(false);
    touchEnd(gap + Vec2(0.f, 100.f), 8);
    panel->setVisible(true);
    // Undoes whatever the broken-off drag scrolled, so the next one starts with the whole list
    // below it.
    page->jumpToTop();
    advance(0.5f);
    const float before = page->getInnerContainerPosition().y;
    testsupport::drag(gap, gap + Vec2(0.f, 300.f), 10);
    advance(2.f);
    EXPECT_GT(page->getInnerContainerPosition().y, before + 250.f) << "the page got stuck";
}

}  // namespace

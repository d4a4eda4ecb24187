#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "content/TextIds.h"
#include "content/Translation.h"
#include "engine/base/Director.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "platform/desktop/InGameAlert.h"
#include "tests/keyboard/KeyboardFixture.h"
#include "tests/support/SceneShot.h"

using testsupport::advance;

namespace {
using FocusTest = KeyboardFixture;

engine::ui::ScrollView* listOf(engine::Node* dialog) {
    engine::Node* page = testsupport::findByTag(dialog, NodeTag::ScrollPage);
    return dynamic_cast<engine::ui::ScrollView*>(page);
}
}  // namespace

// The ring shows with the first key press, on a target of the front dialog, and goes at the
// player's next touch; the next key brings it back where it was.
TEST_F(FocusTest, TheRingShowsWithKeysAndHidesAtATouch) {
    bootToMenu();
    EXPECT_FALSE(navigator()->isRingShown());
    testsupport::pressKey(SDLK_RIGHT);
    advance(0.05f);
    ASSERT_TRUE(navigator()->isRingShown());
    engine::Node* first = navigator()->getFocused();
    ASSERT_NE(first, nullptr);
    testsupport::pressKey(SDLK_RIGHT);
    advance(0.05f);
    engine::Node* second = navigator()->getFocused();
    EXPECT_NE(second, first);
    EXPECT_GT(testsupport::worldCenter(second).x, testsupport::worldCenter(first).x);

    testsupport::tap(engine::Vec2(5.f, 960.f));  // a touch on no button
    advance(0.05f);
    EXPECT_FALSE(navigator()->isRingShown());
    testsupport::pressKey(SDLK_TAB);
    advance(0.05f);
    EXPECT_TRUE(navigator()->isRingShown());
    EXPECT_EQ(navigator()->getFocused(), second);
}

// Rows without buttons are read by scrolling: an arrow with nothing that way moves the list,
// as a finger dragging it would.
TEST_F(FocusTest, AnArrowWithNoTargetThatWayScrollsTheList) {
    bootToMenu();
    testsupport::tap(testsupport::findByTag(menu(), MainDialog::kAchievementsButton));
    advance(2.5f);
    engine::Node* achievements = dialog(DialogTag::AchievementDialog);
    ASSERT_NE(achievements, nullptr);
    engine::ui::ScrollView* list = listOf(achievements);
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->getInnerContainerSize().height, list->getContentSize().height);
    const engine::Vec2 top = list->getInnerContainerPosition();
    testsupport::pressKey(SDLK_TAB);  // shows the ring
    // Down past the last target: the list moves to show what lies below, up to its end.
    for (int i = 0; i < 40; ++i)
        testsupport::pressKey(SDLK_DOWN);
    advance(0.05f);
    const engine::Vec2 bottom = list->getInnerContainerPosition();
    EXPECT_GT(bottom.y, top.y);
    EXPECT_FLOAT_EQ(bottom.y, 0.f);  // the end of the list
    for (int i = 0; i < 40; ++i)
        testsupport::pressKey(SDLK_UP);
    advance(0.05f);
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, top.y);
}

namespace {

// The label FocusNavigator shows beside a named button, when it shows one.
std::string shownName(FocusNavigator* navigator) {
    for (engine::Node* child : navigator->getChildren()) {
        auto* label = dynamic_cast<engine::Label*>(child);
        if (label && label->isVisible() && !label->getString().empty())
            return label->getString();
    }
    return "";
}

// Whether the navigator draws anything: its ring or the back of a button's name.
bool drawsAnything(FocusNavigator* navigator) {
    for (engine::Node* child : navigator->getChildren()) {
        auto* drawing = dynamic_cast<engine::DrawNode*>(child);
        if (drawing && drawing->isVisible() && !drawing->isEmpty())
            return true;
    }
    return false;
}

}  // namespace

// An alert over the whole game (the quit question on the desktop) highlights its own buttons:
// while it is up, the ring and the name on the menu beneath it are gone, so only one ring
// shows; answered, the menu's ring comes back where it was.
TEST_F(FocusTest, AnAlertOverTheGameLeavesOneRingOnIt) {
    bootToMenu();
    ASSERT_TRUE(stepTo(keyboardKeys(), [](engine::Node* n) {
        return n->getTag() == MainDialog::kAchievementsButton;
    }));
    advance(0.05f);
    engine::Node* focused = navigator()->getFocused();
    ASSERT_TRUE(drawsAnything(navigator()));
    ASSERT_EQ(shownName(navigator()), Translation::text(TextId::AchievementsButtonName));

    int answer = -1;
    InGameAlert* alert =
        InGameAlert::show(scene(), "", Translation::text(TextId::QuitQuestion),
                          {Translation::text(TextId::Stay), Translation::text(TextId::Quit)},
                          [&answer](int index) { answer = index; });
    ASSERT_NE(alert, nullptr);
    testsupport::pressKey(SDLK_RIGHT);
    advance(0.05f);
    EXPECT_EQ(alert->getHighlighted(), 1);
    EXPECT_FALSE(navigator()->isRingShown());
    EXPECT_FALSE(drawsAnything(navigator())) << "a second ring under the alert";
    EXPECT_EQ(shownName(navigator()), "");

    testsupport::pressKey(SDLK_ESCAPE);
    advance(0.05f);
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(navigator()->isRingShown());
    EXPECT_TRUE(drawsAnything(navigator()));
    EXPECT_EQ(navigator()->getFocused(), focused) << "the keys under the alert moved nothing";
}

// A button that shows only a picture says what it does: beside it while the pointer rests on
// it, and while the focus ring is on it; a captioned button needs no such label.
TEST_F(FocusTest, PictureOnlyButtonsSayWhatTheyDoUnderThePointerAndTheRing) {
    bootToMenu();
    auto* settings =
        dynamic_cast<engine::ui::Button*>(menu()->getChildByTag(MainDialog::kSettingsButton));
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(shownName(navigator()), "");
    settings->setHovered(true);  // what the desktop loop does under the pointer
    advance(0.05f);
    EXPECT_EQ(shownName(navigator()), Translation::text(131));
    const engine::Rect name = [&] {
        for (engine::Node* c : navigator()->getChildren())
            if (auto* l = dynamic_cast<engine::Label*>(c); l && l->isVisible())
                return testsupport::worldBox(l);
        return engine::Rect();
    }();
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    EXPECT_GE(name.getMinX(), 0.f);
    EXPECT_LE(name.getMaxX(), visible.width);
    EXPECT_FALSE(name.intersectsRect(testsupport::worldBox(settings)));
    if (const char* dir = std::getenv("PAWPAIRS_SHOT_DIR")) {
        auto renderer = testsupport::drawOffscreen(scene());
        ASSERT_NE(renderer, nullptr);
        EXPECT_TRUE(renderer->savePNG(std::string(dir) + "menu_button_name.png"));
    }
    settings->setHovered(false);
    advance(0.05f);
    EXPECT_EQ(shownName(navigator()), "");

    // The ring: stepping onto the achievements button names it; onto the captioned daily button,
    // nothing.
    ASSERT_TRUE(stepTo(keyboardKeys(), [](engine::Node* n) {
        return n->getTag() == MainDialog::kAchievementsButton;
    }));
    advance(0.05f);
    EXPECT_EQ(shownName(navigator()), Translation::text(129));
    ASSERT_TRUE(stepTo(keyboardKeys(),
                       [](engine::Node* n) { return n->getTag() == MainDialog::kDailyButton; }));
    advance(0.05f);
    EXPECT_EQ(shownName(navigator()), "");
}

// The header tabs of the shop and the profile show which page is open, whichever way the player
// got there: from the main menu's buttons or by tapping the other tab.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/MainDialog.h"
#include "dialogs/ProfileDialog.h"
#include "dialogs/StoreDialog.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/ui/Button.h"
#include "tests/online_screens/OnlineScreensFixture.h"

namespace {

// Both dialogs keep their tabs and the button that leads back under a node with this tag, so the
// same helpers serve the shop and the profile.
constexpr int kHeader = 30009;
constexpr int kSetsTab = 20219;
constexpr int kShopTab = 20220;
constexpr int kStatsTab = 20225;
constexpr int kRankingTab = 20226;

class TabSelectionTest : public onlinetest::OnlineScreensTest {
protected:
    engine::ui::Button* tab(engine::Node* dialog, int tag) {
        return dynamic_cast<engine::ui::Button*>(
            testsupport::findByTagPath(dialog, {kHeader, tag}));
    }
    // A selected tab has its full colours and size; the other is dimmed and smaller.
    static bool looksSelected(const engine::ui::Button* button) {
        // The tint is read from the button's normal renderer, not from the button. The scale has
        // to be exactly 1, so a tab still on its way to full size does not count as selected; let
        // the change finish before asking.
        const engine::Color3B c = button->getRendererNormal()->getColor();
        return c.r == 255 && c.g == 255 && c.b == 255 && button->getScale() == 1.f;
    }
    // Which of the two tabs look selected.
    std::vector<bool> selection(engine::Node* dialog, int first, int second) {
        // Both tabs must exist, since looksSelected() reads the button without a null check.
        return {looksSelected(tab(dialog, first)), looksSelected(tab(dialog, second))};
    }
    engine::Node* fromMenu(int buttonTag, int dialogTag) {
        engine::Node* button = testsupport::findByTag(holder(), buttonTag);
        EXPECT_NE(button, nullptr) << buttonTag;
        // EXPECT_NE records the failure but carries on, and the ASSERT macros cannot be used in a
        // function that returns a value, so the null case returns by hand before the tap.
        if (!button)
            return nullptr;
        testsupport::tap(button);
        testsupport::advance(1.5f);
        // Yields nullptr when the dialog did not open; callers assert on that before they look at
        // tabs.
        return holder()->getChildByTag(dialogTag);
    }
    void backToMenu(engine::Node* dialog) {
        testsupport::tap(testsupport::findByTagPath(dialog, {kHeader, 20005}));
        testsupport::advance(1.5f);
    }
};

TEST_F(TabSelectionTest, TheShopOpensWithTheTabOfItsPageSelected) {
    const struct {
        int menuButton;
        std::vector<bool> setsThenShop;
    } cases[] = {{MainDialog::kStoreButton, {true, false}},
                 {MainDialog::kCoinsPlusButton, {false, true}}};
    // Each round has to end back at the menu, because the next one searches the holder for a menu
    // button to tap.
    for (const auto& c : cases) {
        engine::Node* store = fromMenu(c.menuButton, DialogTag::StoreDialog);
        ASSERT_NE(store, nullptr) << c.menuButton;
        EXPECT_EQ(selection(store, kSetsTab, kShopTab), c.setsThenShop) << c.menuButton;
        backToMenu(store);
    }
}

TEST_F(TabSelectionTest, TappingTheOtherTabMovesTheSelection) {
    const struct {
        int menuButton, dialogTag, firstTab, secondTab;
    } cases[] = {{MainDialog::kStoreButton, DialogTag::StoreDialog, kSetsTab, kShopTab},
                 {MainDialog::kProfileButton, DialogTag::ProfileDialog, kStatsTab, kRankingTab}};
    // The selection is moved there and back, so each tab is seen both gaining and losing the
    // selected look; a tab that never returned to full colour or size would fail the last check.
    for (const auto& c : cases) {
        engine::Node* dialog = fromMenu(c.menuButton, c.dialogTag);
        ASSERT_NE(dialog, nullptr) << c.dialogTag;
        // The parentheses around the vector keep the preprocessor from taking the comma in its
        // braces as a separator between macro arguments.
        EXPECT_EQ(selection(dialog, c.firstTab, c.secondTab), (std::vector<bool>{true, false}));
        testsupport::tap(tab(dialog, c.secondTab));
        testsupport::advance(0.5f);
        EXPECT_EQ(selection(dialog, c.firstTab, c.secondTab), (std::vector<bool>{false, true}));
        testsupport::tap(tab(dialog, c.firstTab));
        testsupport::advance(0.5f);
        EXPECT_EQ(selection(dialog, c.firstTab, c.secondTab), (std::vector<bool>{true, false}));
        backToMenu(dialog);
    }
}

}  // namespace

/*
 * Opens the rules page in the running app by tap, by keys and controller, and from the pause over
 * a started board, then checks its rows, its scrolling and the state of the dialog underneath.
 * Each action is followed by advance(), so that transitions have time to finish before the next
 * check. Dialogs are looked up by tag each time they are needed, and a null result is how the
 * tests see that a page has closed.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/TextIds.h"
#include "content/Translation.h"
#include "dialogs/HowToPlayDialog.h"
#include "dialogs/PauseDialog.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ScrollView.h"
#include "tests/keyboard/KeyboardFixture.h"
#include "tests/support/MenuPlay.h"

using testsupport::advance;

namespace {

// The page that explains the rules: from the menu and from the pause pop-up, by touch, keys
// and controller.
class HowToPlayTest : public KeyboardFixture {
protected:
    // Gives null when no such dialog is open, so the tests use it both to reach the page and to
    // prove it has gone.
    HowToPlayDialog* page() const {
        return dynamic_cast<HowToPlayDialog*>(dialog(DialogTag::HowToPlayDialog));
    }
    // Needs an open page: page() is used unchecked here, so assert it non-null first.
    engine::ui::ScrollView* rulesList() const {
        return dynamic_cast<engine::ui::ScrollView*>(
            page()->getPanel()->getChildByTag(NodeTag::ScrollPage));
    }
    // The texts of the rows, top to bottom, and how many rows carry a picture.
    std::vector<std::string> ruleTexts(int& pictures) const {
        std::vector<std::string> texts;
        // Reset on each call, so the count covers this call alone and not what the caller had in
        // the variable.
        pictures = 0;
        engine::Node* block = rulesList()->getChildByName("content");
        // Looks at direct children only; a child that is neither a label nor a sprite is passed
        // over.
        for (engine::Node* child : block->getChildren()) {
            if (auto* label = dynamic_cast<engine::Label*>(child))
                texts.push_back(label->getString());
            else if (dynamic_cast<engine::Sprite*>(child))
                ++pictures;
        }
        return texts;
    }
    // Returns null if the board did not open, so the caller has to assert the result. The wait
    // between the taps lets the mode list scroll back to its start before an item in it is tapped.
    GameDialog* startBoard() {
        testsupport::tapMenuListItem(testsupport::menuListItem(menu()->getSetsPanel(), "0"));
        advance(0.6f);
        testsupport::tapMenuListItem(testsupport::menuListItem(menu()->getModesPanel(), "dfc11"));
        advance(1.5f);
        return dynamic_cast<GameDialog*>(dialog(DialogTag::GameDialog));
    }
};

TEST_F(HowToPlayTest, TheMenuOpensEveryRuleWithItsPictureAndTheCloseButtonBringsTheMenuBack) {
    bootToMenu();
    engine::Node* button = menu()->getChildByTag(MainDialog::kHowToPlayButton);
    ASSERT_NE(button, nullptr);
    testsupport::tap(button);
    advance(1.5f);
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->getState(), DialogState::Show);
    EXPECT_EQ(menu()->getState(), DialogState::Deactivate);

    auto* title =
        dynamic_cast<engine::Label*>(page()->getPanel()->getChildByTag(HowToPlayDialog::kTitleTag));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), Translation::text(TextId::HowToPlay));
    int pictures = 0;
    const std::vector<std::string> expected = {
        Translation::text(TextId::RulePairs),   Translation::text(TextId::RuleMisses),
        Translation::text(TextId::RuleClock),   Translation::text(TextId::RuleStars),
        Translation::text(TextId::RuleRewards), Translation::text(TextId::RulePlain),
        Translation::text(TextId::RuleGravity), Translation::text(TextId::RuleSwapping),
        Translation::text(TextId::RuleDaily)};
    // Compares number, order and wording at once. This call also fills pictures, so it must come
    // before the count is checked.
    EXPECT_EQ(ruleTexts(pictures), expected);
    EXPECT_EQ(pictures, 9) << "every rule shows the game's own picture for it";
    // Two empty translations would compare equal above, so emptiness is checked separately.
    for (const std::string& text : expected)
        EXPECT_FALSE(text.empty());

    // A finger drags the rows up to read the last ones.
    engine::ui::ScrollView* list = rulesList();
    // Dragging up raises the container's y, so a larger value afterwards means that later rows
    // came into view.
    const float top = list->getInnerContainerPosition().y;
    const engine::Vec2 middle = testsupport::worldCenter(list);
    testsupport::drag(middle, middle + engine::Vec2(0.f, 300.f));
    advance(1.f);
    EXPECT_GT(list->getInnerContainerPosition().y, top);

    testsupport::tap(page()->getPanel()->getChildByTag(HowToPlayDialog::kCloseButton));
    advance(1.f);
    EXPECT_EQ(page(), nullptr);
    // The menu was deactivated under the page and not hidden, so it returns to Activate instead of
    // Show.
    EXPECT_EQ(menu()->getState(), DialogState::Activate);
    EXPECT_TRUE(menu()->isTaskScheduled()) << "the menu is active again";
}

TEST_F(HowToPlayTest, TheKeysAndTheControllerOpenScrollAndCloseIt) {
    bootToMenu();
    // Both key sets run in one app session: the second round starts from the menu the first one
    // left, which is why each round must end with the page closed.
    for (const KeySet& keys : {keyboardKeys(), controllerKeys()}) {
        SCOPED_TRACE(keys.name);
        keys.next();
        advance(0.1f);
        ASSERT_TRUE(stepTo(
            keys, [](engine::Node* n) { return n->getTag() == MainDialog::kHowToPlayButton; }));
        keys.press();
        advance(1.5f);
        ASSERT_NE(page(), nullptr);
        // No button among the rows: the arrow scrolls them.
        const float top = rulesList()->getInnerContainerPosition().y;
        keys.down();
        advance(1.f);
        EXPECT_GT(rulesList()->getInnerContainerPosition().y, top);
        keys.back();
        advance(1.f);
        EXPECT_EQ(page(), nullptr);
        EXPECT_EQ(menu()->getState(), DialogState::Activate);
    }
}

TEST_F(HowToPlayTest, FromThePauseTheClockStaysStoppedAndThePauseComesBack) {
    bootToMenu();
    GameDialog* board = startBoard();
    ASSERT_NE(board, nullptr);
    testsupport::tap(testsupport::findByTag(board, ButtonTag::Pause));
    advance(1.5f);
    auto* pause = dynamic_cast<PauseDialog*>(dialog(DialogTag::PauseDialog));
    ASSERT_NE(pause, nullptr);
    // Read once the pause is fully open, so this is the value the stopped clock has to hold.
    const int timeLeft = board->getTimeLeft();

    testsupport::tap(pause->getPanel()->getChildByTag(PauseDialog::kHowToPlayButton));
    advance(1.5f);
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(pause->getState(), DialogState::Deactivate);
    // Long enough for a running clock to show a visible loss.
    advance(5.f);
    EXPECT_EQ(board->getTimeLeft(), timeLeft);

    testsupport::pressKey(SDLK_ESCAPE);
    advance(1.f);
    EXPECT_EQ(page(), nullptr);
    // Compares pointers: it must be the same pause object, since pause is used again below.
    ASSERT_EQ(dialog(DialogTag::PauseDialog), pause) << "Escape closed the page, not the pause";
    EXPECT_EQ(board->getTimeLeft(), timeLeft);

    testsupport::tap(pause->getPanel()->getChildByTag(PauseDialog::kContinueButton));
    // Has to cover the closing of the pause and enough play for the count to drop below timeLeft.
    advance(3.05f);
    EXPECT_EQ(dialog(DialogTag::PauseDialog), nullptr);
    EXPECT_LT(board->getTimeLeft(), timeLeft) << "the clock runs again";
}

}  // namespace

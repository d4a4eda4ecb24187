// The result's memory page after a real game: the slips a player made are read off the page,
// the forgotten pets are marked on the board as it was dealt, and the grade stands beside the
// stars. The game also lands in the local history.

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>

#include "BoardFixture.h"
#include "content/TextIds.h"
#include "content/Translation.h"
#include "dialogs/FocusNavigator.h"
#include "dialogs/WinDialog.h"
#include "engine/scene/Label.h"
#include "framework/NodeTags.h"
#include "framework/ZunUtils.h"
#include "game/GameHistory.h"

using testsupport::advance;

namespace {

using MemoryPageTest = BoardFixture;

std::string labelText(engine::Node* node) {
    auto* label = dynamic_cast<engine::Label*>(node);
    return label ? label->getString() : "<no label>";
}

TEST_F(MemoryPageTest, AGameWithKnownSlipsShowsThemOnTheMemoryPage) {
    startOffline();
    GameDialog* board = openBoard(0, 1, 1);  // 3 x 4, plain
    ASSERT_NE(board, nullptr);
    const int a = firstCardLeft(board);
    const int b = strangerOf(board, a);
    const int partner = partnerOf(board, a);
    auto tryPair = [&](int first, int second) {
        tapCard(board, first);
        advance(0.6f);
        tapCard(board, second);
        advance(1.1f);
    };
    tryPair(a, b);        // two cards never seen: a first-sight miss
    tryPair(partner, b);  // a's partner shows, yet the seen b is turned: a slip
    tryPair(partner, b);  // and the same once more
    while (firstCardLeft(board) != -1)
        matchOnePair(board);
    advance(1.0f);
    auto* win = dynamic_cast<WinDialog*>(holder()->getChildByTag(DialogTag::WinDialog));
    ASSERT_NE(win, nullptr);
    advance(1.0f);
    ASSERT_TRUE(win->isBuilt());

    // Beside the stars: the grade, below 100 for the two slips.
    engine::Node* panel = win->getPanel();
    engine::Node* grade = panel->getChildByTag(WinDialog::kGradeTag);
    ASSERT_NE(grade, nullptr);
    const int shown = std::stoi(labelText(grade->getChildByTag(2)));
    EXPECT_EQ(shown, win->getMemoryReview().grade);
    EXPECT_LT(shown, 100);
    EXPECT_GT(shown, 0);

    // The memory tab opens the second page; the score page's texts hide.
    engine::Node* page = panel->getChildByTag(WinDialog::kMemoryPageTag);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->isVisible());
    // Reached without a pointer: Tab to the memory tab, Return presses it.
    auto* focus =
        dynamic_cast<FocusNavigator*>(mainLayer()->getChildByTag(NodeTag::FocusNavigator));
    ASSERT_NE(focus, nullptr);
    auto stepTo = [&](engine::Node* wanted, const std::function<void()>& next) {
        for (size_t i = 0; i <= focus->focusTargets().size() + 1; ++i) {
            if (focus->getFocused() == wanted)
                return true;
            next();
            testsupport::advanceFrames(1);
        }
        return false;
    };
    ASSERT_TRUE(stepTo(panel->getChildByTag(WinDialog::kMemoryPageButton),
                       [] { testsupport::pressKey(SDLK_TAB); }));
    testsupport::pressKey(SDLK_RETURN);
    advance(0.1f);
    EXPECT_TRUE(win->isMemoryPageShown());
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(grade->isVisible());
    EXPECT_EQ(labelText(page->getChildByTag(WinDialog::kSlipsTag)),
              ZunUtils::string_format(Translation::text(TextId::MemorySlips), 2));
    EXPECT_EQ(labelText(page->getChildByTag(WinDialog::kFirstSightTag)),
              ZunUtils::string_format(Translation::text(TextId::FirstSightMisses), 1));
    EXPECT_EQ(labelText(page->getChildByTag(WinDialog::kRuleTag)),
              Translation::text(TextId::MemoryGradeRule));

    // The forgotten pets are marked with how often: a (its partner was turned) and b.
    engine::Node* mini = page->getChildByTag(WinDialog::kMiniBoardTag);
    ASSERT_NE(mini, nullptr);
    auto countOn = [mini](int tag) {
        return labelText(mini->getChildByTag(WinDialog::kMiniCardTag + (tag - 1000) +
                                             WinDialog::kForgottenCountTag * 1000));
    };
    EXPECT_EQ(countOn(a), "x2");
    EXPECT_EQ(countOn(b), "x2");
    EXPECT_EQ(mini->getChildByTag(WinDialog::kMiniCardTag + (partner - 1000) +
                                  WinDialog::kForgottenCountTag * 1000),
              nullptr);

    // The tally goes on underneath without showing through; the score tab brings it back.
    advance(6.f);
    EXPECT_EQ(win->getTallyStep(), WinDialog::kTallyDone);
    for (engine::Node* child : panel->getChildren()) {
        if (child->getTag() == WinDialog::kRewardTag) {
            EXPECT_FALSE(child->isVisible());
        }
    }
    // A controller's shoulder and A bring the score page back.
    ASSERT_TRUE(stepTo(panel->getChildByTag(WinDialog::kResultPageButton), [] {
        testsupport::pressControllerButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    }));
    testsupport::pressControllerButton(SDL_CONTROLLER_BUTTON_A);
    advance(0.1f);
    EXPECT_FALSE(page->isVisible());
    EXPECT_TRUE(grade->isVisible());

    // The game is in the history, read back as a restart would.
    GameHistory history;
    ASSERT_TRUE(history.load());
    ASSERT_EQ(history.games().size(), 1u);
    EXPECT_EQ(history.games()[0].slips, 2);
    EXPECT_EQ(history.games()[0].firstSightMisses, 1);
    EXPECT_EQ(history.games()[0].record.steps, board->getGameRecord().steps);
}

}  // namespace

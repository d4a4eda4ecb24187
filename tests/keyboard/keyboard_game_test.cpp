#include <gtest/gtest.h>

#include <cstdlib>

#include "dialogs/WinDialog.h"
#include "economy/CoinsManager.h"
#include "tests/keyboard/KeyboardFixture.h"

using testsupport::advance;

namespace {

class WholeGameWithoutPointerTest : public KeyboardFixture,
                                    public ::testing::WithParamInterface<KeySet> {};

}  // namespace

// A player without mouse or touch: picks a set and the plain 3 x 4 mode in the menu, finds
// every pair by moving over the grid, and leaves the result for the menu with the back key.
TEST_P(WholeGameWithoutPointerTest, PlaysAWholeThreeByFourGame) {
    const KeySet keys = GetParam();
    bootToMenu();
    srand48(21);  // the shuffle of the board (the main scene seeds it from the clock)
    CoinsManager* cm = CoinsManager::getInstance();
    const int coinsBefore = cm->getCoins();

    keys.down();  // the first press shows the ring and moves nothing
    advance(0.05f);
    ASSERT_TRUE(navigator()->isRingShown());
    ASSERT_NE(navigator()->getFocused(), nullptr);
    ASSERT_TRUE(stepTo(keys, [](engine::Node* n) { return named(n, "0"); }));
    keys.press();
    advance(0.8f);
    ASSERT_TRUE(stepTo(keys, [](engine::Node* n) { return named(n, "dfc11"); }));
    keys.press();
    advance(0.1f);
    auto* board = dynamic_cast<GameDialog*>(dialog(DialogTag::GameDialog));
    ASSERT_NE(board, nullptr) << keys.name;
    advance(1.5f);
    ASSERT_EQ(navigator()->frontDialog(), board);
    // The focus starts on the grid, on the top-left card.
    engine::Node* focused = navigator()->getFocused();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->getTag(), 1000 + board->getColumns() * (board->getRows() - 1));

    int pairs = 0;
    for (int guard = 0; guard < 10 && board->getCardsLeft() > 0; ++guard) {
        // The card under the focus, then its partner.
        engine::Node* first = navigator()->getFocused();
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(first->getTag() >= 1000 && first->getTag() < 1030) << "the focus left the grid";
        const int second = cardWithFace(board, first->getTag());
        ASSERT_NE(second, -1);
        keys.press();
        advance(0.6f);
        ASSERT_TRUE(arrowTo(keys, board->getCard(second))) << keys.name;
        keys.press();
        advance(1.1f);
        ++pairs;
    }
    EXPECT_EQ(pairs, 6);
    EXPECT_EQ(board->getResult().badMatches, 0);

    advance(1.f);
    auto* result = dynamic_cast<WinDialog*>(dialog(DialogTag::WinDialog));
    ASSERT_NE(result, nullptr);
    advance(8.f);
    EXPECT_EQ(result->getStarsShown(), 3);
    EXPECT_GT(cm->getCoins(), coinsBefore);
    keys.back();  // the result's way back is its menu button
    advance(2.f);
    EXPECT_EQ(dialog(DialogTag::WinDialog), nullptr);
    EXPECT_EQ(dialog(DialogTag::GameDialog), nullptr);
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(navigator()->frontDialog(), menu());
}

INSTANTIATE_TEST_SUITE_P(Inputs, WholeGameWithoutPointerTest,
                         ::testing::Values(keyboardKeys(), controllerKeys()),
                         [](const auto& info) { return std::string(info.param.name); });

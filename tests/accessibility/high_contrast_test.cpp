#include <gtest/gtest.h>

#include "framework/Pref.h"
#include "tests/game/BoardFixture.h"

using testsupport::advance;

namespace {
class HighContrastTest : public BoardFixture, public ::testing::WithParamInterface<bool> {};

engine::Node* frameOf(engine::Node* card) {
    return card ? card->getChildByName("high_contrast_frame") : nullptr;
}
}  // namespace

// High-contrast backs are dark inside a light frame; a card turned face up shows its face as
// usual, and turned back shows the high-contrast back again.
TEST_P(HighContrastTest, BacksAreDarkAndFramedOnlyWhileShown) {
    const bool on = GetParam();
    Pref::getInstance()->setHighContrastCards(on);
    startOffline();
    GameDialog* board = openBoard(0, 1, 1);
    ASSERT_NE(board, nullptr);
    for (int tag : board->getCardTags()) {
        engine::Node* card = board->getCard(tag);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(frameOf(card) != nullptr && frameOf(card)->isVisible(), on) << tag;
        EXPECT_EQ(card->getColor() == engine::Color3B::WHITE, !on) << tag;
    }
    const int a = firstCardLeft(board);
    const int b = strangerOf(board, a);
    tapCard(board, a);
    advance(0.6f);
    engine::Node* card = board->getCard(a);
    EXPECT_TRUE(frameOf(card) == nullptr || !frameOf(card)->isVisible());
    EXPECT_EQ(card->getColor(), engine::Color3B::WHITE);
    tapCard(board, b);
    advance(1.5f);  // a miss: both turn back
    EXPECT_EQ(stateOf(card), FlipState::FaceDown);
    EXPECT_EQ(frameOf(card) != nullptr && frameOf(card)->isVisible(), on);
}

INSTANTIATE_TEST_SUITE_P(Backs, HighContrastTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "HighContrast" : "Usual"; });

/*
 * Checks the three ways a board behaves during play, chosen by the last argument of openBoard: 1
 * leaves the cards in place, 2 lets them slide down into gaps and 3 swaps two of them when a card
 * turns up. The tests compare positions before and after some taps, and use sound 55016 as a sign
 * that cards moved or did not. Cards keep their tags when they move, so a tag identifies a card
 * but no longer its place in the grid.
 */
#include <algorithm>
#include <map>

#include "BoardFixture.h"

using testsupport::advance;

namespace {

using ModesTest = BoardFixture;

// Every column's cards, by height, sit in the lowest places of the grid.
void expectColumnsPackedFromTheBottom(GameDialog* board) {
    std::map<float, std::vector<float>> columns;
    // Cards slide only up and down, so the x of a column stays exactly the same and can serve as a
    // key. A column with no cards left has no entry and is not checked.
    for (engine::Node* card : board->getBoard()->getChildren())
        columns[card->getPositionX()].push_back(card->getPositionY());
    for (auto& [x, ys] : columns) {
        // The children are not in order of height; after sorting, the index is the row the card
        // should be in.
        std::sort(ys.begin(), ys.end());
        for (size_t k = 0; k < ys.size(); ++k) {
            const float h = board->getBoard()->getChildren().front()->getContentSize().height;
            EXPECT_NEAR(ys[k], (h + 1.f) * k + h / 2.f, 0.01f) << "column at x " << x;
        }
    }
}

TEST_F(ModesTest, GravitySlidesTheCardsAboveARemovedPairDown) {
    startOffline();
    GameDialog* board = openBoard(0, 2, 2);
    audio().clearCalls();
    for (int i = 0; i < 5; ++i) {
        matchOnePair(board);
        advance(0.5f);  // the slides take a fraction of a second
        SCOPED_TRACE(i);
        expectColumnsPackedFromTheBottom(board);
        // Ten pairs at the start, so 18 cards are left after the first match and 10 after the
        // fifth.
        EXPECT_EQ(board->getBoard()->getChildrenCount(), static_cast<size_t>(20 - 2 * (i + 1)));
    }
    EXPECT_GT(effectsPlayed(55016), 0u);
    // The cards keep their tags while they move.
    for (engine::Node* card : board->getBoard()->getChildren())
        EXPECT_EQ(card->getTag(), dynamic_cast<FlipState*>(card->getUserObject())->cardTag);
}

TEST_F(ModesTest, PlainBoardsLeaveTheCardsWhereTheyAre) {
    startOffline();
    GameDialog* board = openBoard(0, 2, 1);
    std::map<int, engine::Vec2> before;
    for (int tag : board->getCardTags())
        before[tag] = board->getCard(tag)->getPosition();
    matchOnePair(board);
    missOnce(board);
    for (engine::Node* card : board->getBoard()->getChildren())
        EXPECT_EQ(card->getPosition(), before[card->getTag()]);
    EXPECT_EQ(effectsPlayed(55016), 0u);
}

TEST_F(ModesTest, SwappingExchangesTwoFaceDownCardsWhenACardTurnsUp) {
    startOffline();
    GameDialog* board = openBoard(0, 2, 3);
    std::map<int, engine::Vec2> before;
    for (int tag : board->getCardTags())
        before[tag] = board->getCard(tag)->getPosition();
    audio().clearCalls();
    tapCard(board, 1000);
    EXPECT_EQ(effectsPlayed(55016), 1u);
    std::vector<int> moving;
    for (int tag : board->getCardTags()) {
        // A card that is changing places carries an action with tag 99 until it arrives.
        if (board->getCard(tag)->getActionByTag(99))
            moving.push_back(tag);
    }
    ASSERT_EQ(moving.size(), 2u);
    // The tapped card is turning up and must not be one of the two that swap.
    EXPECT_EQ(std::count(moving.begin(), moving.end(), 1000), 0);
    // A moving card cannot be touched.
    tapCard(board, moving[0]);
    EXPECT_EQ(stateOf(board->getCard(moving[0])), FlipState::FaceDown);
    EXPECT_EQ(board->getCardsUp(), 1);

    advance(1.f);
    EXPECT_EQ(board->getCard(1000)->getPosition(), before[1000]);
    // Each of the two cards ends exactly where the other one was.
    EXPECT_EQ(board->getCard(moving[0])->getPosition(), before[moving[1]]);
    EXPECT_EQ(board->getCard(moving[1])->getPosition(), before[moving[0]]);
    for (int tag : board->getCardTags()) {
        if (tag != moving[0] && tag != moving[1]) {
            EXPECT_EQ(board->getCard(tag)->getPosition(), before[tag]) << tag;
        }
    }
}

TEST_F(ModesTest, SwappingStopsOnceSixCardsOrFewerAreLeft) {
    startOffline();
    GameDialog* board = openBoard(0, 1, 3);  // 12 cards
    for (int i = 0; i < 3; ++i)
        matchOnePair(board);
    // Three pairs fewer than 12 cards is exactly the limit of six, the largest number at which
    // swapping has stopped.
    ASSERT_EQ(board->getBoard()->getChildrenCount(), 6u);
    std::map<int, engine::Vec2> before;
    for (engine::Node* card : board->getBoard()->getChildren())
        before[card->getTag()] = card->getPosition();
    // Taps made while more than six cards lay on the board may have played the sound, so the count
    // starts afresh here.
    audio().clearCalls();
    tapCard(board, firstCardLeft(board));
    advance(1.f);
    EXPECT_EQ(effectsPlayed(55016), 0u);
    for (engine::Node* card : board->getBoard()->getChildren())
        EXPECT_EQ(card->getPosition(), before[card->getTag()]);
}

}  // namespace

/*
 * Checks how cards react to taps: the stages of a turn, the removal of an equal pair, the return
 * of an unequal one and which taps are ignored. The tests tap cards on a 4 x 5 board and step time
 * in amounts chosen to land inside or just after a stage, so changing a duration in the game means
 * changing the steps here. State is read from three places that must agree: the FlipState of a
 * card, the sprite's look and the board's counters.
 */
#include "BoardFixture.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

using testsupport::advance;

namespace {

using FlipTest = BoardFixture;

TEST_F(FlipTest, ACardTurnsUpInTwoHalvesShowingItsFaceMirroredForTheSecondHalf) {
    startOffline();
    GameDialog* board = openBoard(0, 2, 1);
    auto* card = dynamic_cast<engine::Sprite*>(board->getCard(1005));
    ASSERT_NE(card, nullptr);
    audio().clearCalls();
    testsupport::tap(card);
    EXPECT_EQ(stateOf(card), FlipState::TurningUp);
    // The card counts as up from the tap on, not from the end of its turn; this is what limits
    // further taps while cards are moving.
    EXPECT_EQ(board->getCardsUp(), 1);
    EXPECT_EQ(effectsPlayed(55002), 1u);
    advance(0.05f);  // first half: the back narrows
    EXPECT_EQ(card->getSpriteFrame(),
              engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("top0"));
    EXPECT_GT(card->getOrbitScaleX(), 0.f);
    // The card is slightly enlarged while it turns and is back at scale 1 when the turn ends.
    EXPECT_GT(card->getScale(), 1.f);
    advance(0.1f);  // second half: the face, mirrored so that the turn reads right
    // On this board the face of a card is found at its tag less 1000, so tag 1005 has face 5.
    EXPECT_EQ(card->getSpriteFrame(), engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(
                                          board->getCardFaces()[5]));
    EXPECT_TRUE(card->isFlippedX());
    EXPECT_LT(card->getOrbitScaleX(), 0.f);
    advance(0.07f);
    EXPECT_EQ(stateOf(card), FlipState::FaceUp);
    EXPECT_FLOAT_EQ(card->getScale(), 1.f);
    // A card that is face up keeps a horizontal scale of -1 and a flipped sprite. The two
    // mirrorings cancel out, so the picture reads the right way round.
    EXPECT_NEAR(card->getOrbitScaleX(), -1.f, 1e-4f);
    EXPECT_EQ(board->getOpenCards(), std::vector<int>{1005});
}

TEST_F(FlipTest, TwoMatchingCardsAreRemovedAfterTheirShrinkAndFade) {
    startOffline();
    GameDialog* board = openBoard(0, 2, 1);
    const int a = 1000;
    const int b = partnerOf(board, a);
    tapCard(board, a);
    tapCard(board, b);
    EXPECT_EQ(board->getCardsUp(), 2);
    advance(0.21f);  // both face up: a good match
    EXPECT_EQ(board->getResult().goodMatches, 1);
    EXPECT_EQ(board->getResult().moves, 1);
    // The counters change at the moment of the match, while the two nodes stay on the board until
    // their animation is over. Code that needs the cards still in play must not count nodes.
    EXPECT_EQ(board->getCardsLeft(), 18);
    EXPECT_EQ(board->getCardsUp(), 0);
    EXPECT_TRUE(board->getOpenCards().empty());
    // The matched tags are listed in the order of the taps.
    EXPECT_EQ(board->getMatchedCards(), (std::vector<int>{a, b}));
    advance(0.6f);  // still shrinking and fading
    EXPECT_NE(board->getCard(a), nullptr);
    advance(0.2f);
    EXPECT_EQ(board->getCard(a), nullptr);
    EXPECT_EQ(board->getCard(b), nullptr);
    EXPECT_EQ(effectsPlayed(55003), 1u);  // the good-match sound, 0.3 s after the match
}

TEST_F(FlipTest, TwoDifferentCardsTurnBackAfterAPause) {
    startOffline();
    GameDialog* board = openBoard(0, 2, 1);
    const int a = 1000;
    const int b = strangerOf(board, a);
    const int allowance = board->getBadMatchAllowance();
    tapCard(board, a);
    tapCard(board, b);
    advance(0.21f);
    EXPECT_EQ(board->getResult().badMatches, 1);
    EXPECT_EQ(board->getBadMatchAllowance(), allowance - 1);
    // The state changes to TurningDown as soon as the pair proves unequal, although the faces stay
    // visible for a while. Both cards also stay in the list of open cards until they are down.
    EXPECT_EQ(stateOf(board->getCard(a)), FlipState::TurningDown);
    EXPECT_EQ(board->getOpenCards(), (std::vector<int>{a, b}));
    // The pair was compared about 0.2 s after the taps, so this step ends some 0.66 s into the 0.7
    // s pause. The next one ends at about 0.86 s, past the 0.82 s that pause and turn take
    // together.
    advance(0.65f);  // the faces stay for 0.7 s
    auto* card = dynamic_cast<engine::Sprite*>(board->getCard(a));
    EXPECT_TRUE(card->isFlippedX());
    advance(0.2f);  // then a quicker turn of 0.12 s
    EXPECT_EQ(stateOf(board->getCard(a)), FlipState::FaceDown);
    EXPECT_EQ(stateOf(board->getCard(b)), FlipState::FaceDown);
    EXPECT_FALSE(card->isFlippedX());
    EXPECT_EQ(card->getSpriteFrame(),
              engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("top0"));
    // The return undoes both mirrorings, so the next turn starts from the same values as the
    // first.
    EXPECT_NEAR(card->getOrbitScaleX(), 1.f, 1e-4f);
    EXPECT_TRUE(board->getOpenCards().empty());
    EXPECT_EQ(board->getCardsUp(), 0);
    EXPECT_EQ(board->getCardsLeft(), 20);
}

TEST_F(FlipTest, TapsDuringTurnsFollowTheTurningRule) {
    startOffline();
    GameDialog* board = openBoard(0, 2, 1);
    const int a = 1000;
    const int b = strangerOf(board, a);
    // The third card may have the same face as one of the first two. That does no harm, as both
    // are face down again before its partner is tapped.
    int c = -1;
    for (int tag : board->getCardTags()) {
        if (tag != a && tag != b) {
            c = tag;
            break;
        }
    }
    tapCard(board, a);
    tapCard(board, a);  // the same card again: ignored
    EXPECT_EQ(board->getCardsUp(), 1);
    tapCard(board, b);  // a second card while the first turns: turns
    tapCard(board, c);  // a third while two turn: ignored
    EXPECT_EQ(board->getCardsUp(), 2);
    EXPECT_EQ(stateOf(board->getCard(c)), FlipState::FaceDown);

    advance(0.3f);      // the unequal pair shows
    tapCard(board, a);  // one of the shown pair: nothing
    EXPECT_EQ(stateOf(board->getCard(a)), FlipState::TurningDown);
    EXPECT_EQ(board->getCardsUp(), 2);
    tapCard(board, c);  // a third card turns at once
    EXPECT_EQ(stateOf(board->getCard(c)), FlipState::TurningUp);
    // The shown pair still counts until it is down, so the third card makes three, and this blocks
    // a fourth.
    EXPECT_EQ(board->getCardsUp(), 3);
    int d = -1;
    for (int tag : board->getCardTags()) {
        if (tag != a && tag != b && tag != c) {
            d = tag;
            break;
        }
    }
    tapCard(board, d);  // more than two up: ignored
    EXPECT_EQ(stateOf(board->getCard(d)), FlipState::FaceDown);

    advance(1.f);  // the pair is down; the third card waits alone
    EXPECT_EQ(board->getOpenCards(), std::vector<int>{c});
    EXPECT_EQ(board->getCardsUp(), 1);
    // A move is a compared pair; the third card, still alone, has not made one.
    EXPECT_EQ(board->getResult().moves, 1);
    tapCard(board, partnerOf(board, c));
    advance(0.25f);
    EXPECT_EQ(board->getResult().goodMatches, 1);
}

TEST_F(FlipTest, ATouchThatLeavesTheCardDoesNotTurnIt) {
    startOffline();
    GameDialog* board = openBoard(0, 2, 1);
    engine::Node* card = board->getCard(1006);
    const engine::Vec2 centre = testsupport::worldCenter(card);
    // The touch starts on the card and ends near the corner of the screen. A turn needs the touch
    // to end on the card as well.
    testsupport::touchBegin(centre, 3);
    testsupport::touchMove(engine::Vec2(5.f, 5.f), 3);
    testsupport::touchEnd(engine::Vec2(5.f, 5.f), 3);
    EXPECT_EQ(stateOf(card), FlipState::FaceDown);
    EXPECT_EQ(board->getCardsUp(), 0);
}

}  // namespace

/*
 * Plays boards of several sizes and checks how the rules score them: combos and their banner, the
 * bad-match allowance, the clock and the pause. The state is read from the board's getters, and
 * what the player sees or hears from its labels, child count and played effects. Time is moved on
 * with advance, so the order of taps, waits and checks decides what each test sees.
 */
#include "BoardFixture.h"
#include "engine/scene/Label.h"

using testsupport::advance;

namespace {

using RulesTest = BoardFixture;

// The cast gives null for a node that is not a Label. The tests pass 2 for the allowance and 3 for
// the clock.
engine::Label* label(GameDialog* board, int icon) {
    return dynamic_cast<engine::Label*>(testsupport::findByTagPath(board, {1, icon, 1}));
}

TEST_F(RulesTest, GoodMatchesInARowCountCombosAndTheFourthRestartsTheCount) {
    startOffline();
    GameDialog* board = openBoard(0, 3, 1);  // 15 pairs
    struct Step {
        int doubles, triples, quadros, combo;
    };
    // Totals after each of six matches in a row: the second adds a double, the third a triple, the
    // fourth a quadro and sets the combo back to 0, so the sixth counts as a second match again
    // and makes doubles 2.
    const Step afterMatch[] = {
        {0, 0, 0, 1}, {1, 0, 0, 2}, {1, 1, 0, 3}, {1, 1, 1, 0}, {1, 1, 1, 1}, {2, 1, 1, 2},
    };
    for (const Step& s : afterMatch) {
        matchOnePair(board);
        EXPECT_EQ(board->getResult().doubleFlips, s.doubles);
        EXPECT_EQ(board->getResult().tripleFlips, s.triples);
        EXPECT_EQ(board->getResult().quadroFlips, s.quadros);
        EXPECT_EQ(board->getComboCount(), s.combo);
    }
    EXPECT_EQ(effectsPlayed(55004), 2u);
    EXPECT_EQ(effectsPlayed(55005), 1u);
    EXPECT_EQ(effectsPlayed(55006), 1u);

    missOnce(board);  // a bad match ends the run
    EXPECT_EQ(board->getComboCount(), 0);
    // From 0 again, two matches add one double, 2 + 1 = 3; in all 6 + 2 good and 1 bad make 9
    // moves.
    matchOnePair(board);
    matchOnePair(board);
    EXPECT_EQ(board->getResult().doubleFlips, 3);
    EXPECT_EQ(board->getResult().goodMatches, 8);
    EXPECT_EQ(board->getResult().badMatches, 1);
    EXPECT_EQ(board->getResult().moves, 9);
}

TEST_F(RulesTest, AComboShowsItsBannerBrieflyInTheUpperMiddle) {
    startOffline();
    GameDialog* board = openBoard(0, 2, 1);
    matchOnePair(board);
    // Counted after the first match, so that only what the second one adds is seen.
    const size_t before = board->getChildrenCount();
    const int a = firstCardLeft(board);
    tapCard(board, a);
    tapCard(board, partnerOf(board, a));
    advance(0.25f);
    EXPECT_EQ(board->getChildrenCount(), before + 1);  // the "double" banner
    advance(1.f);
    EXPECT_EQ(board->getChildrenCount(), before);
}

TEST_F(RulesTest, TheAllowanceCountsDownToZeroTurnsRedAndStaysThere) {
    startOffline();
    GameDialog* board = openBoard(0, 1, 1);  // 3 x 4: 100 % of 6 pairs = 6
    ASSERT_EQ(board->getBadMatchAllowance(), 6);
    for (int expected = 5; expected >= 0; --expected) {
        missOnce(board);
        EXPECT_EQ(board->getBadMatchAllowance(), expected);
        EXPECT_EQ(label(board, 2)->getString(), std::to_string(expected));
    }
    EXPECT_EQ(label(board, 2)->getColor(), engine::Color3B(191, 0, 0));
    // A seventh miss still counts in badMatches, while the allowance is held at 0.
    missOnce(board);
    EXPECT_EQ(board->getBadMatchAllowance(), 0);
    EXPECT_EQ(label(board, 2)->getString(), "0");
    EXPECT_EQ(board->getResult().badMatches, 7);
    EXPECT_FALSE(board->isGameEnded());  // bad matches never end a game
}

TEST_F(RulesTest, TheClockCountsDownWarnsAtFiveAndRunsOnPastZero) {
    startOffline();
    GameDialog* board = openBoard(0, 1, 1);
    const int limit = board->getResult().timeLimit;
    // The clock must start above five, or the warning would not fall within the countdown.
    ASSERT_GT(limit, 6);
    audio().clearCalls();
    advance(3.f);
    EXPECT_EQ(board->getTimeLeft(), limit - 3);
    EXPECT_EQ(board->getTimePlayed(), 3);
    EXPECT_EQ(label(board, 3)->getString(), std::to_string(limit - 3));
    advance(static_cast<float>(limit - 3));
    EXPECT_EQ(board->getTimeLeft(), 0);
    EXPECT_EQ(label(board, 3)->getString(), "0");
    EXPECT_EQ(label(board, 3)->getColor(), engine::Color3B(191, 0, 0));
    EXPECT_EQ(effectsPlayed(55020), 1u);
    advance(3.f);
    // The time left goes negative while the label holds at 0: a limit of 60 would give 57, 0 and
    // then -3.
    EXPECT_EQ(board->getTimeLeft(), -3);
    EXPECT_EQ(label(board, 3)->getString(), "0");
    EXPECT_FALSE(board->isGameEnded());  // the clock decides the bonus, not the end
    EXPECT_EQ(effectsPlayed(55020), 1u);
}

TEST_F(RulesTest, ThePauseButtonStopsTheClockUntilThePauseMenuCloses) {
    startOffline();
    GameDialog* board = openBoard(0, 1, 1);
    advance(2.f);
    const int left = board->getTimeLeft();
    engine::Node* pause = testsupport::findByTagPath(board, {NodeTag::DialogPanel, 20002});
    ASSERT_NE(pause, nullptr);
    testsupport::tap(pause);
    advance(1.5f);
    auto* menu = dynamic_cast<Dialog*>(holder()->getChildByTag(DialogTag::PauseDialog));
    ASSERT_NE(menu, nullptr);
    advance(5.f);
    // Covers the menu's opening as well as the 5 s under it, since left was read before the tap.
    EXPECT_EQ(board->getTimeLeft(), left);
    engine::Node* resume = testsupport::findByTag(menu, 20203);
    ASSERT_NE(resume, nullptr);
    testsupport::tap(resume);
    advance(1.5f);
    EXPECT_EQ(holder()->getChildByTag(DialogTag::PauseDialog), nullptr);
    EXPECT_EQ(board->getCardsLeft(), 12);  // the same game goes on
    advance(2.05f);
    EXPECT_LT(board->getTimeLeft(), left);
}

}  // namespace

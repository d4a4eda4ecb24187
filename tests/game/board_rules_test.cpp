// The board's rules without a scene: the turning rule, the flip state machine, matching, combos,
// the allowance of misses, the clock, the end and the steps reported to observers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/BoardRules.h"

namespace {

// A board (3 x 4 unless asked) whose cards 1000 + 2i and 1001 + 2i are pairs ("pet0", "pet0",
// "pet1", ...).
class BoardRulesTest : public ::testing::Test {
protected:
    void SetUp() override { start(1, 60, false); }

    void start(int difficulty, int timeLimit, bool relaxed, float maxStarPercent = 100.f,
               int boardSize = 1) {
        // A test may call start() again halfway through: the fresh BoardRules drops the counters,
        // the clock and the observers of the earlier board. An observer therefore has to be added
        // after the last start().
        rules = BoardRules();
        rules.setGame(4, difficulty, boardSize, 2, timeLimit, relaxed);
        const BoardGrid grid = boardGridFor(boardSize);
        std::vector<std::string> faces;
        for (int i = 0; i < grid.pairs(); ++i) {
            faces.push_back("pet" + std::to_string(i));
            faces.push_back("pet" + std::to_string(i));
        }
        rules.layOut(grid, faces, maxStarPercent);
        for (int tag = 1000; tag < 1000 + grid.cards(); ++tag)
            rules.addCard(tag);
    }

    // Turns a card all the way up; the step of its arrival face up.
    FlipStep turnUp(int tag) {
        // Two calls of advance() make one turn: the first starts it, the second ends it and
        // carries the verdict on the pair. canTurn() has to be asked beforehand, as it refuses a
        // card that is already turning.
        EXPECT_TRUE(rules.canTurn(tag)) << tag;
        EXPECT_EQ(rules.advance(tag).state, FlipState::TurningUp);
        return rules.advance(tag);
    }

    void matchPair(int first) {
        turnUp(first);
        // Relies on the layout of start(): the partner of an even tag is the next one, so `first`
        // has to be even.
        ASSERT_EQ(turnUp(first + 1).match, FlipStep::Match::Good);
        lastMatch = rules.goodMatch();
    }

    // Two cards of different pairs turn up, are evaluated and turn back down.
    void miss(int first, int second) {
        turnUp(first);
        ASSERT_EQ(turnUp(second).match, FlipStep::Match::Bad);
        // The miss is booked between the verdict and the turn back, while both cards are still
        // face up. Each card then needs two steps to get down; until then it counts as up and can
        // block later turns.
        rules.badMatch();
        for (int tag : {first, second}) {
            EXPECT_EQ(rules.advance(tag).state, FlipState::TurningDown);
            EXPECT_EQ(rules.advance(tag).state, FlipState::FaceDown);
        }
    }

    BoardRules rules;
    GoodMatch lastMatch;
};

TEST_F(BoardRulesTest, ALaidOutBoardCountsItsCardsAndTheAllowanceFromTheLargestThreshold) {
    EXPECT_EQ(rules.cardsLeft(), 12);
    EXPECT_EQ(rules.cardTags().size(), 12u);
    EXPECT_EQ(rules.badMatchAllowance(), 6);  // 100 % of 6 pairs
    EXPECT_EQ(rules.timeLeft(), 60);
    EXPECT_EQ(rules.result().modeColumn, 1);
    EXPECT_EQ(rules.result().level, 4);
    start(1, 60, false, 75.f);
    EXPECT_EQ(rules.badMatchAllowance(), 5);  // 4.5 rounds away from zero
    // A tag outside the layout is no card.
    rules.addCard(1012);
    // The twelve cards have the tags 1000 to 1011, so 1012 is the first tag past the end and 999
    // the last one before the start. Both must give a null face rather than index outside the
    // list.
    EXPECT_EQ(rules.cardsLeft(), 12);
    EXPECT_EQ(rules.faceOf(1012), nullptr);
    EXPECT_EQ(rules.faceOf(999), nullptr);
}

TEST_F(BoardRulesTest, TheTurningRule) {
    // A second card may turn while the first is still turning up; a third may not.
    EXPECT_EQ(rules.advance(1000).state, FlipState::TurningUp);
    EXPECT_FALSE(rules.canTurn(1000));
    EXPECT_TRUE(rules.canTurn(1002));
    rules.advance(1002);
    EXPECT_EQ(rules.cardsUp(), 2);
    EXPECT_FALSE(rules.canTurn(1004));

    // An unequal pair face up and waiting to turn back: a third card turns, the pair does not.
    EXPECT_EQ(rules.advance(1000).match, FlipStep::Match::None);
    EXPECT_EQ(rules.advance(1002).match, FlipStep::Match::Bad);
    rules.badMatch();
    EXPECT_FALSE(rules.canTurn(1000));
    EXPECT_TRUE(rules.canTurn(1004));
    rules.advance(1000);  // turning down
    EXPECT_TRUE(rules.canTurn(1004));
    rules.advance(1004);
    // Cards on their way down still count: 1000 turning down, 1002 face up and 1004 turning up
    // make three, so a fourth card is refused although the pair has been evaluated.
    EXPECT_EQ(rules.cardsUp(), 3);
    EXPECT_FALSE(rules.canTurn(1006));

    // Once the pair is down the third card waits for a partner.
    rules.advance(1000);
    rules.advance(1002);
    rules.advance(1002);
    EXPECT_EQ(rules.cardsUp(), 1);
    EXPECT_TRUE(rules.canTurn(1006));
    EXPECT_EQ(rules.advance(1004).match, FlipStep::Match::None);
    EXPECT_EQ(rules.openCards(), std::vector<int>{1004});
}

TEST_F(BoardRulesTest, AGoodMatchTakesThePairOffTheBoard) {
    matchPair(1000);
    EXPECT_EQ(lastMatch.pair, (std::vector<int>{1000, 1001}));
    EXPECT_EQ(rules.matchedCards(), (std::vector<int>{1000, 1001}));
    EXPECT_TRUE(rules.openCards().empty());
    EXPECT_EQ(rules.cardsUp(), 0);
    EXPECT_EQ(rules.cardsLeft(), 10);
    EXPECT_EQ(rules.result().goodMatches, 1);
    EXPECT_EQ(rules.result().moves, 1);
    EXPECT_EQ(rules.badMatchAllowance(), 6);
}

TEST_F(BoardRulesTest, GoodMatchesInARowMakeCombosAndAMissEndsTheRun) {
    struct Step {
        bool good;
        int combo, doubles, triples, quadros, count;
    };
    // `combo` is what goodMatch() returns, `count` the run kept afterwards. The fourth match in a
    // row returns 4 and puts the count back to 0, so the fifth starts a new run with combo 0 and
    // count 1. A run of four adds one double, one triple and one quadro, each counted as the run
    // passes that length.
    const Step steps[] = {
        {true, 0, 0, 0, 0, 1}, {true, 2, 1, 0, 0, 2},  {true, 3, 1, 1, 0, 3}, {true, 4, 1, 1, 1, 0},
        {true, 0, 1, 1, 1, 1}, {false, 0, 1, 1, 1, 0}, {true, 0, 1, 1, 1, 1},
    };
    start(1, 60, false, 100.f, 3);  // a 5 x 6 board: enough pairs for the run
    int next = 1000;
    for (const Step& s : steps) {
        if (s.good) {
            matchPair(next);
            next += 2;
            EXPECT_EQ(lastMatch.combo, s.combo);
        } else {
            // `next` stays where it is, so the next step matches this pair. After five matches it
            // is 1010, and the miss also needs 1012, a tag the 3 x 4 board does not have.
            miss(next, next + 2);
        }
        EXPECT_EQ(rules.result().doubleFlips, s.doubles);
        EXPECT_EQ(rules.result().tripleFlips, s.triples);
        EXPECT_EQ(rules.result().quadroFlips, s.quadros);
        EXPECT_EQ(rules.comboCount(), s.count);
    }
    EXPECT_EQ(rules.turns(), (std::vector<bool>{true, true, true, true, true, false, true}));
    EXPECT_EQ(rules.result().moves, 7);
    EXPECT_EQ(rules.result().badMatches, 1);
}

TEST_F(BoardRulesTest, MissesUseUpTheAllowanceDownToZeroAndNoFurther) {
    start(1, 60, false, 50.f);  // 3 allowed misses
    for (int i = 0; i < 5; ++i) {
        turnUp(1000);
        ASSERT_EQ(turnUp(1002).match, FlipStep::Match::Bad);
        const BadMatch match = rules.badMatch();
        EXPECT_EQ(match.pair, (std::vector<int>{1000, 1002}));
        // The first three misses leave 2, 1 and 0. The fourth and fifth find nothing left to use,
        // so the flag is false and the allowance stays at 0, while badMatches goes on to 5.
        EXPECT_EQ(match.allowanceUsed, i < 3) << i;
        EXPECT_EQ(rules.badMatchAllowance(), std::max(0, 2 - i));
        // The pair stays open until it is face down again.
        EXPECT_EQ(rules.openCards().size(), 2u);
        for (int tag : {1000, 1002}) {
            rules.advance(tag);
            rules.advance(tag);
        }
        EXPECT_TRUE(rules.openCards().empty());
        EXPECT_EQ(rules.cardsUp(), 0);
    }
    EXPECT_EQ(rules.result().badMatches, 5);
    EXPECT_EQ(rules.cardsLeft(), 12);
}

TEST_F(BoardRulesTest, TheClockWarnsAtFiveAlarmsAtZeroAndGoesQuietPastIt) {
    start(1, 7, false);
    std::vector<int> shown;
    int warnings = 0, alarms = 0;
    // Ten ticks from 7 run down to -3. The ticks that reach 6 to 0 are shown, those that reach -1,
    // -2 and -3 are not, which leaves seven values.
    for (int i = 0; i < 10; ++i) {
        const ClockTick tick = rules.tick();
        if (tick.show)
            shown.push_back(tick.timeLeft);
        warnings += tick.warning;
        alarms += tick.alarm;
        EXPECT_EQ(tick.warning, tick.show && tick.timeLeft == 5);
    }
    EXPECT_EQ(shown, (std::vector<int>{6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(alarms, 1);
    EXPECT_EQ(rules.timeLeft(), -3);  // the game goes on past zero
    EXPECT_EQ(rules.timePlayed(), 10);

    start(1, 7, true);  // the relaxed clock stands
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(rules.tick().show);
    EXPECT_EQ(rules.timeLeft(), 7);
    // Time played runs on under the relaxed clock, so it cannot be worked out as the limit minus
    // the time left: that would give 7 - 7 = 0 here, not 10.
    EXPECT_EQ(rules.timePlayed(), 10);
}

TEST_F(BoardRulesTest, TheGameEndsOnceWithTheLastPair) {
    for (int pair = 0; pair < 5; ++pair) {
        matchPair(1000 + 2 * pair);
        EXPECT_FALSE(rules.endGame());
    }
    matchPair(1010);
    EXPECT_EQ(rules.cardsLeft(), 0);
    EXPECT_TRUE(rules.endGame());
    EXPECT_TRUE(rules.gameEnded());
    // The second call returns false although the game has ended, so a caller that acts on true
    // does its closing steps once.
    EXPECT_FALSE(rules.endGame());
}

TEST_F(BoardRulesTest, SwapsNeedTheSwappingModeAndSevenCards) {
    EXPECT_FALSE(rules.swapsOnTurnUp(12));
    start(3, 60, false);
    EXPECT_TRUE(rules.swapsOnTurnUp(7));
    EXPECT_FALSE(rules.swapsOnTurnUp(6));
}

TEST_F(BoardRulesTest, ResetKeepsTheSettingsAndClearsTheGame) {
    start(3, 45, false);
    miss(1000, 1002);
    matchPair(1004);
    rules.tick();
    // The argument replaces the relaxed setting: this game started with false, and relaxedClock is
    // true below. The other settings outlive the reset, but the cards are gone, so a new layout is
    // needed before play.
    rules.reset(true);
    EXPECT_TRUE(rules.cardTags().empty());
    EXPECT_TRUE(rules.turns().empty());
    EXPECT_EQ(rules.timeLeft(), 45);
    EXPECT_EQ(rules.timePlayed(), 0);
    EXPECT_EQ(rules.comboCount(), 0);
    EXPECT_EQ(rules.cardsUp(), 0);
    const GameResult& result = rules.result();
    EXPECT_EQ(result.moves, 0);
    EXPECT_EQ(result.goodMatches, 0);
    EXPECT_EQ(result.badMatches, 0);
    EXPECT_EQ(result.timeLimit, 45);
    EXPECT_EQ(result.difficulty, 3);
    EXPECT_EQ(result.boardSize, 1);
    EXPECT_EQ(result.modeColumn, 7);
    EXPECT_EQ(result.energyCost, 2);
    EXPECT_EQ(result.level, 4);
    EXPECT_TRUE(result.relaxedClock);
}

TEST_F(BoardRulesTest, ObserversSeeEveryStepInPlayOrder) {
    std::vector<std::string> seen;
    rules.addObserver([&seen](const BoardEvent& e) {
        // Indexed by the number of e.kind, so the words must stand in the order of the
        // enumerators; a kind added in the middle would shift the names after it.
        const char* names[] = {"up",   "shown",   "matched", "missed",
                               "down", "swapped", "slid",    "end"};
        std::string line =
            names[static_cast<int>(e.kind)] + std::string(" ") + std::to_string(e.tag);
        if (e.otherTag)
            line += "+" + std::to_string(e.otherTag);
        if (!e.face.empty())
            line += " " + e.face;
        if (e.distance != 0.f)
            line += " by " + std::to_string(static_cast<int>(e.distance));
        seen.push_back(line);
    });
    miss(1000, 1003);
    rules.noteSwap(1004, 1006);
    matchPair(1000);
    rules.noteSlide(1003, 40.f);
    // An event about two cards carries the face of the first: 1000+1003 says pet0 although 1003 is
    // pet1. The miss comes before either card turns down, and turning down gives one line although
    // it takes two steps. No "end" appears because endGame() is not called.
    const std::vector<std::string> expected = {
        "up 1000 pet0",           "shown 1000 pet0",        "up 1003 pet1",
        "shown 1003 pet1",        "missed 1000+1003 pet0",  "down 1000 pet0",
        "down 1003 pet1",         "swapped 1004+1006 pet2", "up 1000 pet0",
        "shown 1000 pet0",        "up 1001 pet0",           "shown 1001 pet0",
        "matched 1000+1001 pet0", "slid 1003 pet1 by 40",
    };
    EXPECT_EQ(seen, expected);
}

}  // namespace

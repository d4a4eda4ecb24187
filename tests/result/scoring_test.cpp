#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/GameData.h"
#include "game/GameScoring.h"

namespace {

engine::ValueVector row(std::vector<std::string> cells) {
    engine::ValueVector out;
    for (const std::string& cell : cells)
        out.emplace_back(cell);
    return out;
}

// Mode column 1 only; the other columns hold values that would show if the wrong one were read.
GameTable winScore() {
    return {
        row({"1", "40", "999"}),  // time limit
        row({"2", "5", "999"}),   // per good match
        row({"3", "6", "999"}),   // double
        row({"4", "10", "999"}),  // triple
        row({"5", "20", "999"}),  // quadruple
        row({"6", "12", "999"}),  // time bonus base
        row({"7", "50", "999"}),  // no bad match
        row({"8", "20", "999"}),  // good beats bad
        row({"9", "11", "999"}),  // good equals bad
        row({"10", "4", "999"}),  // bad beats good
        row({"11", "7", "999"}),  // three-star trophies
        row({"12", "3", "999"}),  // energy back
    };
}

// Two stars up to 50 %, one star up to 100 %.
GameTable stars() {
    engine::ValueVector two = row({"two", "50", "0", "0", "0", "0", "0", "0", "0", "0", "2"});
    engine::ValueVector one = row({"one", "100", "0", "0", "0", "0", "0", "0", "0", "0", "1"});
    return {two, one};
}

struct Case {
    const char* name;
    int good, bad, doubles, triples, quadros, clock, trophiesHeld;
    int flags, score, extraBonus, timeBonus, stars, trophies, energy, timeLeft;
};

class ScoringTable : public ::testing::TestWithParam<Case> {};

TEST_P(ScoringTable, RewardsFollowTheCountersAndTheTables) {
    const Case& c = GetParam();
    GameResult result;
    result.modeColumn = 1;
    result.goodMatches = c.good;
    result.badMatches = c.bad;
    result.moves = c.good + c.bad;
    result.doubleFlips = c.doubles;
    result.tripleFlips = c.triples;
    result.quadroFlips = c.quadros;
    scoreFinishedGame(result, c.clock, c.trophiesHeld, winScore(), stars());
    EXPECT_EQ(result.outcomeFlags, c.flags);
    EXPECT_EQ(result.score, c.score);
    EXPECT_EQ(result.extraBonus, c.extraBonus);
    EXPECT_EQ(result.timeBonus, c.timeBonus);
    EXPECT_EQ(result.stars, c.stars);
    EXPECT_EQ(result.trophies, c.trophies);
    EXPECT_EQ(result.energyReward, c.energy);
    EXPECT_EQ(result.timeLeft, c.timeLeft);
}

// 6 pairs: per match 5; no bad match adds 50 to the extra bonus and 20 to the score.
INSTANTIATE_TEST_SUITE_P(
    Games, ScoringTable,
    ::testing::Values(
        // Perfect with time left: flags 1|2|4, two stars from 0 % plus one, full trophies.
        Case{"perfect_with_time", 6, 0, 1, 1, 1, 9, 0, 7, 50, 50 + 6 + 10 + 20, 12 + 9, 3, 7, 3, 9},
        // Perfect on the buzzer: no time bonus, no extra star, half trophies cut down.
        Case{"perfect_clock_zero", 6, 0, 0, 0, 0, 0, 0, 6, 50, 50, 0, 2, 3, 3, 0},
        // Clock run past zero: time left reads 0.
        Case{"clock_negative", 6, 3, 2, 0, 0, -8, 4, 4, 50, 12, 0, 2, 3, 3, 0},
        // 4 bad of 6 is 67 %: one star, no trophies.
        Case{"one_star", 6, 4, 0, 0, 0, 0, 4, 4, 50, 0, 0, 1, 0, 3, 0},
        // Equal counts: flag 8, half the energy (1.5 rounds to 2), 100 % still one star.
        Case{"even", 6, 6, 0, 0, 0, 0, 4, 8, 30 + 11, 0, 0, 1, 0, 2, 0},
        // More bad than good with trophies held costs one.
        Case{"lost_with_trophies", 6, 9, 0, 0, 0, 0, 5, 16, 30 + 4, 0, 0, 0, -1, 0, 0},
        // The same without trophies costs none.
        Case{"lost_without_trophies", 6, 9, 0, 0, 0, 0, 0, 16, 30 + 4, 0, 0, 0, 0, 0, 0},
        // A lost game with time left still earns the extra star.
        Case{"lost_with_time", 6, 9, 0, 0, 0, 2, 5, 17, 34, 0, 14, 1, 0, 0, 2},
        // 3 bad of 6 is exactly 50 %: the two-star threshold still holds.
        Case{"threshold_is_inclusive", 6, 3, 0, 0, 0, 0, 0, 4, 50, 0, 0, 2, 3, 3, 0}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(Scoring, MissingRowsAndCellsScoreZero) {
    GameResult result;
    result.modeColumn = 20;  // beyond every row of the small tables
    result.goodMatches = 6;
    scoreFinishedGame(result, 10, 3, winScore(), stars());
    EXPECT_EQ(result.score, 0);
    EXPECT_EQ(result.extraBonus, 0);
    EXPECT_EQ(result.timeBonus, 10);  // the clock alone
    EXPECT_EQ(result.stars, 1);       // no grade, plus the time star
    EXPECT_EQ(result.energyReward, 0);
}

}  // namespace

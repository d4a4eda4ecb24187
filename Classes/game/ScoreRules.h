#pragma once

#include <vector>

#include "game/GameResult.h"

// The scoring rules of a finished game over the values of one mode, free of the engine so that
// the backend can recompute a submitted daily result with exactly the game's arithmetic.

// Rows of the score table (column 0 holds the row id; the mode column holds the value).
namespace WinScoreRow {
constexpr int TimeLimit = 1;
constexpr int PerGoodMatch = 2;
constexpr int DoubleCombo = 3;
constexpr int TripleCombo = 4;
constexpr int QuadroCombo = 5;
constexpr int TimeBonusBase = 6;
constexpr int NoBadMatch = 7;
constexpr int GoodBeatsBad = 8;
constexpr int GoodEqualsBad = 9;
constexpr int BadBeatsGood = 10;
constexpr int ThreeStarTrophies = 11;
constexpr int EnergyPayback = 12;
}  // namespace WinScoreRow

// One row of the star table at a mode column: the largest percentage of bad matches per good
// match that still earns `stars`.
struct StarGrade {
    float maxPercent = 0.f;
    int stars = 0;
};

// The score table's values at one mode column, by row id (1 time limit ... 12 energy payback;
// missing rows read 0), and the star grades in table order.
struct ModeScoreValues {
    static constexpr int kRows = 13;
    int rows[kRows] = {};
    std::vector<StarGrade> grades;

    int row(int id) const { return id >= 0 && id < kRows ? rows[id] : 0; }
};

// Bad matches as a whole percentage of good ones (rounded half away from zero); a record
// without good matches reads as the worst grade (1000000) when it has bad ones, else 0.
int badMatchPercent(int good, int bad);

// The stars of the first grade whose threshold is at least `percent`; 0 when none is.
int starsForGrades(const std::vector<StarGrade>& grades, int percent);

// Completes a finished game's result from its counters: time left (not below 0), outcome
// flags, score, extra bonus, time bonus, stars, trophies and energy reward. `clock` is the
// board's clock at the end (may be negative); `trophiesOwned` decides whether a game without
// stars can cost a trophy.
void applyScoreRules(GameResult& result, int clock, int trophiesOwned,
                     const ModeScoreValues& values);

// The coins of a scored result: score + extra bonus + time bonus.
inline int totalOf(const GameResult& result) {
    return result.score + result.extraBonus + result.timeBonus;
}

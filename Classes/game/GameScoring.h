#pragma once

#include "content/GameData.h"
#include "game/GameResult.h"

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

// The value of a score-table row at a mode column; 0 when the row or its cell is missing.
int winScoreAt(const GameTable& winScore, int rowId, int modeColumn);

// Completes a finished game's result from its counters: time left (not below 0), outcome
// flags, score, extra bonus, time bonus, stars, trophies and energy reward. `clock` is the
// board's clock at the end (may be negative); `trophiesOwned` decides whether a game without
// stars can cost a trophy.
void scoreFinishedGame(GameResult& result, int clock, int trophiesOwned, const GameTable& winScore,
                       const GameTable& stars);

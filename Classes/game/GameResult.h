#pragma once

#include <cstdint>

// Bits of GameResult::outcomeFlags.
namespace OutcomeFlag {
constexpr int32_t TimeLeft = 1;          // the clock had time left
constexpr int32_t NoBadMatch = 2;        // no bad match at all
constexpr int32_t MoreGoodThanBad = 4;   // good matches > bad matches
constexpr int32_t EvenWithBad = 8;       // good = bad, and bad > 0
constexpr int32_t MoreBadThanGood = 16;  // good matches < bad matches
}  // namespace OutcomeFlag

// One game's counters and rewards: filled by the board while the game runs and at its end, then
// copied whole into the result dialog.
struct GameResult {
    int32_t timeLimit = 0;
    int32_t timeLeft = 0;
    int32_t doubleFlips = 0;
    int32_t tripleFlips = 0;
    int32_t quadroFlips = 0;
    int32_t moves = 0;
    int32_t goodMatches = 0;
    int32_t badMatches = 0;
    int32_t outcomeFlags = 0;
    int32_t difficulty = 1;
    int32_t boardSize = 1;
    int32_t trophies = 0;
    int32_t score = 0;
    int32_t energyReward = 0;
    int32_t extraBonus = 0;
    int32_t timeBonus = 0;
    int32_t modeColumn = 0;
    int32_t level = 0;
    int32_t energyCost = 0;
    int32_t stars = 0;
    bool improvedScore = false;
    // Played with the relaxed clock: the clock did not count and no time bonus was paid.
    bool relaxedClock = false;
};

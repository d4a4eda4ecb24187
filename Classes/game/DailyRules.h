#pragma once

// The daily board: one deal a day, the same for every player. Everything here is a pure function
// of the UTC day, so the backend and a game without a connection derive the same board, and the
// backend recomputes a submitted result with the game's own scoring rules.

#include <cstdint>
#include <string>
#include <vector>

#include "game/GameResult.h"
#include "game/ScoreRules.h"

// Days since 1970-01-01 in UTC; a day runs from midnight to midnight UTC.
int64_t utcDayOf(int64_t unixSeconds);

// "YYYY-MM-DD" of a UTC day.
std::string utcDateText(int64_t day);

// The board of one day: the deal's seed, the card set and the mode (always the 5 x 6 board).
struct DailyBoard {
    int64_t day = 0;
    uint32_t seed = 0;
    int setId = 0;
    int difficulty = 1;
    int boardSize = 3;

    int modeColumn() const { return 3 * (difficulty - 1) + boardSize; }
    int pairs() const;
};

DailyBoard dailyBoardForDay(int64_t day);

// Shuffles the faces with a generator of its own started from the seed (never the process's
// shared generators), so a seed gives the same order on every run and every machine.
void dealDailyFaces(std::vector<std::string>& faces, uint32_t seed);

// The daily board's own random numbers (the swaps of difficulty 3), started from the day's seed:
// nothing else the process draws changes them, and drawing them changes nothing else.
class DailyRandom {
public:
    explicit DailyRandom(uint32_t seed = 0);
    // A number from low to high, both included.
    int nextInt(int low, int high);

private:
    uint64_t _state;
};

// What a finished daily game reports: the counters the score is computed from.
struct DailyPlay {
    int moves = 0;
    int badMatches = 0;
    int timePlayed = 0;  // seconds the clock ran
    int doubleFlips = 0;
    int tripleFlips = 0;
    int quadroFlips = 0;
};

// The longest daily game the backend takes (seconds); a board left open longer is not ranked.
constexpr int kMaxDailySeconds = 6 * 60 * 60;

// The largest board whose combos are checked exactly; boards of more pairs are refused.
constexpr int kMaxDailyPairs = 40;

// Combo counters a game's good matches can produce. Good matches come in runs broken by bad
// matches; a run of n counts a double at its 2nd, 6th, 10th ... match, a triple at its 3rd,
// 7th ... and a quadruple at its 4th, 8th ... (the count starts again after each quadruple).
struct DailyCombos {
    int doubles = 0;
    int triples = 0;
    int quadros = 0;
    int fewestRuns = 0;  // the fewest runs that produce these counters
};

// Every combination of combo counters the good matches of a `pairs`-pair board can produce,
// each once with the fewest runs it needs; empty for more than kMaxDailyPairs pairs.
std::vector<DailyCombos> reachableDailyCombos(int pairs);

// True when the counters can come from a finished game of `pairs` pairs: every pair found,
// moves = pairs + bad matches, no negative counter, a playing time within kMaxDailySeconds and
// long enough for the cards to turn (at most five moves a second), and combos that runs of good
// matches between its bad matches produce (see reachableDailyCombos). Otherwise false with the
// reason.
bool isPossibleDailyPlay(const DailyPlay& play, int pairs, std::string& reason);

// The scored result of a daily game: the counters of `play`, the board's mode and the clock
// (time limit - time played) scored with the mode's values. Trophies and energy are not part
// of a daily result and stay 0.
GameResult scoreDailyPlay(const DailyPlay& play, const DailyBoard& board,
                          const ModeScoreValues& values);

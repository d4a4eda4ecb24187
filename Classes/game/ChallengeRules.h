#pragma once

// A friend challenge: a board (card set, mode and the deal's seed) kept by the backend under a
// short code, played by whoever enters the code and compared result by result. The code and the
// check of a result are pure functions here, so the backend and the game agree on them.

#include <cstdint>
#include <string>

#include "game/DailyRules.h"
#include "game/GameResult.h"
#include "game/ScoreRules.h"

// Letters and digits a code is made of: no look-alikes (no 0/O/Q, 1/I/L, 2/Z, 5/S, 8/B, U/V),
// so a code read aloud or copied by hand stays right.
inline constexpr const char kChallengeAlphabet[] = "ACDEFGHJKMNPRTWXY34679";
inline constexpr int kChallengeAlphabetSize = sizeof(kChallengeAlphabet) - 1;
inline constexpr int kChallengeCodeLength = 8;
// A challenge can be played this long after it was made.
inline constexpr int64_t kChallengeLifetimeSeconds = 30LL * 24 * 60 * 60;

// Whether c is one of the code's characters (upper case only).
bool isChallengeCodeCharacter(char c);
// The code in upper case with spaces and dashes taken out ("acd-efg hj" reads as "ACDEFGHJ");
// the text unchanged otherwise.
std::string normalisedChallengeCode(const std::string& text);
// Exactly kChallengeCodeLength characters of the alphabet.
bool isChallengeCode(const std::string& code);

// The board of a challenge: dealt again on every device from these alone.
struct ChallengeBoard {
    std::string code;
    int setId = 0;
    int difficulty = 1;  // 1 plain, 2 gravity, 3 swapping
    int boardSize = 1;   // 1 3 x 4, 2 4 x 5, 3 5 x 6
    uint32_t seed = 0;

    int modeColumn() const { return 3 * (difficulty - 1) + boardSize; }
    int pairs() const;
    // The same board as a daily board of no day: the daily rules check and score it.
    DailyBoard asDailyBoard() const;
};

// Difficulty and board size are each 1..3, and the set is one every installation deals the
// same (the player's own photos differ from device to device).
bool isChallengeMode(int setId, int difficulty, int boardSize);

// The check and the score of a finished challenge game: the daily board's, on this board.
bool isPossibleChallengePlay(const DailyPlay& play, const ChallengeBoard& board,
                             std::string& reason);
GameResult scoreChallengePlay(const DailyPlay& play, const ChallengeBoard& board,
                              const ModeScoreValues& values);

// Whether a finished game may be offered as a challenge: a normal game of one player, never the
// daily board, a challenge being played, turns around one device (or against the computer), or
// the player's own photos.
bool offersChallenge(bool dailyGame, bool challengeGame, bool turnsGame, int setId);

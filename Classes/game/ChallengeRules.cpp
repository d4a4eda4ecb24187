/*
 * Checks the codes, modes and results of challenges without keeping any state, and leaves the
 * arithmetic of a game to the daily rules. Typed text has to pass through normalisedChallengeCode
 * before isChallengeCode, which refuses lower case, spaces and dashes. Scoring refuses nothing
 * itself, so isPossibleChallengePlay has to come before scoreChallengePlay.
 */
#include "game/ChallengeRules.h"

#include <cctype>

#include "game/BoardGrid.h"

namespace {

// The set of the player's own photos (see MyPetsSet.h; the backend does not link the photos).
constexpr int kOwnPhotosSet = 9;
constexpr int kMaxSetId = 999;

}  // namespace

bool isChallengeCodeCharacter(char c) {
    // The size leaves out the array's closing zero, so a '\0' inside a code is refused.
    for (int i = 0; i < kChallengeAlphabetSize; ++i) {
        if (kChallengeAlphabet[i] == c)
            return true;
    }
    return false;
}

std::string normalisedChallengeCode(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == ' ' || c == '-')
            continue;
        // toupper is undefined for negative values, which a plain char can hold for bytes outside
        // ASCII; hence the cast.
        out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    return out;
}

bool isChallengeCode(const std::string& code) {
    if (code.size() != static_cast<size_t>(kChallengeCodeLength))
        return false;
    for (char c : code) {
        if (!isChallengeCodeCharacter(c))
            return false;
    }
    return true;
}

int ChallengeBoard::pairs() const {
    return boardGridFor(boardSize).pairs();
}

DailyBoard ChallengeBoard::asDailyBoard() const {
    DailyBoard board;
    // The daily scoring never reads the day, so 0 does no harm here.
    board.day = 0;
    board.seed = seed;
    board.setId = setId;
    board.difficulty = difficulty;
    board.boardSize = boardSize;
    return board;
}

bool isChallengeMode(int setId, int difficulty, int boardSize) {
    return setId >= 0 && setId <= kMaxSetId && setId != kOwnPhotosSet && difficulty >= 1 &&
           difficulty <= 3 && boardSize >= 1 && boardSize <= 3;
}

bool isPossibleChallengePlay(const DailyPlay& play, const ChallengeBoard& board,
                             std::string& reason) {
    // The pair count comes from the board, not from the play: with 15 pairs, 20 moves pass only
    // with 5 bad matches.
    return isPossibleDailyPlay(play, board.pairs(), reason);
}

GameResult scoreChallengePlay(const DailyPlay& play, const ChallengeBoard& board,
                              const ModeScoreValues& values) {
    return scoreDailyPlay(play, board.asDailyBoard(), values);
}

bool offersChallenge(bool dailyGame, bool challengeGame, bool turnsGame, int setId) {
    return !dailyGame && !challengeGame && !turnsGame && setId != kOwnPhotosSet;
}

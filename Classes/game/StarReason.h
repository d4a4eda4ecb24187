#pragma once

#include <vector>

#include "game/GameResult.h"
#include "game/ScoreRules.h"

// Why a finished game has the stars it has, so the result can say it in one line: stars come
// from the misses per pair found (the mode's grades) plus one for time left on the clock.
struct StarReason {
    enum class Kind {
        AllStars,       // nothing more to earn
        TooManyMisses,  // the next grade wanted fewer misses
        TimeRanOut,     // the misses earned the best grade, the clock gave no star
        RelaxedClock,   // the same with the clock switched off
    };
    Kind kind = Kind::AllStars;
    int forStars = 0;       // TooManyMisses: the stars the game would have had with fewer misses
    int missesAllowed = 0;  // TooManyMisses: the most misses that grade allows for these pairs
};

StarReason starReasonFor(const GameResult& result, const std::vector<StarGrade>& grades);

// The line under the result's stars says why they are what they are: the misses the next grade
// allows for the game's pairs, or the clock's missing star.

#include <gtest/gtest.h>

#include <vector>

#include "game/StarReason.h"

namespace {

GameResult finished(int good, int bad, int timeBonus, bool relaxed = false) {
    GameResult r;
    r.goodMatches = good;
    r.badMatches = bad;
    r.timeBonus = timeBonus;
    r.relaxedClock = relaxed;
    return r;
}

}  // namespace

TEST(StarReason, NamesTheMissesOfTheNextGradeOrTheClocksStar) {
    // Two stars up to 50 misses per 100 pairs, one star up to 100; one more for time left.
    const std::vector<StarGrade> grades = {{50.f, 2}, {100.f, 1}};
    using K = StarReason::Kind;
    const struct {
        int good, bad, timeBonus;
        bool relaxed;
        K kind;
        int forStars, allowed;
    } cases[] = {
        {6, 0, 30, false, K::AllStars, 0, 0},
        {6, 3, 30, false, K::AllStars, 0, 0},  // exactly at the best grade
        {6, 4, 30, false, K::TooManyMisses, 3, 3},
        {6, 4, 0, false, K::TooManyMisses, 2, 3},    // no time star either: it names the misses
        {6, 7, 0, false, K::TooManyMisses, 1, 6},    // no grade: the first one
        {7, 5, 25, false, K::TooManyMisses, 3, 3},   // 3/7 rounds to 43 %, 4/7 to 57 %
        {10, 6, 25, false, K::TooManyMisses, 3, 5},  // 5 of 10 is exactly 50 %
        {6, 2, 0, false, K::TimeRanOut, 0, 0},
        {6, 2, 0, true, K::RelaxedClock, 0, 0},
        {6, 5, 0, true, K::TooManyMisses, 2, 3},
    };
    for (const auto& c : cases) {
        const StarReason reason =
            starReasonFor(finished(c.good, c.bad, c.timeBonus, c.relaxed), grades);
        const std::string what = std::to_string(c.good) + " pairs, " + std::to_string(c.bad) +
                                 " misses, time bonus " + std::to_string(c.timeBonus);
        EXPECT_EQ(reason.kind, c.kind) << what;
        if (c.kind == K::TooManyMisses) {
            EXPECT_EQ(reason.forStars, c.forStars) << what;
            EXPECT_EQ(reason.missesAllowed, c.allowed) << what;
        }
    }
}

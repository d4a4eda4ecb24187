/*
 * Compares the stars a game's misses earned with the best grade in the table, then either leaves
 * the clock to explain a lost star or searches for the miss count that the next grade allows.
 */
#include "game/StarReason.h"

#include <algorithm>

StarReason starReasonFor(const GameResult& result, const std::vector<StarGrade>& grades) {
    const int good = result.goodMatches;
    const int bad = result.badMatches;
    const int gradeStars = starsForGrades(grades, badMatchPercent(good, bad));
    const bool timeStar = result.timeBonus != 0;
    int bestGrade = 0;
    for (const StarGrade& grade : grades)
        bestGrade = std::max(bestGrade, grade.stars);

    StarReason reason;
    if (gradeStars >= bestGrade) {
        if (!timeStar)
            reason.kind =
                result.relaxedClock ? StarReason::Kind::RelaxedClock : StarReason::Kind::TimeRanOut;
        return reason;
    }
    // The nearest better grade, and the most misses that still reach it with these pairs.
    const StarGrade* next = nullptr;
    for (const StarGrade& grade : grades) {
        if (grade.stars > gradeStars && (!next || grade.stars < next->stars))
            next = &grade;
    }
    reason.kind = StarReason::Kind::TooManyMisses;
    reason.forStars = next->stars + (timeStar ? 1 : 0);
    // Counting down from the real misses makes the first count that reaches the grade also the
    // largest. The search ends at 0 even if the grade is still out of reach.
    int allowed = bad;
    while (allowed > 0 && starsForGrades(grades, badMatchPercent(good, allowed)) < next->stars)
        --allowed;
    reason.missesAllowed = allowed;
    return reason;
}

/*
 * Works out a finished game's rewards from its match counters, the clock and one mode's values.
 * The steps build on each other: the flags decide score and bonuses, the time bonus can add a
 * star, and the stars then set the trophies.
 */
#include "game/ScoreRules.h"

#include <cmath>

int badMatchPercent(int good, int bad) {
    // 3 bad to 8 good is 37.5 and rounds to 38.
    return good > 0 ? static_cast<int>(std::lround(100.0 * bad / good)) : (bad > 0 ? 1000000 : 0);
}

int starsForGrades(const std::vector<StarGrade>& grades, int percent) {
    // The first fitting grade wins, so the table must list its thresholds in ascending order. With
    // 20 for 3 stars and 50 for 2, a percentage of 35 earns 2.
    for (const StarGrade& grade : grades) {
        if (grade.maxPercent >= static_cast<float>(percent))
            return grade.stars;
    }
    return 0;
}

void applyScoreRules(GameResult& result, int clock, int trophiesOwned,
                     const ModeScoreValues& values) {
    namespace Row = WinScoreRow;
    const int good = result.goodMatches;
    const int bad = result.badMatches;

    result.timeLeft = clock > 0 ? clock : 0;
    int flags = 0;
    // A game with no matches at all gets none of these three flags, though it still gets
    // NoBadMatch below.
    if (good > bad)
        flags |= OutcomeFlag::MoreGoodThanBad;
    else if (good == bad && bad > 0)
        flags |= OutcomeFlag::EvenWithBad;
    else if (good < bad)
        flags |= OutcomeFlag::MoreBadThanGood;
    if (clock > 0)
        flags |= OutcomeFlag::TimeLeft;
    if (bad == 0)
        flags |= OutcomeFlag::NoBadMatch;
    result.outcomeFlags = flags;

    result.score = values.row(Row::PerGoodMatch) * good;
    if (flags & OutcomeFlag::MoreGoodThanBad)
        result.score += values.row(Row::GoodBeatsBad);
    if (flags & OutcomeFlag::EvenWithBad)
        result.score += values.row(Row::GoodEqualsBad);
    if (flags & OutcomeFlag::MoreBadThanGood)
        result.score += values.row(Row::BadBeatsGood);

    result.extraBonus = ((flags & OutcomeFlag::NoBadMatch) ? values.row(Row::NoBadMatch) : 0) +
                        values.row(Row::DoubleCombo) * result.doubleFlips +
                        values.row(Row::TripleCombo) * result.tripleFlips +
                        values.row(Row::QuadroCombo) * result.quadroFlips;
    result.timeBonus =
        (flags & OutcomeFlag::TimeLeft) ? values.row(Row::TimeBonusBase) + result.timeLeft : 0;

    // A game always ends with good matches, but a record without any reads as the worst grade
    // instead of dividing by zero.
    result.stars = starsForGrades(values.grades, badMatchPercent(good, bad));
    // Tests the bonus and not the flag, so a base value that cancels out the time left gives no
    // star. This must precede the switch, which reads the final stars.
    if (result.timeBonus != 0)
        result.stars += 1;

    switch (result.stars) {
        case 0:
            // Someone without trophies loses none, so the count cannot drop below 0 here.
            result.trophies = trophiesOwned > 0 ? -1 : 0;
            break;
        case 2:
            // The cast cuts the half off, so 5 becomes 2, while the energy payback below rounds
            // 2.5 up to 3.
            result.trophies = static_cast<int>(values.row(Row::ThreeStarTrophies) * 0.5);
            break;
        case 3:
            result.trophies = values.row(Row::ThreeStarTrophies);
            break;
        default:
            result.trophies = 0;
            break;
    }

    const int payback = values.row(Row::EnergyPayback);
    if (good > bad)
        result.energyReward = payback;
    else if (good == bad)
        result.energyReward = static_cast<int>(std::lround(payback / 2.0));
    else
        result.energyReward = 0;
}

#include "game/GameScoring.h"

#include <cmath>

#include "framework/ZunUtils.h"
#include "game/StarGrades.h"

int winScoreAt(const GameTable& winScore, int rowId, int modeColumn) {
    const engine::ValueVector row = ZunUtils::getValueVectorByValueColumn(winScore, 0, rowId);
    if (modeColumn < 0 || static_cast<std::size_t>(modeColumn) >= row.size())
        return 0;
    return row[static_cast<std::size_t>(modeColumn)].asInt();
}

void scoreFinishedGame(GameResult& result, int clock, int trophiesOwned, const GameTable& winScore,
                       const GameTable& stars) {
    const int good = result.goodMatches;
    const int bad = result.badMatches;
    const int column = result.modeColumn;
    auto row = [&](int id) { return winScoreAt(winScore, id, column); };

    result.timeLeft = clock > 0 ? clock : 0;
    int flags = 0;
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

    result.score = row(WinScoreRow::PerGoodMatch) * good;
    if (flags & OutcomeFlag::MoreGoodThanBad)
        result.score += row(WinScoreRow::GoodBeatsBad);
    if (flags & OutcomeFlag::EvenWithBad)
        result.score += row(WinScoreRow::GoodEqualsBad);
    if (flags & OutcomeFlag::MoreBadThanGood)
        result.score += row(WinScoreRow::BadBeatsGood);

    result.extraBonus = ((flags & OutcomeFlag::NoBadMatch) ? row(WinScoreRow::NoBadMatch) : 0) +
                        row(WinScoreRow::DoubleCombo) * result.doubleFlips +
                        row(WinScoreRow::TripleCombo) * result.tripleFlips +
                        row(WinScoreRow::QuadroCombo) * result.quadroFlips;
    result.timeBonus =
        (flags & OutcomeFlag::TimeLeft) ? row(WinScoreRow::TimeBonusBase) + result.timeLeft : 0;

    // Bad matches as a percentage of good ones; a game always ends with good matches, but a
    // record without any reads as the worst grade instead of dividing by zero.
    const int percent =
        good > 0 ? static_cast<int>(std::lround(100.0 * bad / good)) : (bad > 0 ? 1000000 : 0);
    result.stars = starsForPercent(stars, column, percent);
    if (result.timeBonus != 0)
        result.stars += 1;

    switch (result.stars) {
        case 0:
            result.trophies = trophiesOwned > 0 ? -1 : 0;
            break;
        case 2:
            result.trophies = static_cast<int>(row(WinScoreRow::ThreeStarTrophies) * 0.5);
            break;
        case 3:
            result.trophies = row(WinScoreRow::ThreeStarTrophies);
            break;
        default:
            result.trophies = 0;
            break;
    }

    const int payback = row(WinScoreRow::EnergyPayback);
    if (good > bad)
        result.energyReward = payback;
    else if (good == bad)
        result.energyReward = static_cast<int>(std::lround(payback / 2.0));
    else
        result.energyReward = 0;
}

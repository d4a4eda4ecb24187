/*
 * Turns the counters of a finished game into lasting records. The outcome is counted first, then
 * the result is scored, and the rewards from that scoring feed the progress values, the best total
 * of the set and mode, and the analytics event. The result is both input and output: the scoring,
 * the level and improvedScore are written back into it. Each call adds to the counters again, so a
 * game must be booked once.
 */
#include "game/GameBooking.h"

#include <string>

#include <rapidjson/document.h>

#include "content/GameData.h"
#include "economy/UserProgressManager.h"
#include "engine/platform/UserDefault.h"
#include "framework/ZUNInterface.h"
#include "framework/ZUNLocalData.h"
#include "framework/ZunUtils.h"
#include "game/GameScoring.h"

namespace {
// Progress values the end of a game counts, and the tasks that stop the achievement counters.
namespace Progress {
constexpr int Wins = 16;
constexpr int Losses = 17;
constexpr int Draws = 18;
constexpr int GamesPlayed = 19;
constexpr int Trophies = 20;
constexpr int Coins = 21;
constexpr int Energy = 22;
}  // namespace Progress

struct AchievementCounter {
    int value;
    int task;
};
constexpr AchievementCounter kGamesCounter = {41, 43};
constexpr AchievementCounter kLossesCounter = {44, 46};
constexpr AchievementCounter kDrawsCounter = {47, 49};
constexpr AchievementCounter kWinsCounter = {50, 52};
constexpr AchievementCounter kMovesCounter = {65, 67};  // counts twice the moves
constexpr AchievementCounter kTrophiesCounter = {68, 70};

void logFinishedGame(const GameResult& result, int total, int timePlayed) {
    rapidjson::Document event(rapidjson::kObjectType);
    auto& alloc = event.GetAllocator();
    // Difficulty 2 on board size 3 gives "23".
    const std::string mode = ZunUtils::string_format("%d%d", result.difficulty, result.boardSize);
    event.AddMember("ParameterNameLevel", rapidjson::Value(mode.c_str(), alloc), alloc);
    // StringRef keeps a pointer to the name without copying it, so names must outlive the event;
    // string literals do.
    auto add = [&](const char* name, int value) {
        event.AddMember(rapidjson::StringRef(name), rapidjson::Value(value), alloc);
    };
    add("difficultyN1", result.difficulty);
    add("difficultyN2", result.boardSize);
    add("level", result.level);
    add("bad_match", result.badMatches);
    add("good_match", result.goodMatches);
    add("double_flip", result.doubleFlips);
    add("triple_flip", result.tripleFlips);
    add("quadro_flip", result.quadroFlips);
    add("improvedScore", result.improvedScore ? 1 : 0);
    add("score", result.score);
    add("extra_bonus", result.extraBonus);
    add("time_bonus", result.timeBonus);
    add("time_limit", result.timeLimit);
    add("total_score", total);
    add("trophy", result.trophies);
    add("reamining_time", result.timeLeft);
    add("total_time", timePlayed);
    const std::string text = ZUNLocalData::serialize(event);
    ZUNInterface::logEvent("NameAchievedLevel", text.c_str(), static_cast<float>(total));
}
}  // namespace

void bookFinishedGame(GameResult& result, int clock, int setId, int timePlayed) {
    UserProgressManager* progress = UserProgressManager::getInstance();
    const int good = result.goodMatches;
    const int bad = result.badMatches;
    // A game without any match, 0 to 0, counts as none of the three outcomes here.
    if (good > bad)
        progress->addToProgressValue(Progress::Wins, 1);
    else if (good == bad && bad > 0)
        progress->addToProgressValue(Progress::Draws, 1);
    else if (good < bad)
        progress->addToProgressValue(Progress::Losses, 1);

    // Scored with the trophies owned before this game, so this must stay ahead of the line that
    // adds the new ones. It must also come before the code below that reads the trophies, the
    // energy reward and the total.
    scoreFinishedGame(result, clock, progress->getProgressValue(Progress::Trophies),
                      GameData::kqWinScore, GameData::kqStars);

    // A counter stops growing once its task is completed; the plain progress values are counted
    // regardless.
    auto countWhileOpen = [progress](const AchievementCounter& counter, int amount) {
        if (!progress->isTaskCompleted(counter.task))
            progress->addToProgressValue(counter.value, amount);
    };
    countWhileOpen(kGamesCounter, 1);
    if (good < bad)
        countWhileOpen(kLossesCounter, 1);
    if (good == bad)
        countWhileOpen(kDrawsCounter, 1);
    if (good > bad)
        countWhileOpen(kWinsCounter, 1);
    countWhileOpen(kMovesCounter, 2 * result.moves);
    if (result.trophies > 0)
        countWhileOpen(kTrophiesCounter, result.trophies);

    // The event reports this as its level, so it is set before logging.
    result.level = setId;
    const int total = totalOf(result);
    progress->addToProgressValue(Progress::GamesPlayed, 1);
    progress->addToProgressValue(Progress::Trophies, result.trophies);
    progress->addToProgressValue(Progress::Energy, result.energyReward);
    progress->addToProgressValue(Progress::Coins, total);
    progress->save();

    engine::UserDefault* store = engine::UserDefault::getInstance();
    // The parts are joined without a separator: set 12, difficulty 2 and size 3 give "1223".
    // Changing the format would lose touch with the best totals already stored.
    const std::string bestKey =
        ZunUtils::string_format("%d%d%d", setId, result.difficulty, result.boardSize);
    const int best = store->getIntegerForKey(bestKey, 0);
    // An equal total is no improvement. A best of 0 means none is stored yet: a first total of 500
    // is saved without setting improvedScore, and a later 600 sets it.
    if (best < total) {
        store->setIntegerForKey(bestKey, total);
        store->flush();
        if (best != 0)
            result.improvedScore = true;
    }
    // Logged last, because the event carries improvedScore, which is settled just above.
    logFinishedGame(result, total, timePlayed);
}

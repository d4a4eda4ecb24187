/*
 * Decides whether a daily game is scored or practice, keeps the streak of days, and holds one
 * scored result in the key-value store until the backend has settled it. The rules on a
 * DailyTryRecord change the record handed in and store nothing; claimStoredScoredTry wraps one of
 * them in a load and a save. A result is saved as pending, sent, its answer turned into an
 * outcome, and that outcome decides whether the pending entry is cleared. Days are UTC day
 * numbers, and -1 stands for none.
 */
#include "game/DailyTries.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "content/GameData.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "framework/NotificationNames.h"
#include "framework/ResultCodes.h"
#include "framework/ZUNApiService.h"
#include "framework/ZUNBackendRequest.h"
#include "framework/ZUNUserData.h"
#include "framework/ZunUtils.h"
#include "game/DailyRules.h"

namespace {
constexpr const char* kScoredDayKey = "daily_scored_day";
constexpr const char* kStreakDayKey = "daily_streak_day";
constexpr const char* kStreakKey = "daily_streak";
constexpr const char* kPendingKey = "daily_pending";
constexpr int kAnswerRefused = ResultCode::HttpStatus;
}  // namespace

DailyTryRecord loadDailyTryRecord() {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    DailyTryRecord record;
    // The default -1 lies before day 0, so on a new installation the first claim succeeds.
    record.lastScoredDay = store->getIntegerForKey(kScoredDayKey, -1);
    record.streakDay = store->getIntegerForKey(kStreakDayKey, -1);
    record.streak = store->getIntegerForKey(kStreakKey, 0);
    return record;
}

void saveDailyTryRecord(const DailyTryRecord& record) {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->setIntegerForKey(kScoredDayKey, static_cast<int>(record.lastScoredDay));
    store->setIntegerForKey(kStreakDayKey, static_cast<int>(record.streakDay));
    store->setIntegerForKey(kStreakKey, record.streak);
    store->flush();
}

bool claimScoredTry(DailyTryRecord& record, int64_t day) {
    // With 20000 as the last scored day, days 20000 and 19999 are practice and 20001 is scored.
    if (day <= record.lastScoredDay)
        return false;
    record.lastScoredDay = day;
    return true;
}

bool claimStoredScoredTry(int64_t day, int64_t backendToday) {
    DailyTryRecord record = loadDailyTryRecord();
    // The last scored day goes back to the day before the backend's, so that today can still be
    // claimed: with 20005 stored and 20000 from the backend it becomes 19999, and a claim of 20000
    // succeeds.
    if (backendToday >= 0 && record.lastScoredDay > backendToday) {
        record.lastScoredDay = backendToday - 1;
        // A streak whose own day is not ahead of the backend is kept.
        if (record.streakDay > backendToday) {
            record.streakDay = -1;
            record.streak = 0;
        }
    }
    const bool scored = claimScoredTry(record, day);
    // Saved for a practice try too, so that the correction above is not lost.
    saveDailyTryRecord(record);
    return scored;
}

void countStreakDay(DailyTryRecord& record, int64_t day) {
    if (day == record.streakDay)
        return;
    // A streak of 4 on day 20000 becomes 5 on day 20001 and 1 on day 20003. A game on the same day
    // has already returned above, so it can't count twice.
    record.streak = day == record.streakDay + 1 && record.streak > 0 ? record.streak + 1 : 1;
    record.streakDay = day;
}

int streakOn(const DailyTryRecord& record, int64_t today) {
    // The streak still stands the day after its last game, because today's game may yet extend it.
    return today - record.streakDay <= 1 ? record.streak : 0;
}

int64_t dailyToday() {
    const int64_t now = GameData::runningTime >= 0 ? GameData::runningTime
                                                   : static_cast<int64_t>(std::time(nullptr));
    return utcDayOf(now);
}

bool readDailyBoard(const std::string& answer, DailyBoard& out) {
    rapidjson::Document doc;
    if (ZUNApiService::getInstance()->checkResponseData(answer, doc) != 0 ||
        !doc.HasMember("data") || !doc["data"].IsObject())
        return false;
    const rapidjson::Value& data = doc["data"];
    // The members are checked before they are read, because rapidjson's getters assert on a wrong
    // type. The seed and set need the narrower checks below for the same reason.
    for (const char* key : {"day", "seed", "set", "difficulty", "boardSize"}) {
        if (!data.HasMember(key) || !data[key].IsInt64())
            return false;
    }
    if (!data["seed"].IsUint() || !data["set"].IsInt() || data["set"].GetInt() < 0)
        return false;
    DailyBoard board;
    board.day = data["day"].GetInt64();
    board.seed = data["seed"].GetUint();
    board.setId = data["set"].GetInt();
    board.difficulty = static_cast<int>(data["difficulty"].GetInt64());
    board.boardSize = static_cast<int>(data["boardSize"].GetInt64());
    if (board.difficulty < 1 || board.difficulty > 3 || board.boardSize != 3)
        return false;
    const std::string sheet = "sheets/set" + std::to_string(board.setId) + ".plist";
    if (!engine::FileUtils::getInstance()->isFileExist(sheet))
        return false;
    // Written after the last check, so the caller's board is unchanged when the answer is turned
    // down.
    out = board;
    return true;
}

void savePendingDailySubmission(const DailySubmission& submission) {
    const DailyPlay& p = submission.play;
    engine::UserDefault* store = engine::UserDefault::getInstance();
    // One entry holds one result, so a newer one replaces it. The order of the seven numbers must
    // match loadPendingDailySubmission.
    store->setStringForKey(
        kPendingKey, ZunUtils::string_format(
                         "%lld;%d;%d;%d;%d;%d;%d", static_cast<long long>(submission.day), p.moves,
                         p.badMatches, p.timePlayed, p.doubleFlips, p.tripleFlips, p.quadroFlips));
    store->flush();
}

bool loadPendingDailySubmission(DailySubmission& out) {
    const std::string text = engine::UserDefault::getInstance()->getStringForKey(kPendingKey, "");
    long long day = -1;
    DailyPlay p;
    // A text that doesn't yield all seven numbers counts as no waiting result, and `out` stays as
    // it was.
    if (text.empty() ||
        std::sscanf(text.c_str(), "%lld;%d;%d;%d;%d;%d;%d", &day, &p.moves, &p.badMatches,
                    &p.timePlayed, &p.doubleFlips, &p.tripleFlips, &p.quadroFlips) != 7)
        return false;
    out.day = day;
    out.play = p;
    return true;
}

// Leaves the pending entry in place; it goes when the outcome of the answer is settled.
void sendDailySubmission(int uid, const DailySubmission& submission) {
    const DailyPlay& p = submission.play;
    sendBackendRequest(
        NotificationName::DailySubmit, "daily/submit",
        {std::to_string(uid), std::to_string(submission.day), std::to_string(p.moves),
         std::to_string(p.badMatches), std::to_string(p.timePlayed), std::to_string(p.doubleFlips),
         std::to_string(p.tripleFlips), std::to_string(p.quadroFlips)},
        {}, ZUNUserData::getInstance()->playerSecret());
}

void clearPendingDailySubmission() {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->setStringForKey(kPendingKey, "");
    store->flush();
}

DailySubmitOutcome dailySubmitOutcome(int answerCode, const std::string& body, bool verified) {
    if (answerCode == 0 && verified)
        return DailySubmitOutcome::Taken;
    // A success that doesn't verify also ends here, so the result is kept and sent again.
    if (answerCode != kAnswerRefused || !verified)
        return DailySubmitOutcome::Retry;
    rapidjson::Document doc;
    const int error = ZUNApiService::getInstance()->checkResponseData(body, doc);
    // The backend's error is the HTTP status with a minus sign.
    const bool clientError = error <= -400 && error > -500 && error != -429;
    // An error of -404 refuses the result for good, while -429 and -503 keep it waiting.
    return clientError ? DailySubmitOutcome::Refused : DailySubmitOutcome::Retry;
}

void settlePendingDailySubmission(DailySubmitOutcome outcome) {
    if (outcome != DailySubmitOutcome::Retry)
        clearPendingDailySubmission();
}

// The wait doubles from the second failure on: 5 for one, 10 for two, 160 for six; seven reach
// 320, which is cut to 300. The loop stops once 300 is reached, so a large count can't overflow.
int dailyRetryWait(int failures) {
    int wait = 5;
    for (int i = 1; i < failures && wait < 300; ++i)
        wait *= 2;
    return std::min(wait, 300);
}

bool dailySubmissionOpen(int64_t day, int64_t now) {
    // The limit itself is already too late: day 20000 ends at 1728086400, so 1728089999 is open
    // and 1728090000 is not.
    return now < (day + 1) * 86400 + 3600;
}

/*
 * Serves the board of the day, takes one scored result per player for it and shows the day's
 * ranking. The board is computed from the UTC day number alone, so it is not read from storage and
 * a submitted result is judged on the board of the day it names. A submission passes the date
 * check, the plausibility check and scoring before storage sees it; its place is then read back
 * for the answer. Each call reads the clock once and works from that single value.
 */
#include "server/core/DailyApi.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <limits>

#include "game/DailyRules.h"
#include "server/core/RequestTarget.h"
#include "server/core/ScoreTables.h"

namespace server {

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Takes the buffer's own size, so the text is copied without searching for its end.
std::string textOf(const rapidjson::StringBuffer& buffer) {
    return std::string(buffer.GetString(), buffer.GetSize());
}

void writeString(Writer& writer, const std::string& text) {
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

}  // namespace

// Fetching the board is the one call that ignores its parameters, since it is the same for
// everybody.
ApiResponse DailyApi::handle(Endpoint endpoint, const std::vector<std::string>& params,
                             const std::string& prefix) {
    switch (endpoint) {
        case Endpoint::DailyGet:
            return get(prefix);
        case Endpoint::DailySubmit:
            return submit(params, prefix);
        case Endpoint::DailyLeaderboard:
            return leaderboard(params, prefix);
        default:
            return _api.failure(kErrorNotFound, "unknown path", prefix);
    }
}

ApiResponse DailyApi::get(const std::string& prefix) {
    // One reading serves both "day" and "time". With two, a request at midnight could pair the old
    // day's board with a time in the new day.
    const int64_t now = _now();
    const DailyBoard board = dailyBoardForDay(utcDayOf(now));
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    writer.Key("day");
    writer.Int64(board.day);
    writer.Key("date");
    writeString(writer, utcDateText(board.day));
    writer.Key("seed");
    writer.Uint(board.seed);
    writer.Key("set");
    writer.Int(board.setId);
    writer.Key("difficulty");
    writer.Int(board.difficulty);
    writer.Key("boardSize");
    writer.Int(board.boardSize);
    writer.Key("time");
    writer.Int64(now);
    writer.EndObject();
    return _api.success(textOf(buffer), prefix);
}

ApiResponse DailyApi::submit(const std::vector<std::string>& params, const std::string& prefix) {
    // uid, day, moves, bad matches, seconds played, double, triple and quadruple combos.
    std::vector<int> n;
    // The size is tested before n[0] is read, and the six counters below rely on it too.
    if (!parseDecimalInts(params, 0, n) || n.size() != 8 || n[0] <= 0)
        return _api.failure(kErrorBadRequest, "bad parameters", prefix);
    const int uid = n[0];
    const int64_t day = n[1];
    const int64_t now = _now();
    const int64_t today = utcDayOf(now);
    // The subtraction gives the seconds since midnight UTC. With a grace of 3600, yesterday's
    // board is accepted at 00:59:59 (3599) and refused at 01:00:00 (3600). Days before yesterday
    // never qualify.
    const bool inGrace = day == today - 1 && now - today * 86400 < kDailyGraceSeconds;
    if (day != today && !inGrace)
        return _api.failure(kErrorBadRequest, "not the day's board", prefix);

    // Per-player check: once requests carry the player's own signature, it is verified here
    // and the result is refused unless that player is `uid`.

    const DailyBoard board = dailyBoardForDay(day);
    // The board above is that of the submitted day, not of today, so a game sent within the grace
    // time is still judged on the board it was played on.
    DailyPlay play;
    play.moves = n[2];
    play.badMatches = n[3];
    play.timePlayed = n[4];
    play.doubleFlips = n[5];
    play.tripleFlips = n[6];
    play.quadroFlips = n[7];
    std::string reason;
    if (!isPossibleDailyPlay(play, board.pairs(), reason))
        return _api.failure(kErrorBadRequest, "impossible result: " + reason, prefix);

    // Points come from the server's built-in values for the board's mode; the request carries
    // counters only.
    const GameResult result =
        scoreDailyPlay(play, board, builtInModeScoreValues(board.modeColumn()));
    // Summed in 64 bits; with the counters bounded above the total stays far below the range
    // of the stored column.
    const int64_t total = static_cast<int64_t>(result.score) + result.extraBonus + result.timeBonus;
    if (total < 0 || total > std::numeric_limits<int>::max())
        return _api.failure(kErrorBadRequest, "impossible result: score out of range", prefix);
    DailyScore score;
    score.uid = uid;
    score.total = static_cast<int>(total);
    score.stars = result.stars;
    score.moves = play.moves;
    score.timePlayed = play.timePlayed;

    // A player has one scored game a day. The same result again is a retry whose answer was
    // lost, and gets the first answer; any other result is refused.
    bool kept = false;
    // `kept` reports whether this result was stored. An Ok status with `kept` false means the
    // player already had one for the day, which is sorted out below.
    StorageStatus status = _api._storage.submitDailyScore(day, score, kept);
    if (status == StorageStatus::NotFound)
        return _api.failure(kErrorNotFound, "unknown user", prefix);
    DailyScore best;
    int64_t place = 0;
    int64_t players = 0;
    // Needed whether or not the result was kept: it supplies the place for the answer and the
    // stored result a retry is compared with. A player not found at this point counts as a storage
    // failure.
    if (status == StorageStatus::Ok)
        status = _api._storage.dailyPlace(day, uid, best, place, players);
    if (status != StorageStatus::Ok) {
        _api._log.error("daily/submit: storage failure");
        return _api.failure(kErrorStorage, "storage failure", prefix);
    }
    if (!kept) {
        // Only the four stored values are compared. If the stored game had 30 moves, a repeat with
        // 30 moves and equal total, stars and time is a retry; 31 moves make it a different game,
        // which is refused.
        const bool sameResult = best.total == score.total && best.stars == score.stars &&
                                best.moves == score.moves && best.timePlayed == score.timePlayed;
        if (!sameResult)
            return _api.failure(kErrorAlreadySubmitted, "already submitted today", prefix);
        // From here a retry looks like the first submission, so the client gets "kept" 1 both
        // times.
        kept = true;
    }

    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    writer.Key("day");
    writer.Int64(day);
    writer.Key("total");
    writer.Int(score.total);
    writer.Key("stars");
    writer.Int(score.stars);
    writer.Key("kept");
    writer.Int(kept ? 1 : 0);
    writer.Key("best");
    writer.Int(best.total);
    writer.Key("place");
    writer.Int64(place);
    writer.Key("players");
    writer.Int64(players);
    writer.EndObject();
    return _api.success(textOf(buffer), prefix);
}

ApiResponse DailyApi::leaderboard(const std::vector<std::string>& params,
                                  const std::string& prefix) {
    // uid, day.
    std::vector<int> n;
    if (!parseDecimalInts(params, 0, n) || n.size() != 2 || n[0] <= 0)
        return _api.failure(kErrorBadRequest, "bad parameters", prefix);
    const int uid = n[0];
    const int64_t day = n[1];
    // Future days are refused; past days may be asked for without the grace limit that submitting
    // has.
    if (day > utcDayOf(_now()))
        return _api.failure(kErrorBadRequest, "not the day's board", prefix);

    std::vector<DailyScore> top;
    DailyScore own;
    int64_t place = 0;
    int64_t players = 0;
    StorageStatus status = _api._storage.dailyTop(day, kDailyTopEntries, top);
    // Starts as Failed and is replaced only once the top list was read. NotFound is no error here:
    // the player simply has no result that day.
    StorageStatus ownStatus = StorageStatus::Failed;
    if (status == StorageStatus::Ok)
        ownStatus = _api._storage.dailyPlace(day, uid, own, place, players);
    if (status != StorageStatus::Ok || ownStatus == StorageStatus::Failed) {
        _api._log.error("daily/leaderboard/get: storage failure");
        return _api.failure(kErrorStorage, "storage failure", prefix);
    }

    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    // "v": place, total, stars, moves, seconds played.
    auto entry = [&](const DailyScore& s, int64_t at) {
        // Shared by the list and the player's own row, so both have the same shape. It writes a
        // bare object, so the caller must be inside an array or have just written a key.
        writer.StartObject();
        writer.Key("n");
        writeString(writer, s.name.empty() ? _api.anonymousName(s.uid) : s.name);
        writer.Key("v");
        writer.StartArray();
        writer.Int64(at);
        writer.Int(s.total);
        writer.Int(s.stars);
        writer.Int(s.moves);
        writer.Int(s.timePlayed);
        writer.EndArray();
        writer.EndObject();
    };
    writer.StartObject();
    writer.Key("day");
    writer.Int64(day);
    writer.Key("date");
    writeString(writer, utcDateText(day));
    writer.Key("players");
    writer.Int64(players);
    writer.Key("list");
    writer.StartArray();
    // The place is the row's position as returned by the storage, counted from 1.
    for (size_t i = 0; i < top.size(); ++i)
        entry(top[i], static_cast<int64_t>(i) + 1);
    writer.EndArray();
    writer.Key("place");
    // 0 stands for no result that day, as real places in the list start at 1.
    writer.Int64(ownStatus == StorageStatus::Ok ? place : 0);
    // Written even when the player is already in the list above; left out entirely when there is
    // no result.
    if (ownStatus == StorageStatus::Ok) {
        writer.Key("own");
        entry(own, place);
    }
    writer.EndObject();
    return _api.success(textOf(buffer), prefix);
}

}  // namespace server

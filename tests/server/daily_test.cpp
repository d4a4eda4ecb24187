// The daily board's calls: today's board, submitted results scored by the backend itself (and
// refused when no game can produce them), each player's best of the day and the day's ranking.

#include <atomic>
#include <fstream>
#include <sstream>

#include "ServerFixture.h"
#include "content/CSVReader.h"
#include "game/DailyRules.h"
#include "game/GameScoring.h"
#include "server/core/ScoreTables.h"

namespace servertest {
namespace {

// 2026-12-24 12:00 UTC: day 20811, a plain (difficulty 1) day.
constexpr int64_t kNoon = 20811LL * 86400 + 12 * 3600;

// Drives the daily calls against a clock the test sets. The backend, today() and serverClock()
// read the same _now, so assigning to it moves them together; players, submissions and rankings
// then go through the small helpers below.
class DailyTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // The lambda reads _now at each call instead of copying it, so a later assignment takes
        // effect without setting the clock again.
        _api->setClock([this] { return _now.load(); });
        // Cases here send more submissions a minute than a player may; the limits have a test
        // of their own.
        _api->setDailySubmitLimits(1000, 1000);
    }

    // Changes as soon as _now does. A test that crosses midnight and still means the old day must
    // keep that day in a variable.
    int64_t today() const { return utcDayOf(_now.load()); }
    int64_t serverClock() const override { return _now.load(); }

    // A user known to the backend.
    int player(const std::string& name = "") {
        int uid = createUser();
        EXPECT_GT(uid, 0);
        if (!name.empty()) {
            // The name reaches the backend inside an uploaded record. A new user is at version 1,
            // hence the 1 here. Without a name nothing is uploaded, and the ranking has to find
            // another name to show.
            EXPECT_EQ(upload(uid, 1, recordJson(0, 1, name)).error, 0);
        }
        return uid;
    }

    // moves, bad matches, seconds, double, triple, quadruple combos.
    Reply submit(int uid, int64_t day, std::vector<int> counters) {
        // The order is the wire order: user, day, then the counters as given. Nothing is checked
        // here, so that tests can send negative and impossible values.
        std::vector<std::string> params = {std::to_string(uid), std::to_string(day)};
        for (int c : counters)
            params.push_back(std::to_string(c));
        return call("daily/submit", params);
    }

    Reply ranking(int uid, int64_t day) {
        return call("daily/leaderboard/get", {std::to_string(uid), std::to_string(day)});
    }

    // Atomic because the backend may read the clock on another thread than the one the test writes
    // it from.
    std::atomic<int64_t> _now{kNoon};
};

// Returns the table's text from the source tree, or an empty string if the file cannot be opened;
// the ASSERT on winScore catches that for the score table.
std::string sourceTable(const std::string& name) {
    std::ifstream in(std::string(PAWPAIRS_SOURCE_DIR) + "assets/tables/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The backend scores with the same values the game reads from the same tables, in every mode.
TEST(DailyScoreTables, TheBackendReadsTheTablesAsTheGameDoes) {
    GameTable winScore, stars;
    CSVReader<GameTable> csv;
    // ReadFile is handed the table's text here, not a path.
    csv.ReadFile(sourceTable("kqwinscore.csv").c_str(), winScore, true, 6);
    csv.ReadFile(sourceTable("kqstars.csv").c_str(), stars, true, 0);
    ASSERT_FALSE(winScore.empty());
    for (int column = 1; column <= 9; ++column) {
        const ModeScoreValues game = modeScoreValues(winScore, stars, column);
        const ModeScoreValues backend = server::builtInModeScoreValues(column);
        for (int id = 1; id < ModeScoreValues::kRows; ++id)
            EXPECT_EQ(backend.row(id), game.row(id)) << "column " << column << " row " << id;
        // Guards against agreement by accident: two readers that both found nothing would give
        // equal zeros above.
        EXPECT_GT(backend.row(WinScoreRow::TimeLimit), 0) << column;
        // The sizes are asserted first, because the loop indexes both lists by the game's size.
        ASSERT_EQ(backend.grades.size(), game.grades.size()) << column;
        for (size_t i = 0; i < game.grades.size(); ++i) {
            EXPECT_EQ(backend.grades[i].maxPercent, game.grades[i].maxPercent) << column;
            EXPECT_EQ(backend.grades[i].stars, game.grades[i].stars) << column;
        }
    }
}

TEST_F(DailyTest, TodaysBoardIsSignedAndFollowsTheUtcDay) {
    Reply reply = call("daily/get", {});
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.error, 0);
    EXPECT_TRUE(reply.hashVerifies());
    // The expected board comes from the shared daily rules, so seed, set and difficulty are
    // compared with what the rules give for that day and not with copied numbers.
    const DailyBoard board = dailyBoardForDay(20811);
    const auto& data = reply.data();
    EXPECT_EQ(data["day"].GetInt64(), 20811);
    EXPECT_STREQ(data["date"].GetString(), "2026-12-24");
    EXPECT_EQ(data["seed"].GetUint(), board.seed);
    EXPECT_EQ(data["set"].GetInt(), board.setId);
    EXPECT_EQ(data["difficulty"].GetInt(), board.difficulty);
    EXPECT_EQ(data["boardSize"].GetInt(), 3);
    EXPECT_EQ(data["time"].GetInt64(), kNoon);

    // One second before midnight it is still the same day; at midnight the next one.
    _now = 20812LL * 86400 - 1;
    EXPECT_EQ(call("daily/get", {}).data()["day"].GetInt64(), 20811);
    _now = 20812LL * 86400;
    Reply next = call("daily/get", {});
    EXPECT_EQ(next.data()["day"].GetInt64(), 20812);
    EXPECT_NE(next.data()["seed"].GetUint(), board.seed);
}

// The combo counts follow from runs that start over after a quadruple: 15 matches split into 4 + 4
// + 4 + 3, so each of the four parts has a double and a triple and three of them a quadruple.
TEST_F(DailyTest, ScoreIsRecomputedWithTheGamesRules) {
    const int me = player();
    // A perfect plain 5 x 6 game in 40 s: 15 matches in a row count 4 doubles, 4 triples and
    // 3 quadruples. Score 15 x 5 + 45, extra 150 + 4 x 5 + 4 x 10 + 3 x 20, time 20 + (100 - 40).
    Reply reply = submit(me, today(), {15, 0, 40, 4, 4, 3});
    ASSERT_EQ(reply.error, 0) << reply.body;
    EXPECT_TRUE(reply.hashVerifies());
    // The three sums are score, extra and time: 75 + 45, 150 + 20 + 40 + 60 and 20 + 60, together
    // 470.
    EXPECT_EQ(reply.data()["total"].GetInt(), 120 + 270 + 80);
    EXPECT_EQ(reply.data()["stars"].GetInt(), 3);
    EXPECT_EQ(reply.data()["kept"].GetInt(), 1);
    EXPECT_EQ(reply.data()["place"].GetInt64(), 1);
    EXPECT_EQ(reply.data()["players"].GetInt64(), 1);
}

TEST_F(DailyTest, ImpossibleResultsAreRefusedAndNotRanked) {
    const int me = player();
    // Most entries spoil one value of the valid result {15, 0, 40, 4, 4, 3}. The board has 15
    // pairs, so moves less bad matches must be 15: {20, 2} leaves 18 and is refused.
    struct Case {
        const char* name;
        int64_t dayOffset;
        std::vector<int> counters;
        int status;
    };
    // Two entries need counting. Eight doubles take 16 matches and there are 15. With {21, 6} six
    // misses leave at most 7 runs, and without a triple a run is at most 2 long, so 7 doubles
    // cover 14 matches and the fifteenth has no place. In the overflow entry each count fits 32
    // bits, but 5 x 1073741824 does not.
    const Case cases[] = {
        {"fewer moves than pairs", 0, {14, 0, 40, 0, 0, 0}, 400},
        {"negative time", 0, {15, 0, -1, 4, 4, 3}, 400},
        {"faster than the cards turn", 0, {15, 0, 1, 4, 4, 3}, 400},
        {"negative bad matches", 0, {15, -1, 40, 0, 0, 0}, 400},
        {"moves without their pairs", 0, {20, 2, 40, 0, 0, 0}, 400},
        {"more triples than doubles", 0, {15, 0, 40, 1, 2, 0}, 400},
        {"more doubles than pairs allow", 0, {15, 0, 40, 8, 0, 0}, 400},
        {"combos whose coins overflow", 0, {15, 0, 40, 1073741824, 1073741824, 536870912}, 400},
        {"more doubles than the misses allow", 0, {21, 6, 60, 7, 0, 0}, 400},
        {"longer than a board stays open", 0, {15, 0, kMaxDailySeconds + 1, 4, 4, 3}, 400},
        {"tomorrow's board", 1, {15, 0, 40, 4, 4, 3}, 400},
        {"yesterday's board at noon", -1, {15, 0, 40, 4, 4, 3}, 400},
    };
    for (const Case& c : cases) {
        Reply reply = submit(me, today() + c.dayOffset, c.counters);
        EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.body;
        EXPECT_LT(reply.error, 0) << c.name;
        // Refusals are signed as well, so the game can verify them like any other answer.
        EXPECT_TRUE(reply.hashVerifies()) << c.name;
    }
    // The result itself is a valid one, so the 404 is about the unknown player alone.
    EXPECT_EQ(submit(987654, today(), {15, 0, 40, 4, 4, 3}).status, 404);
    Reply board = ranking(me, today());
    ASSERT_EQ(board.error, 0) << board.body;
    EXPECT_EQ(board.data()["players"].GetInt64(), 0);
    // Place 0 stands for no place: nothing from the refused submissions was stored, and the answer
    // has no "own" either.
    EXPECT_EQ(board.data()["place"].GetInt64(), 0);
    EXPECT_FALSE(board.data().HasMember("own"));
}

TEST_F(DailyTest, AGameStartedBeforeMidnightCountsForItsDayWithinTheGrace) {
    const int me = player();
    const int64_t day = 20811;
    _now = (day + 1) * 86400 + 59 * 60;
    EXPECT_EQ(submit(me, day, {15, 0, 40, 4, 4, 3}).error, 0);
    _now = (day + 1) * 86400 + 61 * 60;
    // The grace ends between 59 and 61 minutes after midnight. This result differs from the stored
    // one, yet the answer is 400 and not the 409 of a second result, so the closed day decides.
    EXPECT_EQ(submit(me, day, {15, 0, 30, 4, 4, 3}).status, 400);
}

TEST_F(DailyTest, OneScoredResultPerPlayerAndDayAndThePlayersPlace) {
    const int ann = player("Ann");
    const int ben = player("Ben");
    const int me = player();
    ASSERT_EQ(submit(ann, today(), {20, 5, 60, 3, 3, 3}).error, 0);
    ASSERT_EQ(submit(ben, today(), {15, 0, 30, 4, 4, 3}).error, 0);
    Reply first = submit(me, today(), {18, 3, 50, 4, 4, 3});
    ASSERT_EQ(first.error, 0);
    const int myBest = first.data()["total"].GetInt();

    // The very same submission again (its answer was lost) is answered as the first was.
    Reply again = submit(me, today(), {18, 3, 50, 4, 4, 3});
    ASSERT_EQ(again.error, 0) << again.body;
    // Compared from "data" onwards; whatever stands before it in the answer may differ between the
    // two calls.
    EXPECT_EQ(again.body.substr(again.body.find("\"data\"")),
              first.body.substr(first.body.find("\"data\"")));
    EXPECT_EQ(again.data()["kept"].GetInt(), 1);
    EXPECT_EQ(again.data()["place"].GetInt64(), 2);

    // Any other result that day is refused, a better one as well as a worse one.
    for (std::vector<int> other :
         {std::vector<int>{25, 10, 90, 1, 1, 1}, std::vector<int>{15, 0, 20, 4, 4, 3}}) {
        // Both results are possible games, as 25 - 10 and 15 - 0 each give the 15 pairs. The
        // refusal is therefore 409 for a second result and not 400.
        Reply refused = submit(me, today(), other);
        EXPECT_EQ(refused.status, 409) << refused.body;
        EXPECT_EQ(refused.error, server::kErrorAlreadySubmitted);
        EXPECT_TRUE(refused.hashVerifies());
    }

    Reply board = ranking(me, today());
    ASSERT_EQ(board.error, 0) << board.body;
    EXPECT_TRUE(board.hashVerifies());
    const auto& list = board.data()["list"];
    ASSERT_EQ(list.Size(), 3u);
    EXPECT_STREQ(list[0]["n"].GetString(), "Ben");
    EXPECT_STREQ(list[2]["n"].GetString(), "Ann");
    // An unnamed player shows under its anonymous name, never its id.
    EXPECT_EQ(std::string(list[1]["n"].GetString()).rfind("Player ", 0), 0u);
    EXPECT_EQ(std::string(list[1]["n"].GetString()).find(std::to_string(me)), std::string::npos);
    for (rapidjson::SizeType i = 0; i < list.Size(); ++i)
        EXPECT_EQ(list[i]["v"][0].GetInt64(), static_cast<int64_t>(i) + 1);
    EXPECT_EQ(board.data()["place"].GetInt64(), 2);
    // Still the first total, so the refused results left the stored one as it was.
    EXPECT_EQ(board.data()["own"]["v"][1].GetInt(), myBest);

    // The next day starts empty.
    _now = _now.load() + 86400;
    // today() has moved on with _now, so this asks for day 20812; the call after it asks for a day
    // that has not begun and is refused.
    EXPECT_EQ(ranking(me, today()).data()["list"].Size(), 0u);
    EXPECT_EQ(ranking(me, today() + 1).status, 400);
}

TEST_F(DailyTest, SubmissionsAreLimitedPerPlayerAndPerAddress) {
    _api->setDailySubmitLimits(3, 5);
    const int me = player();
    // Repeats of one result are answered without error but still use up the player's three.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(submit(me, today(), {15, 0, 40, 4, 4, 3}).error, 0) << i;
    Reply limited = submit(me, today(), {15, 0, 40, 4, 4, 3});
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.error, server::kErrorTooManyRequests);
    EXPECT_TRUE(limited.hashVerifies());
    // Other players from the same address have the rest of its five.
    const int other = player();
    EXPECT_EQ(submit(other, today(), {15, 0, 40, 4, 4, 3}).error, 0);
    // The sixth submission from this address: three accepted, one refused, one by the other
    // player, then this. It passes the limit of five only because the refused one was counted too.
    EXPECT_EQ(submit(player(), today(), {15, 0, 40, 4, 4, 3}).status, 429);
}

TEST_F(DailyTest, TheRankingShowsTheFirstHundred) {
    const int me = player();
    for (int i = 0; i < 105; ++i) {
        const int uid = 5000 + i;
        server::UserColumns c;
        c.record = "{}";
        // Users and scores go straight into storage, which avoids 105 submissions and allows
        // totals picked for the test, 1000 to 1104.
        ASSERT_EQ(_storage->insertUser(uid, 1, c), server::StorageStatus::Ok);
        server::DailyScore s;
        s.uid = uid;
        s.total = 1000 + i;
        s.moves = 15;
        bool kept = false;
        ASSERT_EQ(_storage->submitDailyScore(today(), s, kept), server::StorageStatus::Ok);
    }
    ASSERT_EQ(submit(me, today(), {30, 15, 99, 0, 0, 0}).error, 0);
    Reply board = ranking(me, today());
    ASSERT_EQ(board.error, 0);
    ASSERT_EQ(board.data()["list"].Size(), 100u);
    EXPECT_EQ(board.data()["list"][0]["v"][1].GetInt(), 1104);
    // The list stops at 100, but place and player count cover the whole day: 105 stored scores lie
    // ahead of this one.
    EXPECT_EQ(board.data()["place"].GetInt64(), 106);
    EXPECT_EQ(board.data()["players"].GetInt64(), 106);
}

}  // namespace
}  // namespace servertest

// The storage contract, run against SQLite and (when a server is available) PostgreSQL, and
// the inertness of SQL text arriving in parameters and records.

#include <libpq-fe.h>

#include <cstdlib>
#include <ctime>
#include <thread>

#include "ServerFixture.h"
#include "server/core/PostgresStorage.h"
#include "server/core/Random.h"

namespace servertest {
namespace {

using server::StorageStatus;

server::UserColumns columns(int trophies, int games, const std::string& name = "",
                            std::string record = "{\"a\":1}") {
    server::UserColumns c;
    c.record = std::move(record);
    c.hasProgress = true;
    c.trophies = trophies;
    c.gamesPlayed = games;
    c.name = name;
    return c;
}

// PostgreSQL for these tests: a connection string in PAWPAIRS_TEST_POSTGRES. Each test works in
// a schema of its own, dropped afterwards.
class PostgresSchema {
public:
    bool create() {
        const char* base = std::getenv("PAWPAIRS_TEST_POSTGRES");
        if (base == nullptr || base[0] == '\0')
            return false;
        _base = base;
        _admin = PQconnectdb(_base.c_str());
        if (PQstatus(_admin) != CONNECTION_OK)
            return false;
        // The name is made here from random hex digits, never from input.
        _schema = "pawpairs_test_" + server::randomHexToken().substr(0, 16);
        PGresult* r = PQexec(_admin, ("CREATE SCHEMA " + _schema).c_str());
        bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        return ok;
    }
    ~PostgresSchema() {
        if (_admin != nullptr) {
            if (!_schema.empty())
                PQclear(PQexec(_admin, ("DROP SCHEMA " + _schema + " CASCADE").c_str()));
            PQfinish(_admin);
        }
    }
    std::string connection() const { return _base + " options='-c search_path=" + _schema + "'"; }

private:
    std::string _base;
    std::string _schema;
    PGconn* _admin = nullptr;
};

enum class Kind { Sqlite, Postgres };

class StorageContract : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        std::string error;
        if (GetParam() == Kind::Sqlite) {
            _storage = std::make_unique<server::SqliteStorage>(_dir.path() + "/s.sqlite3");
        } else {
            if (!_schema.create())
                GTEST_SKIP() << "no PostgreSQL server (set PAWPAIRS_TEST_POSTGRES to a "
                                "connection string to run these)";
            _storage = std::make_unique<server::PostgresStorage>(_schema.connection());
        }
        ASSERT_TRUE(_storage->open(error)) << error;
    }

    TempDir _dir;
    PostgresSchema _schema;
    std::unique_ptr<server::Storage> _storage;
};

TEST_P(StorageContract, ApplicationRecordIsWrittenOnlyFromTheVersionRead) {
    std::string record;
    int version = 0;
    EXPECT_EQ(_storage->readApplication(record, version), StorageStatus::NotFound);
    EXPECT_EQ(_storage->writeApplication("{\"x\":1}", 0, 1), StorageStatus::Ok);
    EXPECT_EQ(_storage->writeApplication("{\"x\":2}", 0, 1), StorageStatus::Conflict);
    EXPECT_EQ(_storage->writeApplication("{\"x\":3}", 1, 2), StorageStatus::Ok);
    EXPECT_EQ(_storage->writeApplication("{\"x\":4}", 1, 2), StorageStatus::Conflict);
    ASSERT_EQ(_storage->readApplication(record, version), StorageStatus::Ok);
    EXPECT_EQ(record, "{\"x\":3}");
    EXPECT_EQ(version, 2);
}

TEST_P(StorageContract, UserUpdatesNeedTheCurrentVersion) {
    EXPECT_EQ(_storage->insertUser(7, 1, columns(0, 0)), StorageStatus::Ok);
    EXPECT_EQ(_storage->insertUser(7, 1, columns(0, 0)), StorageStatus::Conflict);
    EXPECT_EQ(_storage->updateUser(7, 1, columns(5, 1, "", "{\"b\":2}")), StorageStatus::Ok);
    EXPECT_EQ(_storage->updateUser(7, 1, columns(6, 1)), StorageStatus::Conflict);
    EXPECT_EQ(_storage->updateUser(8, 1, columns(6, 1)), StorageStatus::NotFound);
    server::StoredUser user;
    ASSERT_EQ(_storage->readUser(7, user), StorageStatus::Ok);
    EXPECT_EQ(user.version, 2);
    EXPECT_EQ(user.record, "{\"b\":2}");
    EXPECT_EQ(_storage->readUser(8, user), StorageStatus::NotFound);
}

TEST_P(StorageContract, BindingsAreUniquePerKindAndId) {
    ASSERT_EQ(_storage->insertUser(1, 1, columns(0, 0)), StorageStatus::Ok);
    ASSERT_EQ(_storage->insertUser(2, 1, columns(0, 0)), StorageStatus::Ok);
    EXPECT_EQ(_storage->insertBinding("gs", "abc", 1), StorageStatus::Ok);
    EXPECT_EQ(_storage->insertBinding("gs", "abc", 2), StorageStatus::Conflict);
    EXPECT_EQ(_storage->insertBinding("other", "abc", 2), StorageStatus::Ok);
    int uid = 0;
    ASSERT_EQ(_storage->findBinding("gs", "abc", uid), StorageStatus::Ok);
    EXPECT_EQ(uid, 1);
    EXPECT_EQ(_storage->findBinding("gs", "ABC", uid), StorageStatus::NotFound);
}

TEST_P(StorageContract, RankingCountsAndWindows) {
    for (int i = 1; i <= 9; ++i)
        ASSERT_EQ(_storage->insertUser(i, 1, columns(i * 10, 1, "u" + std::to_string(i))),
                  StorageStatus::Ok);
    server::UserColumns none = columns(1000, 1);
    none.hasProgress = false;
    ASSERT_EQ(_storage->insertUser(100, 1, none), StorageStatus::Ok);

    server::RankQuery query;
    query.uid = 5;  // its own row (50 trophies) is left out
    query.trophies = 45;
    query.gamesPlayed = 1;
    query.topCount = 2;
    query.windowCount = 2;
    server::RankResult result;
    ASSERT_EQ(_storage->rank(query, result), StorageStatus::Ok);
    EXPECT_EQ(result.aboveCount, 4);  // 90, 80, 70, 60
    ASSERT_EQ(result.top.size(), 2u);
    EXPECT_EQ(result.top[0].uid, 9);
    EXPECT_EQ(result.top[1].uid, 8);
    ASSERT_EQ(result.above.size(), 2u);
    EXPECT_EQ(result.above[0].uid, 7);
    EXPECT_EQ(result.above[1].uid, 6);
    ASSERT_EQ(result.below.size(), 2u);
    EXPECT_EQ(result.below[0].uid, 4);
    EXPECT_EQ(result.below[0].name, "u4");
    EXPECT_EQ(result.below[0].trophies, 40);
    EXPECT_EQ(result.below[1].uid, 3);
}

TEST_P(StorageContract, SqlTextInValuesIsStoredAsItIs) {
    const std::string hostile = "x'); DROP TABLE users; --";
    ASSERT_EQ(_storage->insertUser(1, 1, columns(1, 1, hostile, "{\"n\":\"' OR 1=1 --\"}")),
              StorageStatus::Ok);
    EXPECT_EQ(_storage->insertBinding("gs", hostile, 1), StorageStatus::Ok);
    int uid = 0;
    EXPECT_EQ(_storage->findBinding("gs", "' OR '1'='1", uid), StorageStatus::NotFound);
    ASSERT_EQ(_storage->findBinding("gs", hostile, uid), StorageStatus::Ok);
    EXPECT_EQ(uid, 1);
    server::StoredUser user;
    ASSERT_EQ(_storage->readUser(1, user), StorageStatus::Ok);
    EXPECT_EQ(user.record, "{\"n\":\"' OR 1=1 --\"}");
    server::RankQuery query;
    query.uid = 2;
    server::RankResult result;
    ASSERT_EQ(_storage->rank(query, result), StorageStatus::Ok);
    ASSERT_EQ(result.above.size(), 1u);
    EXPECT_EQ(result.above[0].name, hostile);
}

TEST_P(StorageContract, AuditLogKeepsEveryFieldNewestFirst) {
    const std::string hostile = "x'); DROP TABLE audit_log; --";
    for (int i = 1; i <= 3; ++i) {
        server::AuditEntry e;
        e.time = 1000 + i;
        e.operatorName = "ops" + std::to_string(i);
        e.action = "set-option";
        e.detail = hostile;
        e.reason = "because " + std::to_string(i);
        e.peer = "127.0.0.1";
        ASSERT_EQ(_storage->appendAudit(e), StorageStatus::Ok);
    }
    server::AuditEntry untimed;
    untimed.action = "set-maintenance";
    ASSERT_EQ(_storage->appendAudit(untimed), StorageStatus::Ok);

    std::vector<server::AuditEntry> entries;
    ASSERT_EQ(_storage->readAudit(3, entries), StorageStatus::Ok);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].action, "set-maintenance");
    EXPECT_NEAR(static_cast<double>(entries[0].time), static_cast<double>(std::time(nullptr)), 5);
    EXPECT_EQ(entries[1].operatorName, "ops3");
    EXPECT_EQ(entries[1].time, 1003);
    EXPECT_EQ(entries[1].detail, hostile);
    EXPECT_EQ(entries[1].reason, "because 3");
    EXPECT_EQ(entries[1].peer, "127.0.0.1");
    EXPECT_EQ(entries[2].operatorName, "ops2");
    EXPECT_GT(entries[0].id, entries[1].id);
    EXPECT_GT(entries[1].id, entries[2].id);
}

TEST_P(StorageContract, OperatorPasswordIsReplacedNotAdded) {
    std::string hash;
    EXPECT_EQ(_storage->readOperatorPassword(hash), StorageStatus::NotFound);
    ASSERT_EQ(_storage->writeOperatorPassword("first"), StorageStatus::Ok);
    ASSERT_EQ(_storage->writeOperatorPassword("second"), StorageStatus::Ok);
    ASSERT_EQ(_storage->readOperatorPassword(hash), StorageStatus::Ok);
    EXPECT_EQ(hash, "second");
}

TEST_P(StorageContract, EveryStoredVersionOfARecordIsKeptUpToTheLimit) {
    ASSERT_EQ(_storage->insertUser(7, 1, columns(0, 0, "", "{\"v\":1}")), StorageStatus::Ok);
    ASSERT_EQ(_storage->insertUser(8, 1, columns(0, 0)), StorageStatus::Ok);
    std::vector<server::UserVersion> history;
    ASSERT_EQ(_storage->readUserHistory(7, 100, history), StorageStatus::Ok);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].version, 1);
    EXPECT_EQ(history[0].record, "{\"v\":1}");

    const int updates = server::kKeptUserVersions + 5;
    for (int v = 1; v <= updates; ++v) {
        std::string record = "{\"v\":" + std::to_string(v + 1) + "}";
        ASSERT_EQ(_storage->updateUser(7, v, columns(v, v, "", record)), StorageStatus::Ok);
    }
    ASSERT_EQ(_storage->readUserHistory(7, 100, history), StorageStatus::Ok);
    ASSERT_EQ(history.size(), static_cast<size_t>(server::kKeptUserVersions));
    EXPECT_EQ(history.front().version, updates + 1);
    EXPECT_EQ(history.front().record, "{\"v\":" + std::to_string(updates + 1) + "}");
    EXPECT_EQ(history.back().version, updates + 2 - server::kKeptUserVersions);
    ASSERT_EQ(_storage->readUserHistory(7, 3, history), StorageStatus::Ok);
    EXPECT_EQ(history.size(), 3u);
    ASSERT_EQ(_storage->readUserHistory(8, 100, history), StorageStatus::Ok);
    EXPECT_EQ(history.size(), 1u);
}

// Several instances of the backend starting at once against one database.
TEST_P(StorageContract, StoragesOpeningTogetherAllSucceed) {
    if (GetParam() != Kind::Postgres)
        GTEST_SKIP() << "one SQLite file is opened by one backend";
    std::vector<std::unique_ptr<server::Storage>> storages;
    for (int i = 0; i < 4; ++i)
        storages.push_back(std::make_unique<server::PostgresStorage>(_schema.connection()));
    std::vector<std::string> errors(storages.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < storages.size(); ++i)
        threads.emplace_back([&, i] { storages[i]->open(errors[i]); });
    for (auto& t : threads)
        t.join();
    for (const std::string& error : errors)
        EXPECT_EQ(error, "");
}

TEST_P(StorageContract, DailyKeepsEachPlayersBestOfTheDayAndRanksIt) {
    for (int uid = 1; uid <= 4; ++uid)
        ASSERT_EQ(_storage->insertUser(uid, 1, columns(0, 0, "p" + std::to_string(uid))),
                  StorageStatus::Ok);
    auto score = [](int uid, int total, int moves, int seconds) {
        server::DailyScore s;
        s.uid = uid;
        s.total = total;
        s.stars = 2;
        s.moves = moves;
        s.timePlayed = seconds;
        return s;
    };
    struct Submit {
        server::DailyScore score;
        bool kept;
    };
    const Submit submits[] = {
        {score(1, 300, 20, 60), true},  {score(1, 250, 18, 50), false},  // lower total
        {score(1, 300, 19, 61), false},                                  // same total, slower
        {score(1, 300, 19, 60), true},  // same total and time, fewer moves
        {score(2, 300, 19, 60), true},  // ties with player 1: the lower id ranks first
        {score(3, 400, 30, 90), true},  {score(4, 100, 40, 99), true},
    };
    for (const Submit& submit : submits) {
        bool kept = !submit.kept;
        ASSERT_EQ(_storage->submitDailyScore(20000, submit.score, kept), StorageStatus::Ok);
        EXPECT_EQ(kept, submit.kept) << submit.score.uid << " " << submit.score.total;
    }
    // Another day is ranked on its own.
    bool kept = false;
    ASSERT_EQ(_storage->submitDailyScore(20001, score(4, 999, 15, 10), kept), StorageStatus::Ok);

    std::vector<server::DailyScore> top;
    ASSERT_EQ(_storage->dailyTop(20000, 3, top), StorageStatus::Ok);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].uid, 3);
    EXPECT_EQ(top[1].uid, 1);
    EXPECT_EQ(top[1].moves, 19);
    EXPECT_EQ(top[1].name, "p1");
    EXPECT_EQ(top[2].uid, 2);

    server::DailyScore own;
    int64_t place = 0, players = 0;
    ASSERT_EQ(_storage->dailyPlace(20000, 4, own, place, players), StorageStatus::Ok);
    EXPECT_EQ(place, 4);
    EXPECT_EQ(players, 4);
    EXPECT_EQ(own.total, 100);
    ASSERT_EQ(_storage->dailyPlace(20000, 2, own, place, players), StorageStatus::Ok);
    EXPECT_EQ(place, 3);
    EXPECT_EQ(_storage->dailyPlace(20002, 2, own, place, players), StorageStatus::NotFound);
    EXPECT_EQ(players, 0);
    // A result for a user the storage does not know is not kept.
    EXPECT_EQ(_storage->submitDailyScore(20000, score(77, 1, 15, 1), kept),
              StorageStatus::NotFound);
}

INSTANTIATE_TEST_SUITE_P(Backends, StorageContract, ::testing::Values(Kind::Sqlite, Kind::Postgres),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return info.param == Kind::Sqlite ? "Sqlite" : "Postgres";
                         });

using InjectionTest = ServerTest;

TEST_F(InjectionTest, SqlInIdsAndParametersIsInert) {
    int uid = createUser();
    ASSERT_GT(uid, 0);
    ASSERT_EQ(upload(uid, 1, recordJson(12, 3, "Robert'); DROP TABLE users;--")).error, 0);

    const std::vector<std::vector<std::string>> numeric = {{"1 OR 1=1", "0"},
                                                           {"1;DROP TABLE users", "0"},
                                                           {std::to_string(uid) + "'", "0"},
                                                           {"-1 UNION SELECT 1", "0"}};
    for (const auto& params : numeric) {
        SCOPED_TRACE(params[0]);
        Reply reply = call("user/data/get", params);
        EXPECT_EQ(reply.status, 400);
    }
    // A game-service id full of SQL is a plain id: bound, found again, and nothing else.
    const std::string hostileId = "x'||(SELECT'1')||'--;DELETE";
    Reply bind = call("user/bind", {std::to_string(uid), "gs", hostileId});
    ASSERT_EQ(bind.error, 0) << bind.body;
    int other = createUser();
    ASSERT_GT(other, 0);
    Reply wildcard = call("user/bind", {std::to_string(other), "gs", "%"});
    ASSERT_EQ(wildcard.error, 0);
    EXPECT_EQ(wildcard.data()["uid"].GetInt(), other);
    Reply again = call("user/bind", {std::to_string(other), "gs", hostileId});
    EXPECT_EQ(again.data()["uid"].GetInt(), uid);

    // Everything is still in place.
    Reply get = call("user/data/get", {std::to_string(uid), "2"});
    ASSERT_EQ(get.error, 0);
    EXPECT_STREQ(get.data()["_gs_name"].GetString(), "Robert'); DROP TABLE users;--");
    Reply board = call("leaderboard/get", {std::to_string(other), "0", "0"});
    ASSERT_EQ(board.error, 0);
    ASSERT_EQ(board.data()["list"].Size(), 1u);
    EXPECT_STREQ(board.data()["list"][0]["n"].GetString(), "Robert'); DROP TABLE users;--");
}

}  // namespace
}  // namespace servertest

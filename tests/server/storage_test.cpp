// The storage contract, run against SQLite and (when a server is available) PostgreSQL, and
// the inertness of SQL text arriving in parameters and records.

#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <tuple>

#include "PostgresSchema.h"
#include "RankOracle.h"
#include "ServerFixture.h"
#include "server/core/PostgresStorage.h"
#include "server/core/Random.h"

namespace servertest {
namespace {

using server::StorageStatus;

// Checks a storage through the common Storage interface by writing rows and reading them back
// through lookups, rankings and lists. The parameterised tests share a fixture that opens a new
// storage for the test at hand, so a test depends on no rows of another. Rows start from
// columns(), which marks the player as having progress; tests clear that flag where they need a
// player left out of the ranking. The tests full of ties keep a plain list beside the storage,
// change both in step, and compare the two after each round of writes. The last two tests build a
// SQLite file by hand and send requests through the whole server.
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

enum class Kind { Sqlite, Postgres };

// Holds the backend chosen by the test parameter behind a Storage pointer, so the test bodies are
// the same for both. GoogleTest makes a new fixture object for each test, which gives it its own
// directory and schema object.
class StorageContract : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        std::string error;
        if (GetParam() == Kind::Sqlite) {
            _storage = std::make_unique<server::SqliteStorage>(_dir.path() + "/s.sqlite3", 4);
        } else {
            // A skip in SetUp returns at once and keeps the test body from running, so _storage
            // may stay null here.
            if (!_schema.create())
                GTEST_SKIP() << kNoPostgres;
            _storage = std::make_unique<server::PostgresStorage>(_schema.connection(), 4);
        }
        // A fatal failure in SetUp also keeps the body from running, so the tests use _storage
        // without checking that it was opened.
        ASSERT_TRUE(_storage->open(error)) << error;
    }

    // Members are destroyed in reverse order: the storage goes first, while the schema object and
    // the directory it was opened on still exist. Keep _storage last.
    TempDir _dir;
    PostgresSchema _schema;
    std::unique_ptr<server::Storage> _storage;
};

// The last two arguments of writeApplication are the version the writer has read and the version
// to store; 0 stands for no record yet. The write 0 -> 1 succeeds, the second 0 -> 1 finds version
// 1 and conflicts, 1 -> 2 succeeds, and its repetition finds 2. What remains is x = 3 at version
// 2.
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

// updateUser takes the version the caller read, and the storage moves it on by one: inserted at 1,
// updated from 1, read back as 2. The second update from 1 is therefore stale and must leave the
// record of the first in place. A missing user gives NotFound, so callers can tell it from a lost
// race.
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
    // The refused binding to user 2 must not have replaced the owner, so the id still leads to
    // user 1. The lookup below differs only in letter case and must not match.
    ASSERT_EQ(_storage->findBinding("gs", "abc", uid), StorageStatus::Ok);
    EXPECT_EQ(uid, 1);
    EXPECT_EQ(_storage->findBinding("gs", "ABC", uid), StorageStatus::NotFound);
}

TEST_P(StorageContract, RankingCountsAndWindows) {
    for (int i = 1; i <= 9; ++i)
        ASSERT_EQ(_storage->insertUser(i, 1, columns(i * 10, 1, "u" + std::to_string(i))),
                  StorageStatus::Ok);
    // With 1000 trophies this player would head every list below and raise the count, if players
    // without progress were ranked.
    server::UserColumns none = columns(1000, 1);
    none.hasProgress = false;
    ASSERT_EQ(_storage->insertUser(100, 1, none), StorageStatus::Ok);

    // Users 1 to 9 hold 10 to 90 trophies. The asker is placed by the 45 trophies in the query,
    // not by the 50 stored for user 5. Counting that row as well would give five players above
    // instead of four.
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
    // The window above holds the two nearest players, still best first: 70 trophies (user 7), then
    // 60 (user 6). The window below goes on downwards from the asker with 40 and 30.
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
    // Pasted between quotes, this text would make the condition true for any row and find the
    // binding just stored. NotFound shows that it was compared as a plain id.
    EXPECT_EQ(_storage->findBinding("gs", "' OR '1'='1", uid), StorageStatus::NotFound);
    ASSERT_EQ(_storage->findBinding("gs", hostile, uid), StorageStatus::Ok);
    EXPECT_EQ(uid, 1);
    server::StoredUser user;
    ASSERT_EQ(_storage->readUser(1, user), StorageStatus::Ok);
    EXPECT_EQ(user.record, "{\"n\":\"' OR 1=1 --\"}");
    server::RankQuery query;
    query.uid = 2;
    server::RankResult result;
    // The name is read back through the ranking, which covers a second way out of the users table
    // besides readUser.
    ASSERT_EQ(_storage->rank(query, result), StorageStatus::Ok);
    ASSERT_EQ(result.above.size(), 1u);
    EXPECT_EQ(result.above[0].name, hostile);
}

// Askers inside crowded groups, at group edges, outside every group, unknown to the storage,
// and reporting other values than they stored.
const std::vector<server::RankQuery> kTieQueries = {
    {1, 0, 1, 3, 10},      {150, 0, 1, 3, 10},     {299, 0, 1, 3, 10},    {77, -140, 0, 3, 10},
    {78, 140, 3, 3, 10},   {5000, 0, 2, 3, 10},    {5000, 900, 9, 3, 10}, {5000, -300, 0, 3, 10},
    {120, 70, 0, 2, 4},    {200, -70, 3, 3, 25},   {1, -140, 0, 0, 0},    {5000, 127, 1, 3, 10},
    {5000, 128, 0, 3, 10}, {5000, -129, 2, 3, 10}, {5000, 71, 1, 3, 10},
};

// Since 37 and 5 as well as 11 and 4 share no factor, 20 consecutive uids meet each pair of
// trophies and games once. The 300 players thus put 15 into each of the 20 groups, and those whose
// uid divides by 7 have no progress. The five trophy values are -140, -70, 0, 70 and 140.
TEST_P(StorageContract, RanksOnATableOfTiesEqualABruteForceSort) {
    // 300 players on 5 trophy values (negative ones and several blocks of 128 among them) and 4
    // game counts: every group is full of exact ties.
    auto trophyValue = [](int k) { return (k - 2) * 70; };
    std::vector<Player> players;
    for (int uid = 1; uid <= 300; ++uid) {
        Player p{uid, uid % 7 != 0, trophyValue((uid * 37) % 5), (uid * 11) % 4};
        players.push_back(p);
        server::UserColumns c = columns(p.trophies, p.games);
        c.hasProgress = p.hasProgress;
        ASSERT_EQ(_storage->insertUser(uid, 1, c), StorageStatus::Ok);
    }
    expectRanksMatch(*_storage, players, kTieQueries);

    // Players move between groups, lose and gain progress: the counts follow every write.
    for (int uid = 3; uid <= 300; uid += 5) {
        // The list was filled with uids 1 to 300 in order, so a player sits at uid - 1. The
        // reference changes the entry in place, and the same values then go to the storage.
        Player& p = players[uid - 1];
        // Dividing by 70 and adding 2 gives back the index that trophyValue was called with; the
        // division is exact, so negative values do not round. User 3 has -70, index 1, and moves
        // to (1 + 3) % 5 = 4, which is 140.
        p.trophies = trophyValue((p.trophies / 70 + 2 + uid) % 5);
        p.games = (p.games + 1) % 4;
        // User 3 loses progress here, while user 28, left out at first because 28 divides by 7,
        // gains it. Counts must go down in the first case and up in the second.
        p.hasProgress = uid % 3 != 0;
        server::UserColumns c = columns(p.trophies, p.games);
        c.hasProgress = p.hasProgress;
        ASSERT_EQ(_storage->updateUser(uid, 1, c), StorageStatus::Ok);
    }
    expectRanksMatch(*_storage, players, kTieQueries);

    // Trophies alone change: within one block of 128 (0 and 70) and across blocks, with and
    // without progress.
    for (int uid = 4; uid <= 300; uid += 7) {
        Player& p = players[uid - 1];
        // Adding 3 instead of 2 moves the index on by one: 0 becomes 70 within the same block, 70
        // becomes 140 in the next one, and 140 wraps round to -140.
        p.trophies = trophyValue((p.trophies / 70 + 3) % 5);
        server::UserColumns c = columns(p.trophies, p.games);
        c.hasProgress = p.hasProgress;
        server::StoredUser stored;
        // Some of these players, such as 18, were already updated in the round before and stand at
        // version 2, others still at 1, so the version has to be read first.
        ASSERT_EQ(_storage->readUser(uid, stored), StorageStatus::Ok);
        ASSERT_EQ(_storage->updateUser(uid, stored.version, c), StorageStatus::Ok);
    }
    expectRanksMatch(*_storage, players, kTieQueries);
}

TEST_P(StorageContract, RanksOfTiesAcrossBlocksOfIdsEqualABruteForceSort) {
    // Ties of trophies and games are counted by blocks of 2^21 and 2^11 ids: players spread over
    // the whole range of ids and on both sides of block edges, nearly all in three crowded ties.
    constexpr int kBlock = 1 << 21;
    std::vector<int> uids = {1,          kBlock - 1, kBlock,     kBlock + 1,
                             3 * kBlock, 2147483647, 2147483646, 1000 * kBlock - 1};
    // A run of neighbouring ids across edges of small blocks of 2^11 ids.
    for (int uid = 2000; uid < 2100; ++uid)
        uids.push_back(uid);
    // The product is taken in 64 bits because it passes the range of int already at k = 1; the
    // remainder plus 1 lies between 1 and 2147483646. The fixed ids make 108, so this adds 392.
    // The sequence is the same on each run, and a repeated id would show as a Conflict at the
    // insert below.
    for (int k = 1; uids.size() < 500; ++k)
        uids.push_back(static_cast<int>((static_cast<int64_t>(k) * 48271 * 44497) % 2147483646) +
                       1);
    std::vector<Player> players;
    for (size_t k = 0; k < uids.size(); ++k) {
        // Of 35 consecutive players, 24 get 0 trophies and 1 game, 4 get 0 and 2, 6 get 30 and 1,
        // and a single one gets 30 and 2. One in eleven has no progress and must not be counted in
        // its tie.
        Player p{uids[k], k % 11 != 5, k % 5 == 4 ? 30 : 0, k % 7 == 6 ? 2 : 1};
        server::UserColumns c = columns(p.trophies, p.games);
        c.hasProgress = p.hasProgress;
        ASSERT_EQ(_storage->insertUser(p.uid, 1, c), StorageStatus::Ok) << p.uid;
        players.push_back(p);
    }
    std::vector<server::RankQuery> queries;
    // Askers stand on and beside block edges, at both ends of the id range, and at places taken
    // from the generated ids. 2047, 2048 and 2049 surround an edge of the small blocks.
    for (int uid : {1, kBlock - 1, kBlock, kBlock + 1, 3 * kBlock, 2147483647, 2147483646, 2047,
                    2048, 2049, 2099, uids[150], uids[350], uids[499], 5 * kBlock + 7}) {
        // The asker's values come from the query and often differ from the stored ones. The pair 0
        // and 0 belongs to no player, so it asks for a place outside the ties. Fifteen ids with
        // four pairs make 60 queries.
        for (auto [trophies, games] : {std::pair{0, 1}, {0, 2}, {30, 1}, {0, 0}})
            queries.push_back({uid, trophies, games, 3, 10});
    }
    expectRanksMatch(*_storage, players, queries);

    // Players leave and join ties (and lose progress): the block counts follow.
    for (size_t k = 0; k < players.size(); k += 3) {
        // Here the index counts, not the uid. Player 0 changes its games from 1 to 2 and loses
        // progress; player 27 had none, as 27 % 11 is 5, and gains it. Nobody is updated twice, so
        // version 1 is current for them all.
        Player& p = players[k];
        p.games = p.games == 1 ? 2 : 1;
        p.hasProgress = k % 4 != 0;
        server::UserColumns c = columns(p.trophies, p.games);
        c.hasProgress = p.hasProgress;
        ASSERT_EQ(_storage->updateUser(p.uid, 1, c), StorageStatus::Ok);
    }
    expectRanksMatch(*_storage, players, queries);
}

TEST_P(StorageContract, ConcurrentWritersAndReadersAllSucceed) {
    // More threads than connections, each uploading its own player's record and reading the
    // ranking between uploads: no operation fails on another one's lock.
    constexpr int kThreads = 8;
    constexpr int kRounds = 40;
    for (int t = 1; t <= kThreads; ++t)
        ASSERT_EQ(_storage->insertUser(t, 1, columns(0, 0)), StorageStatus::Ok);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 1; t <= kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 1; round <= kRounds; ++round) {
                // A user starts at version 1 and only its own thread updates it, so the round
                // number is also the current version. A Conflict would therefore mean a lost or
                // doubled write, not a race between the threads.
                if (_storage->updateUser(t, round, columns(round * t, round)) != StorageStatus::Ok)
                    ++failures;
                server::RankResult result;
                if (_storage->rank({t, round * t, round, 3, 10}, result) != StorageStatus::Ok)
                    ++failures;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    server::RankResult result;
    // The asker stands above everybody and its window of 10 has room for all 8 players. The best
    // is player 8, whose last round stored 40 * 8 = 320 trophies.
    ASSERT_EQ(_storage->rank({100, 1000000, 0, 3, 10}, result), StorageStatus::Ok);
    EXPECT_EQ(result.below.size(), static_cast<size_t>(kThreads));
    EXPECT_EQ(result.below[0].uid, kThreads);
    EXPECT_EQ(result.below[0].trophies, kRounds * kThreads);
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
    // No time is set here: the storage has to fill in the present one, which is checked below with
    // five seconds to spare for a slow run.
    server::AuditEntry untimed;
    untimed.action = "set-maintenance";
    ASSERT_EQ(_storage->appendAudit(untimed), StorageStatus::Ok);

    std::vector<server::AuditEntry> entries;
    // Four entries were appended and three are asked for, so the oldest, ops1, drops out. The ids
    // must fall along the list.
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
    // A password never set is reported as NotFound, so a caller can tell that state from a stored
    // value.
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
    // The insert itself counts as the first version in the history, before any update.
    ASSERT_EQ(_storage->readUserHistory(7, 100, history), StorageStatus::Ok);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].version, 1);
    EXPECT_EQ(history[0].record, "{\"v\":1}");

    // Five more updates than the limit, so that old versions must be dropped. With the insert
    // there are kKeptUserVersions + 6 versions, of which the first six have to go.
    const int updates = server::kKeptUserVersions + 5;
    for (int v = 1; v <= updates; ++v) {
        std::string record = "{\"v\":" + std::to_string(v + 1) + "}";
        ASSERT_EQ(_storage->updateUser(7, v, columns(v, v, "", record)), StorageStatus::Ok);
    }
    ASSERT_EQ(_storage->readUserHistory(7, 100, history), StorageStatus::Ok);
    ASSERT_EQ(history.size(), static_cast<size_t>(server::kKeptUserVersions));
    EXPECT_EQ(history.front().version, updates + 1);
    EXPECT_EQ(history.front().record, "{\"v\":" + std::to_string(updates + 1) + "}");
    // The newest is updates + 1 and kKeptUserVersions of them are left, so the oldest is updates +
    // 1 - (kKeptUserVersions - 1). With the value of updates put in, this is version 7 whatever
    // the limit is.
    EXPECT_EQ(history.back().version, updates + 2 - server::kKeptUserVersions);
    // A smaller count cuts the list short. The vector is reused from the call before, so a size of
    // 3 also shows that its old contents are replaced, not added to.
    ASSERT_EQ(_storage->readUserHistory(7, 3, history), StorageStatus::Ok);
    EXPECT_EQ(history.size(), 3u);
    // The limit applies to each user apart: the many updates of user 7 leave the single version of
    // user 8 alone.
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
    // Sized before the threads start, so each thread writes its own element and the vector never
    // moves under them.
    std::vector<std::string> errors(storages.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < storages.size(); ++i)
        threads.emplace_back([&, i] { storages[i]->open(errors[i]); });
    for (auto& t : threads)
        t.join();
    for (const std::string& error : errors)
        EXPECT_EQ(error, "");
}

TEST_P(StorageContract, DailyKeepsEachPlayersFirstResultOfTheDayAndRanksIt) {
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
        {score(1, 350, 19, 60), false},  // a better one later the same day is not kept either
        {score(2, 300, 20, 60), true},   // ties with player 1: the lower id ranks first
        {score(3, 400, 30, 90), true},  {score(4, 100, 40, 99), true},
    };
    for (const Submit& submit : submits) {
        // Starts as the opposite of the expected answer, so a call that leaves the flag untouched
        // fails the check below.
        bool kept = !submit.kept;
        ASSERT_EQ(_storage->submitDailyScore(20000, submit.score, kept), StorageStatus::Ok);
        EXPECT_EQ(kept, submit.kept) << submit.score.uid << " " << submit.score.total;
    }
    // Another day is ranked on its own.
    bool kept = false;
    // Player 4 gets the highest total of all, but on the next day; on day 20000 it must still be
    // fourth with 100 points.
    ASSERT_EQ(_storage->submitDailyScore(20001, score(4, 999, 15, 10), kept), StorageStatus::Ok);

    std::vector<server::DailyScore> top;
    ASSERT_EQ(_storage->dailyTop(20000, 3, top), StorageStatus::Ok);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].uid, 3);
    EXPECT_EQ(top[1].uid, 1);
    EXPECT_EQ(top[1].moves, 20);
    // The submitted score sets no name: the list takes it from the user's row.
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
    // The call before left 4 in players, so the 0 shows that the count is written even when the
    // player has no result that day.
    EXPECT_EQ(players, 0);
    // A result for a user the storage does not know is not kept.
    EXPECT_EQ(_storage->submitDailyScore(20000, score(77, 1, 15, 1), kept),
              StorageStatus::NotFound);
}

TEST_P(StorageContract, DailyPlacesOnATableOfTiesEqualABruteForceSort) {
    // 240 results of one day on four totals (in three blocks of 128, one of them negative),
    // three times and two move counts: nearly every result has exact ties. A second day and a
    // result added later are ranked apart and along.
    std::vector<DailyRow> rows;
    const int totals[] = {500, 500, 127, 128, -3, 500};
    // The total changes with each row, the moves after 6 rows and the time after 12, so the
    // combinations repeat after 36 rows. Row 13 gets 500 points, 20 moves and 61 seconds. Every
    // ninth row goes to day 20001: 27 rows there, 213 on day 20000. The totals 127 and 128 are
    // neighbours in the ranking but lie in different blocks.
    for (int k = 0; k < 240; ++k) {
        // The multiplication needs 64 bits; the remainder plus 1 keeps the id between 1 and
        // 2147483646. Ids therefore come in no rising order, and the order of ties cannot follow
        // from the order of submission. Row 0 gets 506952116.
        int uid = static_cast<int>((static_cast<int64_t>(k + 1) * 2654435761LL) % 2147483646) + 1;
        ASSERT_EQ(_storage->insertUser(uid, 1, columns(0, 0)), StorageStatus::Ok);
        rows.push_back(
            {k % 9 == 0 ? 20001 : 20000, uid, totals[k % 6], 20 + (k / 6) % 2, 60 + (k / 12) % 3});
    }
    // An ASSERT inside a lambda returns only from the lambda, not from the test, and requires it
    // to return void.
    auto submit = [&](const DailyRow& r) {
        server::DailyScore s;
        s.uid = r.uid;
        s.total = r.total;
        s.stars = 2;
        s.moves = r.moves;
        s.timePlayed = r.timePlayed;
        bool kept = false;
        ASSERT_EQ(_storage->submitDailyScore(r.day, s, kept), StorageStatus::Ok);
        EXPECT_TRUE(kept);
    };
    for (const DailyRow& r : rows)
        submit(r);
    expectDailyPlacesMatch(*_storage, rows, 20000, 10);
    expectDailyPlacesMatch(*_storage, rows, 20001, 10);

    // Ties exactly with row 1 (500 points, 20 moves, 60 seconds) but has a lower id, so it must
    // rank above it although it arrives last.
    ASSERT_EQ(_storage->insertUser(3, 1, columns(0, 0)), StorageStatus::Ok);
    rows.push_back({20000, 3, 500, 20, 60});
    submit(rows.back());
    expectDailyPlacesMatch(*_storage, rows, 20000, 10);
}

TEST_P(StorageContract, ChallengesKeepTheirBoardAndEachPlayersFirstResultInRankingOrder) {
    for (int uid = 1; uid <= 4; ++uid)
        ASSERT_EQ(_storage->insertUser(uid, 1, columns(0, 0, "p" + std::to_string(uid))),
                  StorageStatus::Ok);
    auto score = [](int uid, int total, int seconds) {
        return server::ChallengeScore{uid, "", total, 3, 6, seconds};
    };
    // The seed is larger than a signed 32-bit integer can hold, so a column or conversion of that
    // width would not give it back unchanged.
    server::StoredChallenge made{"ACDEFGHJ", 1, 4, 3, 2, 4000000000u, 1700000000};
    // The creator's own result is stored along with the board: it takes part in the ranking below,
    // and a second result of player 1 is refused.
    ASSERT_EQ(_storage->insertChallenge(made, score(1, 300, 20)), StorageStatus::Ok);
    // A taken code, and a creator the storage does not know: nothing is stored.
    EXPECT_EQ(_storage->insertChallenge(made, score(2, 100, 20)), StorageStatus::Conflict);
    server::StoredChallenge orphan = made;
    orphan.code = "ACDEFGHK";
    orphan.creator = 77;
    // The refusal must leave no board behind, which the lookup of this code below confirms. In the
    // same way the Conflict above must not have stored player 2's 100 points, or its first real
    // result would not be kept later.
    EXPECT_EQ(_storage->insertChallenge(orphan, score(77, 100, 20)), StorageStatus::NotFound);
    server::StoredChallenge read;
    EXPECT_EQ(_storage->readChallenge("ACDEFGHK", read), StorageStatus::NotFound);
    ASSERT_EQ(_storage->readChallenge("ACDEFGHJ", read), StorageStatus::Ok);
    EXPECT_EQ(read.creator, 1);
    EXPECT_EQ(read.setId, 4);
    EXPECT_EQ(read.difficulty, 3);
    EXPECT_EQ(read.boardSize, 2);
    EXPECT_EQ(read.seed, 4000000000u);
    EXPECT_EQ(read.createdAt, 1700000000);

    struct Submit {
        server::ChallengeScore score;
        bool kept;
    };
    const Submit submits[] = {
        {score(3, 300, 20), true},  // ties with the creator: the earlier result ranks first
        {score(2, 300, 15), true},  // as many points in less time ranks above both
        {score(3, 999, 5), false},  // a player's later result is not kept
        {score(1, 999, 5), false},  // nor the creator's second
        {score(4, 50, 90), true},
    };
    for (const Submit& submit : submits) {
        bool kept = !submit.kept;
        ASSERT_EQ(_storage->submitChallengeScore("ACDEFGHJ", submit.score, kept),
                  StorageStatus::Ok);
        EXPECT_EQ(kept, submit.kept) << submit.score.uid;
    }
    bool kept = false;
    EXPECT_EQ(_storage->submitChallengeScore("ACDEFGHJ", score(77, 1, 1), kept),
              StorageStatus::NotFound);
    EXPECT_EQ(_storage->submitChallengeScore("ACDEFGHK", score(2, 1, 1), kept),
              StorageStatus::NotFound);

    std::vector<server::ChallengeScore> list;
    ASSERT_EQ(_storage->challengeScores("ACDEFGHJ", 10, list), StorageStatus::Ok);
    std::vector<int> order;
    for (const auto& s : list)
        order.push_back(s.uid);
    // Player 2 leads with 15 seconds for the same 300 points; players 1 and 3 tie at 20 seconds
    // and keep the order of arrival; player 4 has 50 points. The refused 999 points appear
    // nowhere.
    EXPECT_EQ(order, (std::vector<int>{2, 1, 3, 4}));
    EXPECT_EQ(list[1].name, "p1");
    EXPECT_EQ(list[1].total, 300);
    ASSERT_EQ(_storage->challengeScores("ACDEFGHJ", 2, list), StorageStatus::Ok);
    EXPECT_EQ(list.size(), 2u);
    // An unknown code is no error here, unlike in readChallenge: the answer is Ok and the vector,
    // which still held two results, is emptied.
    ASSERT_EQ(_storage->challengeScores("ACDEFGHK", 10, list), StorageStatus::Ok);
    EXPECT_TRUE(list.empty());
}

// Runs the whole contract once per backend. The function gives the readable end of the test name,
// as in Backends/StorageContract.UserUpdatesNeedTheCurrentVersion/Sqlite, which a test filter can
// select; such names must be unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(Backends, StorageContract, ::testing::Values(Kind::Sqlite, Kind::Postgres),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return info.param == Kind::Sqlite ? "Sqlite" : "Postgres";
                         });

TEST(SqliteUpgrade, FileWithPlayersButNoCountsIsCountedWhenOpened) {
    // A file as the backend wrote it before it kept the count tables.
    TempDir dir;
    const std::string path = dir.path() + "/old.sqlite3";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE users (uid INTEGER PRIMARY KEY, version INTEGER NOT NULL, "
                           "record TEXT NOT NULL, has_progress INTEGER NOT NULL, trophies INTEGER "
                           "NOT NULL, games INTEGER NOT NULL, name TEXT NOT NULL, updated_at "
                           "INTEGER NOT NULL);"
                           "CREATE INDEX users_rank ON users (has_progress, trophies, games, uid);"
                           "INSERT INTO users VALUES (1, 1, '{}', 1, 30, 1, '', 0),"
                           "(2, 1, '{}', 1, 20, 1, '', 0), (3, 1, '{}', 0, 90, 1, '', 0),"
                           "(4, 1, '{}', 1, 20, 1, '', 0);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    server::SqliteStorage storage(path);
    std::string error;
    ASSERT_TRUE(storage.open(error)) << error;
    // The asker, user 9, reports 20 trophies and 1 game. User 1 is above with 30, and users 2 and
    // 4 tie exactly but have lower ids, which makes three. User 3 has 90 trophies but no progress
    // and does not count.
    server::RankQuery query{9, 20, 1, 3, 10};
    server::RankResult result;
    ASSERT_EQ(storage.rank(query, result), StorageStatus::Ok);
    EXPECT_EQ(result.aboveCount, 3);
    EXPECT_EQ(uidsOf(result.above), (std::vector<int>{1, 2, 4}));
    // Opening again counts nothing twice.
    server::SqliteStorage again(path);
    ASSERT_TRUE(again.open(error)) << error;
    // At 25 trophies only user 1 is above. Had the second opening added the players to the counts
    // again, the answer would be 2.
    ASSERT_EQ(again.rank({9, 25, 1, 3, 10}, result), StorageStatus::Ok);
    EXPECT_EQ(result.aboveCount, 1);
}

using InjectionTest = ServerTest;

TEST_F(InjectionTest, SqlInIdsAndParametersIsInert) {
    int uid = createUser();
    ASSERT_GT(uid, 0);
    ASSERT_EQ(upload(uid, 1, recordJson(12, 3, "Robert'); DROP TABLE users;--")).error, 0);

    // Three of these begin with a valid number, and one with the id of a real user. A parser that
    // stops at the first other character would accept them, so a 400 shows that the whole
    // parameter has to be a number.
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
    Reply bind = bindAs(uid, hostileId);
    ASSERT_EQ(bind.error, 0) << bind.body;
    int other = createUser();
    ASSERT_GT(other, 0);
    // The percent sign matches any text in a LIKE comparison. If ids were looked up that way, this
    // call would find the binding made above and answer with uid instead of other.
    Reply wildcard = bindAs(other, "%");
    ASSERT_EQ(wildcard.error, 0);
    EXPECT_EQ(wildcard.data()["uid"].GetInt(), other);
    // Binding an id that already has an owner answers with that owner and does not move the
    // binding to the caller.
    Reply again = bindAs(other, hostileId);
    EXPECT_EQ(again.data()["uid"].GetInt(), uid);

    // Everything is still in place.
    Reply get = call("user/data/get", {std::to_string(uid), "2"});
    ASSERT_EQ(get.error, 0);
    EXPECT_STREQ(get.data()["_gs_name"].GetString(), "Robert'); DROP TABLE users;--");
    Reply board = call("leaderboard/get", {std::to_string(other), "0", "0"});
    ASSERT_EQ(board.error, 0);
    // The list holds just the player who uploaded a record; the asker, who uploaded none, is not
    // in it.
    ASSERT_EQ(board.data()["list"].Size(), 1u);
    EXPECT_STREQ(board.data()["list"][0]["n"].GetString(), "Robert'); DROP TABLE users;--");
}

}  // namespace
}  // namespace servertest

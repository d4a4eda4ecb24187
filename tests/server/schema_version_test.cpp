// The schema version: a data file from before versions were recorded (made by the previous
// program, committed as tests/data/server/schema-before-versions.sqlite3) upgrades itself once and
// keeps every row; so do databases of version 2 (tests/data/server/schema-2-*.sql, that version's
// own schema text and rows) on both storages, whose ties and days get counted; data newer than
// this program is refused and left untouched.

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "PostgresSchema.h"
#include "RankOracle.h"
#include "ServerFixture.h"
#include "server/core/PostgresStorage.h"
#include "server/core/SchemaVersion.h"

namespace servertest {
namespace {

// Builds database files and Postgres schemas at a known state, opens a storage on them and
// compares what the storage answers with what the tables hold. The tests that start from an older
// state read the version or the rows over their own connection, let `open` run the upgrade, check
// the results, then open the same data a second time. `expectUpgradedCountsMatch` carries the main
// check: it takes plain rows read by `sqliteRows` or `postgresRows` and holds the storage's ranks,
// daily places and player count against them. The remaining tests raise the recorded version by
// one and expect `open` to fail with a message.
int fileSchemaVersion(const std::string& path) {
    sqlite3* db = nullptr;
    // Stays -1 when the file cannot be opened or the query fails, so a failure is never mistaken
    // for version 0, which SQLite reports for a file whose version was never set.
    int version = -1;
    // Read-only, so that looking at the version neither creates a missing file nor changes an
    // existing one.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_exec(
            db, "PRAGMA user_version",
            [](void* out, int, char** values, char**) {
                *static_cast<int*>(out) = std::atoi(values[0]);
                return 0;
            },
            &version, nullptr);
    }
    // A handle can exist even after a failed open, so the close runs on both paths; closing a null
    // handle does nothing.
    sqlite3_close(db);
    return version;
}

TEST(SchemaVersion, FileFromBeforeVersionsUpgradesOnceAndKeepsEveryRow) {
    TempDir dir;
    std::string path = dir.path() + "/old.sqlite3";
    // The upgrade rewrites the file it opens, so the test works on a copy and the committed one
    // stays at version 0 for the next run.
    std::filesystem::copy_file(
        std::string(PAWPAIRS_TEST_DATA) + "server/schema-before-versions.sqlite3", path);
    ASSERT_EQ(fileSchemaVersion(path), 0);
    {
        // The inner scope destroys this storage before the second start below, which therefore has
        // to find everything in the file.
        server::SqliteStorage storage(path, 2);
        std::string error;
        ASSERT_TRUE(storage.open(error)) << error;
        // Read over a separate connection while the storage is still open: the new version is
        // already committed when `open` returns.
        EXPECT_EQ(fileSchemaVersion(path), server::kSchemaVersion);

        server::StoredUser user;
        ASSERT_EQ(storage.readUser(101, user), server::StorageStatus::Ok);
        EXPECT_EQ(user.version, 2);
        EXPECT_EQ(user.secret, std::string(40, 'a'));
        EXPECT_NE(user.record.find("55"), std::string::npos);
        int bound = 0;
        ASSERT_EQ(storage.findBinding("gc", "G:1001", bound), server::StorageStatus::Ok);
        EXPECT_EQ(bound, 102);
        std::string record;
        int version = 0;
        ASSERT_EQ(storage.readApplication(record, version), server::StorageStatus::Ok);
        EXPECT_EQ(version, 3);
        // The ranking's counts came along: Biscuit (250) ranks above Maple (55).
        server::RankQuery query;
        query.uid = 101;
        query.trophies = 55;
        query.gamesPlayed = 7;
        server::RankResult rank;
        // Player 101 asks with 55 trophies; the one player above has 250, so the expected count is
        // 1.
        ASSERT_EQ(storage.rank(query, rank), server::StorageStatus::Ok);
        EXPECT_EQ(rank.aboveCount, 1);
        server::DailyScore daily;
        int64_t place = 0, players = 0;
        ASSERT_EQ(storage.dailyPlace(20454, 101, daily, place, players), server::StorageStatus::Ok);
        EXPECT_EQ(daily.total, 900);
        std::vector<server::AuditEntry> audit;
        ASSERT_EQ(storage.readAudit(10, audit), server::StorageStatus::Ok);
        ASSERT_EQ(audit.size(), 1u);
        std::vector<server::UserVersion> history;
        ASSERT_EQ(storage.readUserHistory(101, 10, history), server::StorageStatus::Ok);
        EXPECT_EQ(history.size(), 2u);
        // Writes go on as before, the triggers included.
        server::UserColumns columns;
        columns.record = "{}";
        columns.hasProgress = true;
        columns.trophies = 300;
        columns.gamesPlayed = 1;
        // The 2 is the version `readUser` returned above. The update is based on that version and
        // moves the row on to 3, which the second start checks.
        ASSERT_EQ(storage.updateUser(101, 2, columns), server::StorageStatus::Ok);
    }
    // A second start applies nothing again and finds the write.
    server::SqliteStorage storage(path, 2);
    std::string error;
    ASSERT_TRUE(storage.open(error)) << error;
    EXPECT_EQ(fileSchemaVersion(path), server::kSchemaVersion);
    server::StoredUser user;
    ASSERT_EQ(storage.readUser(101, user), server::StorageStatus::Ok);
    // Version 2 from the old file plus the single update makes 3.
    EXPECT_EQ(user.version, 3);
}

// A file that cannot be read gives an empty string, not an error here. The callers notice it: the
// SQLite test then fails its check for version 2, and Postgres answers an empty query with a
// status other than `PGRES_COMMAND_OK`.
std::string testDataText(const std::string& name) {
    std::ifstream in(std::string(PAWPAIRS_TEST_DATA) + "server/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The rows a database of version 2 holds, read back from it: players, daily results.
struct StoredRows {
    std::vector<Player> players;
    std::vector<DailyRow> daily;
};

// `addRow` picks values by position, so the column order here and its indexes must change
// together.
constexpr const char* kPlayersSql = "SELECT uid, has_progress, trophies, games FROM users";
constexpr const char* kDailySql = "SELECT day, uid, total, moves, time_played FROM daily_scores";

// Turns one result row, already read as integers, into a `Player` or a `DailyRow`. Both databases
// go through it, so their rows are built alike; `v` needs four values for a player and five for a
// daily result.
void addRow(StoredRows& rows, bool player, const std::vector<int64_t>& v) {
    if (player)
        rows.players.push_back(
            {static_cast<int>(v[0]), v[1] == 1, static_cast<int>(v[2]), static_cast<int>(v[3])});
    else
        rows.daily.push_back({v[0], static_cast<int>(v[1]), static_cast<int>(v[2]),
                              static_cast<int>(v[3]), static_cast<int>(v[4])});
}

// Every player of the ties (each id asking with its own values and with the others'), ids next
// to the ties' members and one unknown id.
std::vector<server::RankQuery> tieQueries(const StoredRows& rows) {
    std::vector<server::RankQuery> queries;
    for (const Player& p : rows.players) {
        queries.push_back({p.uid, p.trophies, p.games, 3, 10});
        // For a player with id 12 this asks as id 11 with 0 trophies and 1 game, so the id alone
        // decides on which side of that player it falls when the other values are equal.
        queries.push_back({p.uid - 1, 0, 1, 3, 10});
    }
    queries.push_back({77, 0, 2, 3, 10});
    return queries;
}

// The assertions in here end only this helper, not the calling test, because each `ASSERT` returns
// from the function it stands in.
void expectUpgradedCountsMatch(server::Storage& storage, const StoredRows& rows) {
    // Without these minimums an empty or unread table would make the comparisons below pass with
    // nothing compared.
    ASSERT_GT(rows.players.size(), 50u);
    ASSERT_GT(rows.daily.size(), 40u);
    expectRanksMatch(storage, rows.players, tieQueries(rows));
    expectDailyPlacesMatch(storage, rows.daily, 20811, 10);
    expectDailyPlacesMatch(storage, rows.daily, 20810, 10);
    int64_t players = 0;
    ASSERT_EQ(storage.countPlayers(players), server::StorageStatus::Ok);
    // Rows without progress are in the table but must not be counted as players.
    EXPECT_EQ(players, std::count_if(rows.players.begin(), rows.players.end(),
                                     [](const Player& p) { return p.hasProgress; }));
}

StoredRows sqliteRows(const std::string& path) {
    StoredRows rows;
    sqlite3* db = nullptr;
    // `EXPECT`, not `ASSERT`: a function that returns a value cannot use the macros that return
    // early.
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    for (bool player : {true, false}) {
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, player ? kPlayersSql : kDailySql, -1, &s, nullptr),
                  SQLITE_OK);
        // Ends at the last row and also on an error, in which case fewer rows come back.
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::vector<int64_t> v;
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                v.push_back(sqlite3_column_int64(s, c));
            addRow(rows, player, v);
        }
        // SQLite refuses to close a connection that still has an unfinalized statement, so this
        // must come before `sqlite3_close`.
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return rows;
}

// The Postgres counterpart of `sqliteRows`. A failed query has zero tuples and so gives no rows,
// which the minimum sizes in `expectUpgradedCountsMatch` then report.
StoredRows postgresRows(const std::string& connection) {
    StoredRows rows;
    PGconn* conn = PQconnectdb(connection.c_str());
    for (bool player : {true, false}) {
        PGresult* r = PQexec(conn, player ? kPlayersSql : kDailySql);
        for (int row = 0; row < PQntuples(r); ++row) {
            std::vector<int64_t> v;
            // libpq hands values over as text by default, hence the parsing into integers.
            for (int c = 0; c < PQnfields(r); ++c)
                v.push_back(std::strtoll(PQgetvalue(r, row, c), nullptr, 10));
            addRow(rows, player, v);
        }
        PQclear(r);
    }
    PQfinish(conn);
    return rows;
}

TEST(SchemaVersion, SqliteFileOfVersion2CountsItsTiesAndDaysAndKeepsEveryRow) {
    TempDir dir;
    std::string path = dir.path() + "/v2.sqlite3";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    ASSERT_EQ(
        sqlite3_exec(db, testDataText("schema-2-sqlite.sql").c_str(), nullptr, nullptr, &message),
        SQLITE_OK)
        << (message != nullptr ? message : "");
    sqlite3_close(db);
    // Shows that the script itself set version 2, so that the following `open` really has an
    // upgrade to do.
    ASSERT_EQ(fileSchemaVersion(path), 2);
    // Must be read before the storage opens the file; afterwards the rows would already have been
    // through the upgrade.
    const StoredRows before = sqliteRows(path);
    {
        server::SqliteStorage storage(path, 2);
        std::string error;
        ASSERT_TRUE(storage.open(error)) << error;
        EXPECT_EQ(fileSchemaVersion(path), server::kSchemaVersion);
        expectUpgradedCountsMatch(storage, before);
    }
    const StoredRows after = sqliteRows(path);
    EXPECT_EQ(after.players.size(), before.players.size());
    EXPECT_EQ(after.daily.size(), before.daily.size());
    // A second start counts nothing twice.
    server::SqliteStorage storage(path, 2);
    std::string error;
    ASSERT_TRUE(storage.open(error)) << error;
    // Counts added a second time would no longer agree with the rows, even though the rows
    // themselves had not changed.
    expectUpgradedCountsMatch(storage, after);
}

TEST(SchemaVersion, PostgresDatabaseOfVersion2CountsItsTiesAndDaysAndKeepsEveryRow) {
    PostgresSchema schema;
    if (!schema.create())
        GTEST_SKIP() << kNoPostgres;
    PGconn* conn = PQconnectdb(schema.connection().c_str());
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK);
    // By default libpq prints the server's notices to stderr; the empty handler keeps them out of
    // the test output.
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    // One `PQexec` runs all statements of the script and returns the result of the last one, or
    // the error at which it stopped.
    PGresult* r = PQexec(conn, testDataText("schema-2-postgres.sql").c_str());
    ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(conn);
    PQclear(r);
    PQfinish(conn);
    const StoredRows before = postgresRows(schema.connection());
    {
        server::PostgresStorage storage(schema.connection(), 2);
        std::string error;
        ASSERT_TRUE(storage.open(error)) << error;
        expectUpgradedCountsMatch(storage, before);
    }
    const StoredRows after = postgresRows(schema.connection());
    EXPECT_EQ(after.players.size(), before.players.size());
    EXPECT_EQ(after.daily.size(), before.daily.size());
    server::PostgresStorage storage(schema.connection(), 2);
    std::string error;
    ASSERT_TRUE(storage.open(error)) << error;
    expectUpgradedCountsMatch(storage, after);
}

TEST(SchemaVersion, FileNewerThanTheProgramIsRefusedAndLeftAsItWas) {
    TempDir dir;
    std::string path = dir.path() + "/new.sqlite3";
    {
        // Opening a path that does not exist yet creates a database at the current version, which
        // is then altered by hand.
        server::SqliteStorage storage(path);
        std::string error;
        ASSERT_TRUE(storage.open(error)) << error;
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    std::string newer = "PRAGMA user_version = " + std::to_string(server::kSchemaVersion + 1);
    ASSERT_EQ(sqlite3_exec(db, newer.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    server::SqliteStorage storage(path);
    std::string error;
    EXPECT_FALSE(storage.open(error));
    EXPECT_NE(error.find("schema version " + std::to_string(server::kSchemaVersion + 1)),
              std::string::npos)
        << error;
    EXPECT_NE(error.find("newer"), std::string::npos) << error;
    // The refused `open` must not have written its own, lower version over the recorded one.
    EXPECT_EQ(fileSchemaVersion(path), server::kSchemaVersion + 1);
}

TEST(SchemaVersion, PostgresRecordsItsVersionAndRefusesANewerOne) {
    PostgresSchema schema;
    if (!schema.create())
        GTEST_SKIP() << kNoPostgres;
    std::string error;
    {
        server::PostgresStorage storage(schema.connection(), 1);
        // `storage` stays open while `again` starts, so the second start also works beside a
        // running first one.
        ASSERT_TRUE(storage.open(error)) << error;
        // A second start finds the version and applies nothing again.
        server::PostgresStorage again(schema.connection(), 1);
        ASSERT_TRUE(again.open(error)) << error;
    }
    PGconn* conn = PQconnectdb(schema.connection().c_str());
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK);
    PGresult* r = PQexec(conn, "SELECT version FROM schema_version");
    // Two starts must leave a single version row, not one row per start.
    ASSERT_EQ(PQntuples(r), 1);
    EXPECT_EQ(std::atoi(PQgetvalue(r, 0, 0)), server::kSchemaVersion);
    PQclear(r);
    // The update returns a result object too, which is freed at once.
    PQclear(PQexec(conn, "UPDATE schema_version SET version = version + 1"));
    PQfinish(conn);

    server::PostgresStorage storage(schema.connection(), 1);
    EXPECT_FALSE(storage.open(error));
    EXPECT_NE(error.find("newer"), std::string::npos) << error;
}

}  // namespace
}  // namespace servertest

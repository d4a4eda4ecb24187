// The schema version: a data file from before versions were recorded (made by the previous
// program, committed as tests/data/server/schema-before-versions.sqlite3) upgrades itself once and
// keeps every row; data newer than this program is refused and left untouched.

#include <sqlite3.h>

#include <filesystem>

#include "PostgresSchema.h"
#include "ServerFixture.h"
#include "server/core/PostgresStorage.h"
#include "server/core/SchemaVersion.h"

namespace servertest {
namespace {

int fileSchemaVersion(const std::string& path) {
    sqlite3* db = nullptr;
    int version = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_exec(
            db, "PRAGMA user_version",
            [](void* out, int, char** values, char**) {
                *static_cast<int*>(out) = std::atoi(values[0]);
                return 0;
            },
            &version, nullptr);
    }
    sqlite3_close(db);
    return version;
}

TEST(SchemaVersion, FileFromBeforeVersionsUpgradesOnceAndKeepsEveryRow) {
    TempDir dir;
    std::string path = dir.path() + "/old.sqlite3";
    std::filesystem::copy_file(
        std::string(PAWPAIRS_TEST_DATA) + "server/schema-before-versions.sqlite3", path);
    ASSERT_EQ(fileSchemaVersion(path), 0);
    {
        server::SqliteStorage storage(path, 2);
        std::string error;
        ASSERT_TRUE(storage.open(error)) << error;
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
        ASSERT_EQ(storage.updateUser(101, 2, columns), server::StorageStatus::Ok);
    }
    // A second start applies nothing again and finds the write.
    server::SqliteStorage storage(path, 2);
    std::string error;
    ASSERT_TRUE(storage.open(error)) << error;
    EXPECT_EQ(fileSchemaVersion(path), server::kSchemaVersion);
    server::StoredUser user;
    ASSERT_EQ(storage.readUser(101, user), server::StorageStatus::Ok);
    EXPECT_EQ(user.version, 3);
}

TEST(SchemaVersion, FileNewerThanTheProgramIsRefusedAndLeftAsItWas) {
    TempDir dir;
    std::string path = dir.path() + "/new.sqlite3";
    {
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
    EXPECT_EQ(fileSchemaVersion(path), server::kSchemaVersion + 1);
}

TEST(SchemaVersion, PostgresRecordsItsVersionAndRefusesANewerOne) {
    PostgresSchema schema;
    if (!schema.create())
        GTEST_SKIP() << kNoPostgres;
    std::string error;
    {
        server::PostgresStorage storage(schema.connection(), 1);
        ASSERT_TRUE(storage.open(error)) << error;
        // A second start finds the version and applies nothing again.
        server::PostgresStorage again(schema.connection(), 1);
        ASSERT_TRUE(again.open(error)) << error;
    }
    PGconn* conn = PQconnectdb(schema.connection().c_str());
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK);
    PGresult* r = PQexec(conn, "SELECT version FROM schema_version");
    ASSERT_EQ(PQntuples(r), 1);
    EXPECT_EQ(std::atoi(PQgetvalue(r, 0, 0)), server::kSchemaVersion);
    PQclear(r);
    PQclear(PQexec(conn, "UPDATE schema_version SET version = version + 1"));
    PQfinish(conn);

    server::PostgresStorage storage(schema.connection(), 1);
    EXPECT_FALSE(storage.open(error));
    EXPECT_NE(error.find("newer"), std::string::npos) << error;
}

}  // namespace
}  // namespace servertest

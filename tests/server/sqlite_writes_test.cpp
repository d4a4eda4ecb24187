// The SQLite storage's write path: writes of several threads committed together, a batch that
// does not commit acknowledging none of its writes, checkpoints that keep the log bounded, and
// the file layer that writes each log frame at once.

#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "ServerFixture.h"
#include "server/core/SqliteFrameWrites.h"
#include "server/core/SqliteGroupCommit.h"

namespace servertest {
namespace {

using server::SqliteGroupCommit;
using server::StorageStatus;

// A file with one table of counters, k -> v, written through one connection.
class GroupCommitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(sqlite3_open((_dir.path() + "/g.sqlite3").c_str(), &_db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(_db,
                               "PRAGMA journal_mode = WAL; CREATE TABLE t (k INTEGER PRIMARY KEY, "
                               "v INTEGER NOT NULL); INSERT INTO t VALUES (1, 0);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        ASSERT_TRUE(_writes.reset(_db));
    }
    void TearDown() override {
        _writes.reset(nullptr);
        sqlite3_close(_db);
    }

    // A write running one statement; the status a constraint error or no change gives.
    SqliteGroupCommit::Write statement(std::string sql) {
        return [this, sql] {
            int rc = sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, nullptr);
            if (rc == SQLITE_CONSTRAINT)
                return StorageStatus::Conflict;
            if (rc != SQLITE_OK)
                return StorageStatus::Failed;
            return sqlite3_changes(_db) == 1 ? StorageStatus::Ok : StorageStatus::Conflict;
        };
    }

    // Runs the writes from threads of their own, all in one batch: they are handed in while a
    // pause holds the connection, and the batch starts when it ends.
    std::vector<StorageStatus> runInOneBatch(const std::vector<SqliteGroupCommit::Write>& writes) {
        std::vector<StorageStatus> results(writes.size(), StorageStatus::Failed);
        std::vector<std::thread> threads;
        {
            SqliteGroupCommit::Pause pause(_writes);
            for (size_t i = 0; i < writes.size(); ++i) {
                threads.emplace_back([&, i] { results[i] = _writes.run(writes[i]); });
                // One by one, so that the batch keeps the order of the list.
                while (_writes.waitingWrites() < i + 1)
                    std::this_thread::yield();
            }
        }
        for (auto& t : threads)
            t.join();
        return results;
    }

    // What another connection reads, i.e. what was committed.
    std::vector<std::pair<int, int>> committedRows() {
        sqlite3* reader = nullptr;
        sqlite3_open((_dir.path() + "/g.sqlite3").c_str(), &reader);
        std::vector<std::pair<int, int>> rows;
        sqlite3_exec(
            reader, "SELECT k, v FROM t ORDER BY k",
            [](void* out, int, char** values, char**) {
                static_cast<std::vector<std::pair<int, int>>*>(out)->emplace_back(
                    std::atoi(values[0]), std::atoi(values[1]));
                return 0;
            },
            &rows, nullptr);
        sqlite3_close(reader);
        return rows;
    }

    TempDir _dir;
    sqlite3* _db = nullptr;
    SqliteGroupCommit _writes;
};

TEST_F(GroupCommitTest, WritesOfOneBatchCommitOnceInOrderAndFailAlone) {
    uint64_t before = _writes.commits();
    std::vector<StorageStatus> results = runInOneBatch({
        statement("UPDATE t SET v = 1 WHERE k = 1 AND v = 0"),
        // Same expected value: the first write of the batch moved it on.
        statement("UPDATE t SET v = 1 WHERE k = 1 AND v = 0"),
        statement("INSERT INTO t VALUES (2, 5)"),
        statement("INSERT INTO t VALUES (2, 6)"),  // key taken by the write before
        statement("INSERT INTO t VALUES (3, 7)"),
    });
    EXPECT_EQ(results, (std::vector<StorageStatus>{StorageStatus::Ok, StorageStatus::Conflict,
                                                   StorageStatus::Ok, StorageStatus::Conflict,
                                                   StorageStatus::Ok}));
    EXPECT_EQ(_writes.commits(), before + 1);
    EXPECT_EQ(committedRows(), (std::vector<std::pair<int, int>>{{1, 1}, {2, 5}, {3, 7}}));
}

TEST_F(GroupCommitTest, ABatchRolledBackAcknowledgesNoneOfItsWrites) {
    // A write whose error ends the transaction (as a full disk does) takes the writes before it
    // in the batch along: none of them may report success.
    std::vector<StorageStatus> results = runInOneBatch({
        statement("INSERT INTO t VALUES (2, 5)"),
        [this] {
            sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
            return StorageStatus::Failed;
        },
        statement("INSERT INTO t VALUES (3, 7)"),
    });
    EXPECT_EQ(results, std::vector<StorageStatus>(3, StorageStatus::Failed));
    EXPECT_EQ(committedRows(), (std::vector<std::pair<int, int>>{{1, 0}}));
    // The connection takes the next write as usual.
    EXPECT_EQ(_writes.run(statement("INSERT INTO t VALUES (4, 8)")), StorageStatus::Ok);
    EXPECT_EQ(committedRows(), (std::vector<std::pair<int, int>>{{1, 0}, {4, 8}}));
}

TEST_F(GroupCommitTest, ManyThreadsShareCommitsAndEveryAcknowledgedWriteIsStored) {
    constexpr int kThreads = 8;
    constexpr int kWritesEach = 200;
    uint64_t before = _writes.commits();
    std::vector<std::thread> threads;
    std::atomic<int> acknowledged{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kWritesEach; ++i) {
                std::string key = std::to_string(100 + t * kWritesEach + i);
                if (_writes.run(statement("INSERT INTO t VALUES (" + key + ", 1)")) ==
                    StorageStatus::Ok)
                    ++acknowledged;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(acknowledged.load(), kThreads * kWritesEach);
    EXPECT_EQ(committedRows().size(), 1u + kThreads * kWritesEach);
    // Writes arriving while a batch commits wait for the next one together.
    EXPECT_LT(_writes.commits() - before, static_cast<uint64_t>(kThreads * kWritesEach));
}

TEST(SqliteCheckpoints, TheLogStaysBoundedUnderWritesAndReads) {
    TempDir dir;
    std::string path = dir.path() + "/c.sqlite3";
    server::SqliteStorage storage(path, 4);
    std::string error;
    ASSERT_TRUE(storage.open(error)) << error;
    std::string record(600, 'r');
    record = "{\"r\":\"" + record + "\"}";
    server::UserColumns columns;
    columns.record = record;
    columns.hasProgress = true;
    for (int uid = 1; uid <= 4; ++uid)
        ASSERT_EQ(storage.insertUser(uid, 1, columns), StorageStatus::Ok);

    // Four writers and two readers; each update writes several log pages, so without
    // checkpoints the log would pass 100 MB.
    constexpr int kUpdatesEach = 3000;
    std::atomic<bool> writing{true};
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int uid = 1; uid <= 4; ++uid) {
        threads.emplace_back([&, uid] {
            server::UserColumns c = columns;
            for (int version = 1; version <= kUpdatesEach; ++version) {
                c.trophies = version;
                if (storage.updateUser(uid, version, c) != StorageStatus::Ok)
                    ++failures;
            }
        });
    }
    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r) {
        readers.emplace_back([&] {
            server::StoredUser user;
            while (writing.load())
                storage.readUser(1, user);
        });
    }
    for (auto& t : threads)
        t.join();
    writing = false;
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_GT(storage.checkpoints(), 0u);
    // The log starts over once copied: its file holds what came between two checkpoints, far
    // less than everything written to it (a log that never starts over holds all of it).
    uint64_t written = storage.logPagesWritten() * 4096;
    EXPECT_GT(written, 50u * 1024 * 1024);
    EXPECT_LT(std::filesystem::file_size(path + "-wal"), written / 2);
    server::StoredUser user;
    ASSERT_EQ(storage.readUser(4, user), StorageStatus::Ok);
    EXPECT_EQ(user.version, kUpdatesEach + 1);
}

}  // namespace
}  // namespace servertest

namespace servertest {
namespace {

// A log file opened through the frame layer directly: a header waiting for its page is written
// before anything else reaches the file, and a header with its page lands as written.
TEST(SqliteFrameWrites, EveryWriteReachesTheFileInPlace) {
    TempDir dir;
    // A log belongs to a database file, whose permissions it takes.
    std::ofstream(dir.path() + "/x").put('\0');
    std::string path = dir.path() + "/x-wal";
    const char* name = server::sqliteFrameWritesVfs();
    ASSERT_NE(name, nullptr);
    sqlite3_vfs* vfs = sqlite3_vfs_find(name);
    ASSERT_NE(vfs, nullptr);
    std::vector<char> memory(static_cast<size_t>(vfs->szOsFile));
    auto* file = reinterpret_cast<sqlite3_file*>(memory.data());
    int flags = SQLITE_OPEN_WAL | SQLITE_OPEN_CREATE | SQLITE_OPEN_READWRITE;
    ASSERT_EQ(vfs->xOpen(vfs, path.c_str(), file, flags, nullptr), SQLITE_OK);
    const sqlite3_io_methods* io = file->pMethods;

    std::string header(24, 'h');
    std::string page(4096, 'p');
    std::string other(100, 'o');
    // A header and its page; a header followed by a write elsewhere; a header, then a read.
    EXPECT_EQ(io->xWrite(file, header.data(), 24, 32), SQLITE_OK);
    EXPECT_EQ(io->xWrite(file, page.data(), 4096, 56), SQLITE_OK);
    EXPECT_EQ(io->xWrite(file, header.data(), 24, 5000), SQLITE_OK);
    EXPECT_EQ(io->xWrite(file, other.data(), 100, 6000), SQLITE_OK);
    EXPECT_EQ(io->xWrite(file, header.data(), 24, 7000), SQLITE_OK);
    char back[24] = {};
    EXPECT_EQ(io->xRead(file, back, 24, 7000), SQLITE_OK);
    EXPECT_EQ(std::string(back, 24), header);
    // A header last of all is written when the file closes.
    EXPECT_EQ(io->xWrite(file, header.data(), 24, 8000), SQLITE_OK);
    EXPECT_EQ(io->xClose(file), SQLITE_OK);

    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bytes.size(), 8024u);
    EXPECT_EQ(bytes.substr(32, 24), header);
    EXPECT_EQ(bytes.substr(56, 4096), page);
    EXPECT_EQ(bytes.substr(5000, 24), header);
    EXPECT_EQ(bytes.substr(6000, 100), other);
    EXPECT_EQ(bytes.substr(7000, 24), header);
    EXPECT_EQ(bytes.substr(8000, 24), header);
}

// The files as a crash would leave them (copied while the storage is open, the log not yet
// copied back) open with SQLite's own layer and hold every acknowledged write: the log's
// frames, checksums included, are exactly what SQLite wrote.
TEST(SqliteFrameWrites, ALogLeftByACrashRecoversEveryAcknowledgedWrite) {
    TempDir dir;
    std::string path = dir.path() + "/s.sqlite3";
    server::SqliteStorage storage(path, 2);
    std::string error;
    ASSERT_TRUE(storage.open(error)) << error;
    server::UserColumns columns;
    columns.hasProgress = true;
    for (int uid = 1; uid <= 20; ++uid) {
        columns.record = "{\"uid\":" + std::to_string(uid) + "}";
        ASSERT_EQ(storage.insertUser(uid, 1, columns), StorageStatus::Ok);
        for (int version = 1; version <= 5; ++version) {
            columns.trophies = uid * version;
            ASSERT_EQ(storage.updateUser(uid, version, columns), StorageStatus::Ok);
        }
    }
    ASSERT_EQ(storage.checkpoints(), 0u);
    std::string copy = dir.path() + "/copy.sqlite3";
    std::filesystem::copy_file(path, copy);
    std::filesystem::copy_file(path + "-wal", copy + "-wal");

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    std::string rows;
    char* message = nullptr;
    ASSERT_EQ(sqlite3_exec(
                  db, "SELECT COUNT(*), SUM(version), SUM(trophies) FROM users",
                  [](void* out, int, char** values, char**) {
                      *static_cast<std::string*>(out) =
                          std::string(values[0]) + " " + values[1] + " " + values[2];
                      return 0;
                  },
                  &rows, &message),
              SQLITE_OK)
        << (message != nullptr ? message : "");
    sqlite3_close(db);
    // 20 players at version 6 with 5 x uid trophies.
    EXPECT_EQ(rows, "20 120 1050");
}

}  // namespace
}  // namespace servertest

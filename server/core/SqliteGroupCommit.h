#pragma once

// Group commit for one SQLite connection that does all of a process's writes. Request threads
// hand in their writes; the first to find the connection free runs every write waiting at that
// moment in one transaction and commits once, then wakes the others. A write's result is given
// back only after its transaction committed: when a batch fails to commit, every write of it
// reports Failed, so nothing acknowledged is lost. Writes of one batch run in the order they came
// and see each other, so they behave as if run one after the other.

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "server/core/MetricsHistogram.h"
#include "server/core/Storage.h"

namespace server {

class SqliteGroupCommit {
public:
    // One write: statements on the writing connection, no transaction control of its own.
    using Write = std::function<StorageStatus()>;

    SqliteGroupCommit();
    SqliteGroupCommit(const SqliteGroupCommit&) = delete;
    SqliteGroupCommit& operator=(const SqliteGroupCommit&) = delete;
    ~SqliteGroupCommit();

    // The connection the writes run on; prepares the transaction statements. Call while no
    // write runs. False when they cannot be prepared.
    bool reset(sqlite3* db);

    // Runs the write inside a batch's transaction and returns its result once that transaction
    // committed; Failed when it did not, or without a connection.
    StorageStatus run(const Write& write);

    // Holds off every batch while it lives, after the running one finished: for a checkpoint that
    // must find no writer at work.
    class Pause {
    public:
        explicit Pause(SqliteGroupCommit& owner);
        ~Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        SqliteGroupCommit& _owner;
    };

    // How many transactions have committed (for tests and benchmarks: writes per commit).
    uint64_t commits() const;
    // Writes handed in and not yet taken into a batch (for tests).
    size_t waitingWrites() const;
    // For the metrics page: writes per committed transaction, and seconds from a write handed in
    // to its result.
    MetricsHistogram::Snapshot batchSizes() const { return _batchSizes.snapshot(); }
    MetricsHistogram::Snapshot waitTimes() const { return _waitTimes.snapshot(); }

private:
    struct Pending {
        const Write* write = nullptr;
        StorageStatus status = StorageStatus::Failed;
        // Its batch ran and status is final; set under the lock, also watched without it.
        std::atomic<bool> done{false};
    };

    // Runs the batch in one transaction and sets each write's status.
    void commitBatch(const std::vector<Pending*>& batch);
    void finalizeStatements();

    sqlite3* _db = nullptr;
    sqlite3_stmt* _begin = nullptr;
    sqlite3_stmt* _commit = nullptr;
    sqlite3_stmt* _rollback = nullptr;

    mutable std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<Pending*> _waiting;
    // A batch runs, or a pause holds the connection; set under the lock, also watched without it.
    std::atomic<bool> _busy{false};
    // Waiters watch for a while before they sleep only where cores are left for the batch.
    const bool _spinFirst;
    uint64_t _commits = 0;
    MetricsHistogram _batchSizes{{1, 2, 4, 8, 16, 32, 64, 128, 256}, 1};
    MetricsHistogram _waitTimes{MetricsHistogram::secondsBounds(), 1e-9};
};

}  // namespace server

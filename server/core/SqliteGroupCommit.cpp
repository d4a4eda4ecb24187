#include "server/core/SqliteGroupCommit.h"

#include <sched.h>

#include <chrono>
#include <thread>

namespace server {

namespace {

constexpr std::chrono::microseconds kSpinTime{50};

// One turn of a busy wait: tells the core a loop is waiting, without giving the core away.
void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

bool stepOnce(sqlite3_stmt* statement) {
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    return rc == SQLITE_DONE;
}

// The cores this process may run on (a container or an affinity mask may allow fewer than the
// machine has).
int usableCores() {
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof(cores), &cores) == 0)
        return CPU_COUNT(&cores);
    return static_cast<int>(std::thread::hardware_concurrency());
}

}  // namespace

SqliteGroupCommit::SqliteGroupCommit() : _spinFirst(usableCores() >= 4) {}

SqliteGroupCommit::~SqliteGroupCommit() {
    finalizeStatements();
}

void SqliteGroupCommit::finalizeStatements() {
    for (sqlite3_stmt** s : {&_begin, &_commit, &_rollback}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
}

bool SqliteGroupCommit::reset(sqlite3* db) {
    std::lock_guard<std::mutex> lock(_mutex);
    finalizeStatements();
    _db = db;
    if (db == nullptr)
        return true;
    // IMMEDIATE takes the write lock at once: a batch never fails half way for another writer.
    bool ok = sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &_begin, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db, "COMMIT", -1, &_commit, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db, "ROLLBACK", -1, &_rollback, nullptr) == SQLITE_OK;
    if (!ok) {
        finalizeStatements();
        _db = nullptr;
    }
    return ok;
}

StorageStatus SqliteGroupCommit::run(const Write& write) {
    // Metrics: the wait is observed however the call returns.
    struct WaitTimer {
        MetricsHistogram& histogram;
        std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        ~WaitTimer() {
            histogram.observe(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    } waitTimer{_waitTimes};
    Pending mine;
    mine.write = &write;
    std::unique_lock<std::mutex> lock(_mutex);
    if (_db == nullptr)
        return StorageStatus::Failed;
    _waiting.push_back(&mine);
    if (_busy && _spinFirst) {
        // A batch takes tens of microseconds: with cores to spare, watching for its end is
        // quicker than sleeping and being woken.
        lock.unlock();
        auto until = std::chrono::steady_clock::now() + kSpinTime;
        for (int i = 1; !mine.done && _busy; ++i) {
            if (i % 64 == 0 && std::chrono::steady_clock::now() > until)
                break;
            relax();
        }
        lock.lock();
    }
    _changed.wait(lock, [&] { return mine.done || !_busy; });
    if (mine.done)
        return mine.status;
    // The connection is free and this write still waits: run everything waiting now.
    _busy = true;
    std::vector<Pending*> batch;
    batch.swap(_waiting);
    lock.unlock();
    commitBatch(batch);
    lock.lock();
    for (Pending* pending : batch)
        pending->done = true;
    _busy = false;
    lock.unlock();
    _changed.notify_all();
    return mine.status;
}

void SqliteGroupCommit::commitBatch(const std::vector<Pending*>& batch) {
    for (Pending* pending : batch)
        pending->status = StorageStatus::Failed;
    if (!stepOnce(_begin))
        return;
    for (Pending* pending : batch) {
        pending->status = (*pending->write)();
        // Some errors (a full disk, no memory) roll the whole transaction back: then none of the
        // batch's writes is kept, including those that reported success.
        if (sqlite3_get_autocommit(_db)) {
            for (Pending* each : batch)
                each->status = StorageStatus::Failed;
            return;
        }
    }
    if (!stepOnce(_commit)) {
        if (!sqlite3_get_autocommit(_db))
            stepOnce(_rollback);
        for (Pending* pending : batch)
            pending->status = StorageStatus::Failed;
        return;
    }
    _batchSizes.observe(static_cast<double>(batch.size()));  // metrics
    std::lock_guard<std::mutex> lock(_mutex);
    ++_commits;
}

uint64_t SqliteGroupCommit::commits() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _commits;
}

size_t SqliteGroupCommit::waitingWrites() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _waiting.size();
}

SqliteGroupCommit::Pause::Pause(SqliteGroupCommit& owner) : _owner(owner) {
    std::unique_lock<std::mutex> lock(_owner._mutex);
    _owner._changed.wait(lock, [this] { return !_owner._busy; });
    _owner._busy = true;
}

SqliteGroupCommit::Pause::~Pause() {
    {
        std::lock_guard<std::mutex> lock(_owner._mutex);
        _owner._busy = false;
    }
    _owner._changed.notify_all();
}

}  // namespace server

#include "server/core/SqliteGroupCommit.h"

namespace server {

namespace {

bool stepOnce(sqlite3_stmt* statement) {
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    return rc == SQLITE_DONE;
}

}  // namespace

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
    Pending mine;
    mine.write = &write;
    std::unique_lock<std::mutex> lock(_mutex);
    if (_db == nullptr)
        return StorageStatus::Failed;
    _waiting.push_back(&mine);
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

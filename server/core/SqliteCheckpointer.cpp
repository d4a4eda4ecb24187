#include "server/core/SqliteCheckpointer.h"

#include "server/core/SqliteFrameWrites.h"

#include <chrono>

namespace server {

bool SqliteCheckpointer::start(const std::string& path, sqlite3* writer, std::string& error) {
    stop();
    // The connection has to find the file in log mode itself, or its checkpoints do nothing.
    if (sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK ||
        sqlite3_exec(_db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;", nullptr,
                     nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(_db);
        _db = nullptr;
        error = "sqlite: cannot open the database file for checkpoints";
        return false;
    }
    // The restart waits for readers still on the log while the writes are held off: ours leave
    // within microseconds; one of another process (a tool with a long read) gets 20 ms, then the
    // log starts over at a later pass instead.
    sqlite3_busy_handler(
        _db,
        [](void*, int attempts) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            return attempts < 200 ? 1 : 0;
        },
        nullptr);
    _writer = writer;
    _stopping = false;
    _pages = 0;
    _copied = 0;
    _lastPages = 0;
    // Replaces the writer's automatic checkpoints, which would run inside a request.
    sqlite3_wal_hook(writer, &SqliteCheckpointer::noteCommit, this);
    _thread = std::thread([this] { loop(); });
    return true;
}

void SqliteCheckpointer::stop() {
    if (_writer != nullptr) {
        sqlite3_wal_hook(_writer, nullptr, nullptr);
        _writer = nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    if (_thread.joinable())
        _thread.join();
    sqlite3_close(_db);
    _db = nullptr;
}

int SqliteCheckpointer::noteCommit(void* self, sqlite3*, const char*, int pages) {
    auto* checkpointer = static_cast<SqliteCheckpointer*>(self);
    bool due = false;
    {
        std::lock_guard<std::mutex> lock(checkpointer->_mutex);
        // A smaller log than after the commit before: it started over.
        int last = checkpointer->_lastPages;
        checkpointer->_pagesWritten += pages >= last ? pages - last : pages;
        if (pages < last)
            checkpointer->_copied = 0;
        checkpointer->_lastPages = pages;
        checkpointer->_pages = pages;
        due = checkpointer->due();
    }
    if (due)
        checkpointer->_wake.notify_one();
    return SQLITE_OK;
}

void SqliteCheckpointer::loop() {
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _stopping || due(); });
        if (_stopping)
            return;
        const int seen = _pages;
        lock.unlock();
        int copied = checkpoint();
        lock.lock();
        // A failed pass waits for as many new pages as a copied one. Commits during the pass
        // may have started the log over already (a smaller log than the pass saw): then nothing
        // of the new log is copied.
        if (copied < 0)
            copied = seen;
        _copied = copied <= _pages ? copied : 0;
        ++_checkpoints;
    }
}

int SqliteCheckpointer::checkpoint() {
    int logPages = 0;
    int copied = 0;
    if (sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &copied) !=
        SQLITE_OK)
        return -1;
    if (logPages < kRestartPages)
        return copied;
    // Under steady writes the log is never wholly copied, so it would grow for good. Copy what
    // came in during that pass while no write runs (a few pages and the file syncs) and wait for
    // the readers still on the log (microseconds): the next write starts the log over.
    // When a reader keeps it from finishing, the passive pass's pages stay the copied ones.
    SqliteGroupCommit::Pause pause(_writes);
    int restarted = 0;
    if (sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_RESTART, &logPages, &restarted) ==
        SQLITE_OK)
        copied = restarted;
    return copied;
}

uint64_t SqliteCheckpointer::logPagesWritten() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _pagesWritten;
}

uint64_t SqliteCheckpointer::checkpoints() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _checkpoints;
}

}  // namespace server

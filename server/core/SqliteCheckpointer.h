#pragma once

// Copies the write-ahead log back into the database file on a thread of its own, so that no
// request waits for a checkpoint and its file syncs. The writing connection reports the log's
// size after each commit; past a threshold the thread checkpoints while writes go on. Once the
// log is long, a last short pass runs with the writes held off: the log is then wholly copied
// and the next write starts it over from the beginning, which keeps the file bounded.

#include <sqlite3.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "server/core/SqliteGroupCommit.h"

namespace server {

class SqliteCheckpointer {
public:
    // Log pages not yet copied that start a checkpoint (SQLite's own default threshold), and
    // log pages that make it hold the writes off briefly so that the log starts over (about
    // 32 MB of log). Counting only pages not yet copied keeps a pass (two file syncs) from
    // following every commit once the log is long.
    static constexpr int kCheckpointPages = 1000;
    static constexpr int kRestartPages = 8000;

    explicit SqliteCheckpointer(SqliteGroupCommit& writes) : _writes(writes) {}
    SqliteCheckpointer(const SqliteCheckpointer&) = delete;
    SqliteCheckpointer& operator=(const SqliteCheckpointer&) = delete;
    ~SqliteCheckpointer() { stop(); }

    // Takes over the checkpoints of `writer` (its automatic ones stop) with a connection of its
    // own to the file at path. False with a message when that connection cannot be opened.
    bool start(const std::string& path, sqlite3* writer, std::string& error);
    // Ends the thread and closes its connection; the writer's log is then no longer watched.
    void stop();

    // Checkpoints run so far, and pages the writer appended to the log in all (for tests: a
    // log that keeps starting over stays far smaller than all it was given).
    uint64_t checkpoints() const;
    uint64_t logPagesWritten() const;

private:
    static int noteCommit(void* self, sqlite3* db, const char* name, int pages);
    void loop();
    // A pass is due; call with the mutex held.
    bool due() const { return _pages - _copied >= kCheckpointPages; }
    // One pass; the log pages it copied (all of them when the log then starts over), -1 when
    // it failed.
    int checkpoint();

    SqliteGroupCommit& _writes;
    sqlite3* _db = nullptr;
    sqlite3* _writer = nullptr;
    std::thread _thread;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    int _pages = 0;      // in the log after the last commit, as reported
    int _copied = 0;     // of those, copied into the file by the last pass; 0 once it started over
    int _lastPages = 0;  // in the log after the commit before
    uint64_t _pagesWritten = 0;
    bool _stopping = false;
    uint64_t _checkpoints = 0;
};

}  // namespace server

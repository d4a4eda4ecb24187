#pragma once

// The application record as the request threads read it: kept in memory, read again from the
// storage when it was written through the same storage object or when the copy is older than
// its age limit (writes by the admin command or another instance show within that time).

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "server/core/Storage.h"

namespace server {

class ApplicationCache {
public:
    struct Snapshot {
        std::string json;  // the record with "version" set, as the game receives it
        int version = 0;
        bool maintenance = false;
    };

    explicit ApplicationCache(Storage& storage,
                              std::chrono::milliseconds maxAge = std::chrono::milliseconds(1000))
        : _storage(storage), _maxAge(maxAge) {}

    // The current record; null when it cannot be read or parsed.
    std::shared_ptr<const Snapshot> current();

private:
    Storage& _storage;
    std::chrono::milliseconds _maxAge;
    std::mutex _mutex;
    std::shared_ptr<const Snapshot> _snapshot;
    std::chrono::steady_clock::time_point _readAt;
    uint64_t _writesSeen = 0;
};

}  // namespace server

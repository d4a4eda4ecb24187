/*
 * Gives request threads a shared, read-only copy of the application record, reading storage again
 * under one mutex when the copy is missing, too old or older than the last counted write.
 */
#include "server/core/ApplicationCache.h"

#include "server/core/ApplicationRecord.h"
#include "server/core/Json.h"

namespace server {

std::shared_ptr<const ApplicationCache::Snapshot> ApplicationCache::current() {
    std::lock_guard<std::mutex> lock(_mutex);
    auto now = std::chrono::steady_clock::now();
    uint64_t writes = _storage.applicationWrites();
    if (_snapshot && writes == _writesSeen && now - _readAt < _maxAge)
        return _snapshot;
    // The write count is taken before reading, so that a write during the read is read again.
    rapidjson::Document record;
    if (!readApplicationRecord(_storage, record)) {
        // Dropping the old copy makes a failed read show at once, and the next call tries storage
        // again. A caller still holding an earlier snapshot keeps it alive through its own
        // pointer.
        _snapshot.reset();
        return nullptr;
    }
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->json = writeJson(record);
    auto version = record.FindMember("version");
    if (version != record.MemberEnd() && version->value.IsInt())
        snapshot->version = version->value.GetInt();
    auto maintenance = record.FindMember("maintenance");
    snapshot->maintenance = maintenance != record.MemberEnd() && maintenance->value.IsInt() &&
                            maintenance->value.GetInt() != 0;
    _snapshot = std::move(snapshot);
    _readAt = now;
    _writesSeen = writes;
    return _snapshot;
}

}  // namespace server

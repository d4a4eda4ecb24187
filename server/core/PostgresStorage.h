#pragma once

// Storage in PostgreSQL through libpq, for deployments with many players. One connection,
// guarded by a mutex and re-established when it drops; every value from outside travels as a
// query parameter. The connection string may hold a password: it is never logged or shown.

#include <libpq-fe.h>

#include <mutex>
#include <string>
#include <vector>

#include "server/core/Storage.h"

namespace server {

class PostgresStorage : public Storage {
public:
    explicit PostgresStorage(std::string connection) : _connection(std::move(connection)) {}
    ~PostgresStorage() override;
    PostgresStorage(const PostgresStorage&) = delete;
    PostgresStorage& operator=(const PostgresStorage&) = delete;

    bool open(std::string& error) override;

    StorageStatus readApplication(std::string& record, int& version) override;
    StorageStatus writeApplication(const std::string& record, int expectedVersion,
                                   int newVersion) override;
    StorageStatus insertUser(int uid, int version, const UserColumns& columns) override;
    StorageStatus readUser(int uid, StoredUser& out) override;
    StorageStatus updateUser(int uid, int expectedVersion, const UserColumns& columns) override;
    StorageStatus findBinding(const std::string& type, const std::string& id, int& uid) override;
    StorageStatus insertBinding(const std::string& type, const std::string& id, int uid) override;
    StorageStatus rank(const RankQuery& query, RankResult& out) override;

private:
    struct Result;
    // Runs one parameterised statement; reconnects once when the connection was lost.
    Result run(const char* sql, const std::vector<std::string>& params);
    bool ensureConnected();
    // Appends up to limit players from one ranking statement.
    StorageStatus readRanked(const char* sql, const RankQuery& query, int limit,
                             std::vector<RankedUser>& out);
    // The window above or below the player, from its three parts in order.
    StorageStatus readWindow(const char* const (&parts)[3], const RankQuery& query,
                             std::vector<RankedUser>& out);

    std::string _connection;
    PGconn* _conn = nullptr;
    std::mutex _mutex;
};

}  // namespace server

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
    StorageStatus appendAudit(const AuditEntry& entry) override;
    StorageStatus readAudit(int limit, std::vector<AuditEntry>& out) override;
    StorageStatus readOperatorPassword(std::string& hash) override;
    StorageStatus writeOperatorPassword(const std::string& hash) override;
    StorageStatus readUserHistory(int uid, int limit, std::vector<UserVersion>& out) override;
    StorageStatus submitDailyScore(int64_t day, const DailyScore& score, bool& kept) override;
    StorageStatus dailyTop(int64_t day, int limit, std::vector<DailyScore>& out) override;
    StorageStatus dailyPlace(int64_t day, int uid, DailyScore& out, int64_t& place,
                             int64_t& players) override;

private:
    // Tables and triggers of the operator's tools: audit log, password, record history.
    static const char* operatorSchema();
    struct Result;
    // Runs one parameterised statement; reconnects once when the connection was lost.
    Result run(const char* sql, const std::vector<std::string>& params);
    bool ensureConnected();
    StorageStatus readRanked(const char* sql, const RankQuery& query, int limit,
                             std::vector<RankedUser>& out);

    std::string _connection;
    PGconn* _conn = nullptr;
    std::mutex _mutex;
};

}  // namespace server

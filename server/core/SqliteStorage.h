#pragma once

// Storage in one SQLite file in write-ahead-log mode. One connection, guarded by a mutex; every
// statement is prepared once when the file is opened and only ever bound with values.

#include <sqlite3.h>

#include <mutex>
#include <string>

#include "server/core/Storage.h"

namespace server {

class SqliteStorage : public Storage {
public:
    explicit SqliteStorage(std::string path) : _path(std::move(path)) {}
    ~SqliteStorage() override;
    SqliteStorage(const SqliteStorage&) = delete;
    SqliteStorage& operator=(const SqliteStorage&) = delete;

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
    enum Statement {
        ReadApplication,
        InsertApplication,
        UpdateApplication,
        InsertUser,
        ReadUser,
        UpdateUser,
        FindBinding,
        InsertBinding,
        CountAbove,
        RankAbove,
        RankBelow,
        RankTop,
        SubmitDaily,
        DailyTop,
        DailyOwn,
        DailyAbove,
        DailyCount,
        StatementCount
    };

    void close();
    StorageStatus readRanked(Statement which, const RankQuery& query, int limit,
                             std::vector<RankedUser>& out);

    std::string _path;
    sqlite3* _db = nullptr;
    sqlite3_stmt* _statements[StatementCount] = {};
    std::mutex _mutex;
};

}  // namespace server

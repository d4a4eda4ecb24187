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

private:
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
        RankAboveTies,
        RankAboveGames,
        RankAboveTrophies,
        RankBelowTies,
        RankBelowGames,
        RankBelowTrophies,
        RankTop,
        StatementCount
    };

    void close();
    // Appends up to limit players from one ranking statement.
    StorageStatus readRanked(Statement which, const RankQuery& query, int limit,
                             std::vector<RankedUser>& out);
    // The window above or below the player, from its three parts in order.
    StorageStatus readWindow(const Statement (&parts)[3], const RankQuery& query,
                             std::vector<RankedUser>& out);

    std::string _path;
    sqlite3* _db = nullptr;
    sqlite3_stmt* _statements[StatementCount] = {};
    std::mutex _mutex;
};

}  // namespace server

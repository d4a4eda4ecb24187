#pragma once

// Storage in one SQLite file in write-ahead-log mode. A pool of connections, one per request
// thread, so that reads run side by side; one more connection does every write of this process,
// the writes of several requests committed together (SqliteGroupCommit), and checkpoints run on
// a thread of their own (SqliteCheckpointer). Every statement is prepared once per connection and
// only ever bound with values.

#include <sqlite3.h>

#include <memory>
#include <string>

#include "server/core/ConnectionPool.h"
#include "server/core/SqliteCheckpointer.h"
#include "server/core/SqliteGroupCommit.h"
#include "server/core/Storage.h"

namespace server {

class SqliteStorage : public Storage {
public:
    // connections: how many reads may run at once (at least one).
    explicit SqliteStorage(std::string path, int connections = 1)
        : _path(std::move(path)), _connections(connections < 1 ? 1 : connections) {}
    SqliteStorage(const SqliteStorage&) = delete;
    SqliteStorage& operator=(const SqliteStorage&) = delete;
    ~SqliteStorage() override;

    bool open(std::string& error) override;

    StorageStatus readApplication(std::string& record, int& version) override;
    StorageStatus writeApplication(const std::string& record, int expectedVersion,
                                   int newVersion) override;
    StorageStatus insertUser(int uid, int version, const UserColumns& columns) override;
    StorageStatus readUser(int uid, StoredUser& out) override;
    StorageStatus updateUser(int uid, int expectedVersion, const UserColumns& columns) override;
    StorageStatus setUserSecret(int uid, const std::string& expected,
                                const std::string& secret) override;
    StorageStatus findBinding(const std::string& type, const std::string& id, int& uid) override;
    StorageStatus findBindingOfUser(int uid) override;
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
    StorageStatus insertChallenge(const StoredChallenge& challenge,
                                  const ChallengeScore& creatorScore) override;
    StorageStatus readChallenge(const std::string& code, StoredChallenge& out) override;
    StorageStatus submitChallengeScore(const std::string& code, const ChallengeScore& score,
                                       bool& kept) override;
    StorageStatus challengeScores(const std::string& code, int limit,
                                  std::vector<ChallengeScore>& out) override;

    StorageStatus countPlayers(int64_t& players) override;
    void writeMetrics(MetricsText& out) override;

    // Checkpoints run so far and pages written to the log in all (tests).
    uint64_t checkpoints() const { return _checkpointer.checkpoints(); }
    uint64_t logPagesWritten() const { return _checkpointer.logPagesWritten(); }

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
        SetUserSecret,
        FindBinding,
        InsertBinding,
        FindBindingOfUser,
        CountAbove,
        RankAboveTies,
        RankAboveGames,
        RankAboveTrophies,
        RankBelowTies,
        RankBelowGames,
        RankBelowTrophies,
        RankTop,
        SubmitDaily,
        DailyTop,
        DailyOwn,
        DailyAbove,
        DailyCount,
        InsertChallenge,
        ReadChallenge,
        SubmitChallenge,
        ChallengeTop,
        StatementCount
    };

    struct Connection {
        sqlite3* db = nullptr;
        sqlite3_stmt* statements[StatementCount] = {};
        ~Connection();
    };

    // Opens one connection with its statements; the first one opened creates the tables.
    bool openConnection(bool createTables, std::unique_ptr<Connection>& out, std::string& error);
    // Closes every connection; call while no operation runs.
    void close();

    // After a conditional write that changed nothing: NotFound without the user, else Conflict.
    StorageStatus missingOrConflict(Connection& c, int uid);
    // Runs a bound conditional write of one user's row: Ok when it changed the row, else as
    // missingOrConflict.
    StorageStatus stepUserWrite(Connection& c, sqlite3_stmt* s, int uid);
    // Appends up to limit players from one ranking statement.
    StorageStatus readRanked(Connection& c, Statement which, const RankQuery& query, int limit,
                             std::vector<RankedUser>& out);
    // The window above or below the player, from its three parts in order.
    StorageStatus readWindow(Connection& c, const Statement (&parts)[3], const RankQuery& query,
                             std::vector<RankedUser>& out);

    std::string _path;
    int _connections;
    ConnectionPool<Connection> _pool;  // reads
    std::unique_ptr<Connection> _writer;
    SqliteGroupCommit _writes{};
    SqliteCheckpointer _checkpointer{_writes};
};

}  // namespace server

#pragma once

// Storage in PostgreSQL through libpq, for deployments with many players and many backend
// instances. A pool of connections, one per request thread, each re-established when it drops;
// every value from outside travels as a query parameter. The connection string may hold a password:
// it is never logged or shown.

#include <libpq-fe.h>

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/core/ConnectionPool.h"
#include "server/core/Storage.h"

namespace server {

class PostgresStorage : public Storage {
public:
    // connections: how many operations may run at once (at least one).
    explicit PostgresStorage(std::string connection, int connections = 1)
        : _connection(std::move(connection)), _connections(connections < 1 ? 1 : connections) {}
    PostgresStorage(const PostgresStorage&) = delete;
    PostgresStorage& operator=(const PostgresStorage&) = delete;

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

private:
    // Tables and triggers of the operator's tools: audit log, password, record history.
    static const char* operatorSchema();
    // Brings the tables up to kSchemaVersion (see SchemaVersion.h); false with a message.
    static bool upgradeSchema(PGconn* conn, std::string& error);
    struct Result;
    struct Connection {
        PGconn* conn = nullptr;
        // Statements prepared on this connection, by their text: the name they run under.
        std::unordered_map<std::string, std::string> prepared;
        ~Connection();
    };
    // Runs one statement; one with parameters is prepared once per connection and then only
    // executed. Reconnects once when the connection was lost.
    Result run(Connection& c, const char* sql, const std::vector<std::string>& params);
    bool ensureConnected(Connection& c);
    // After a conditional write that changed nothing: NotFound without the user, else Conflict.
    StorageStatus missingOrConflict(Connection& c, int uid);

    std::string _connection;
    int _connections;
    ConnectionPool<Connection> _pool;
};

}  // namespace server

#pragma once

// The backend's storage: the application record, the users' records with their versions, the
// game-service bindings, the trophy ranking and the daily board's results. Implementations (SQLite,
// PostgreSQL) pass every value from outside as a bound parameter; none builds SQL text from input.
// Every operation is safe to call from several request threads at once.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "server/core/MetricsText.h"

namespace server {

enum class StorageStatus {
    Ok,
    NotFound,  // no such row
    Conflict,  // a row exists already, or its version is not the expected one
    Failed,    // the database reported an error
};

// The columns the ranking reads, taken from a record when it is stored.
struct UserColumns {
    std::string record;  // compact JSON object text; "uid" and "version" are not authoritative
    bool hasProgress = false;
    int trophies = 0;
    int gamesPlayed = 0;
    std::string name;
    std::string secret;  // the player's request key; stored by insertUser only
};

struct StoredUser {
    int uid = 0;
    int version = 0;
    std::string record;
    std::string secret;  // empty for users created before players had one
};

struct RankedUser {
    int uid = 0;
    std::string name;
    int trophies = 0;
    int gamesPlayed = 0;
};

// Players are ordered by trophies (more first), then games played (more first), then user id
// (lower first). The asking player is placed by the trophies and games it reports; its own
// stored row is left out. Only users that have stored progress take part.
struct RankQuery {
    int uid = 0;
    int trophies = 0;
    int gamesPlayed = 0;
    int topCount = 3;      // leading entries of the whole ranking
    int windowCount = 10;  // entries right above and right below the player
};

// One change made by an operator (console or admin command): who, what, why, from where.
struct AuditEntry {
    int64_t id = 0;    // set by the storage, rising
    int64_t time = 0;  // seconds since the epoch
    std::string operatorName;
    std::string action;  // e.g. "set-maintenance"
    std::string detail;  // what changed, e.g. "on"
    std::string reason;
    std::string peer;  // the console client's address, or "command line"
};

// One stored version of a player's record.
struct UserVersion {
    int version = 0;
    int64_t storedAt = 0;  // seconds since the epoch
    std::string record;
};

// Versions of a player's record kept for the console's history; older ones are dropped (the
// storages' triggers hold the same number).
constexpr int kKeptUserVersions = 50;

struct RankResult {
    int64_t aboveCount = 0;         // players ranked above the asking player
    std::vector<RankedUser> top;    // from rank 1 on
    std::vector<RankedUser> above;  // the closest last
    std::vector<RankedUser> below;  // the closest first
};

// One player's daily-board result of a day. Results rank by total (more first), then
// playing time (less first), then moves (fewer first), then user id (lower first).
struct DailyScore {
    int uid = 0;
    std::string name;  // the player's stored name; empty when it has none
    int total = 0;
    int stars = 0;
    int moves = 0;
    int timePlayed = 0;
};

// A friend challenge as stored: its code, the player who made it, the board and when it was made.
struct StoredChallenge {
    std::string code;
    int creator = 0;
    int setId = 0;
    int difficulty = 1;
    int boardSize = 1;
    uint32_t seed = 0;
    int64_t createdAt = 0;  // seconds since the epoch
};

// One player's result of a challenge (the creator's included). Results rank as the daily
// board's: total (more first), playing time (less first), moves (fewer first), then the order
// they came in.
struct ChallengeScore {
    int uid = 0;
    std::string name;  // the player's stored name; empty when it has none
    int total = 0;
    int stars = 0;
    int moves = 0;
    int timePlayed = 0;
};

class Storage {
public:
    virtual ~Storage() = default;

    // Creates the tables when missing. False with a message (no secrets) on failure.
    virtual bool open(std::string& error) = 0;

    // The application record as JSON text and its version; NotFound before the first write.
    virtual StorageStatus readApplication(std::string& record, int& version) = 0;
    // Writes the record with newVersion when the stored version is still expectedVersion
    // (0 when none is stored yet); Conflict otherwise.
    virtual StorageStatus writeApplication(const std::string& record, int expectedVersion,
                                           int newVersion) = 0;

    // Conflict when the user id is taken.
    virtual StorageStatus insertUser(int uid, int version, const UserColumns& columns) = 0;
    virtual StorageStatus readUser(int uid, StoredUser& out) = 0;
    // Stores the record and raises the version to expectedVersion + 1 when the stored version
    // equals expectedVersion; Conflict when it does not, NotFound without the user.
    virtual StorageStatus updateUser(int uid, int expectedVersion, const UserColumns& columns) = 0;

    // Replaces the user's secret when it is still `expected` (empty: a user without one);
    // Conflict when it is not, NotFound without the user.
    virtual StorageStatus setUserSecret(int uid, const std::string& expected,
                                        const std::string& secret) = 0;

    // The user bound to a game-service id; NotFound when unbound.
    virtual StorageStatus findBinding(const std::string& type, const std::string& id, int& uid) = 0;
    // Conflict when the id is bound already.
    virtual StorageStatus insertBinding(const std::string& type, const std::string& id,
                                        int uid) = 0;
    // Ok when some game-service id is bound to the user, NotFound when none is.
    virtual StorageStatus findBindingOfUser(int uid) = 0;

    virtual StorageStatus rank(const RankQuery& query, RankResult& out) = 0;

    // The operator's audit log: append one entry (its id and, when 0, its time are set here);
    // read the newest `limit` entries, newest first.
    virtual StorageStatus appendAudit(const AuditEntry& entry) = 0;
    virtual StorageStatus readAudit(int limit, std::vector<AuditEntry>& out) = 0;

    // The console's operator password as a salted slow hash (never the password itself);
    // NotFound while none is set.
    virtual StorageStatus readOperatorPassword(std::string& hash) = 0;
    virtual StorageStatus writeOperatorPassword(const std::string& hash) = 0;

    // The last stored versions of a player's record (every insert and update keeps one, up to
    // kKeptUserVersions), newest first.
    virtual StorageStatus readUserHistory(int uid, int limit, std::vector<UserVersion>& out) = 0;

    // Daily board: stores the result of (day, player) unless one is stored already (a player
    // has one scored game a day); `kept` tells whether the given one was stored.
    virtual StorageStatus submitDailyScore(int64_t day, const DailyScore& score, bool& kept) = 0;
    // The best results of a day in ranking order, at most `limit`.
    virtual StorageStatus dailyTop(int64_t day, int limit, std::vector<DailyScore>& out) = 0;
    // A player's result of a day, its place (1 for the best) and the number of players of the
    // day; NotFound when the player has no result that day (`players` is still set).
    virtual StorageStatus dailyPlace(int64_t day, int uid, DailyScore& out, int64_t& place,
                                     int64_t& players) = 0;
    // Friend challenges: stores a new challenge with its creator's result, both or neither;
    // Conflict when the code is taken, NotFound when the creator is unknown.
    virtual StorageStatus insertChallenge(const StoredChallenge& challenge,
                                          const ChallengeScore& creatorScore) = 0;
    // NotFound when no challenge has the code.
    virtual StorageStatus readChallenge(const std::string& code, StoredChallenge& out) = 0;
    // Stores a player's result unless the player has one for the challenge already (the first
    // game counts); `kept` tells whether the given one was stored. NotFound when the player or
    // the challenge is unknown.
    virtual StorageStatus submitChallengeScore(const std::string& code, const ChallengeScore& score,
                                               bool& kept) = 0;
    // The challenge's results in ranking order, at most `limit`.
    virtual StorageStatus challengeScores(const std::string& code, int limit,
                                          std::vector<ChallengeScore>& out) = 0;
    // Players with stored progress (those the ranking counts), read from the ranking's counts
    // without visiting the players.
    virtual StorageStatus countPlayers(int64_t& players) = 0;
    // Adds the storage's own metric families (writes, checkpoints, log size); none by default.
    virtual void writeMetrics(MetricsText& out) { (void)out; }

    // How many times the application record was written through this object: a cache of the
    // record notices such writes at once (those of other processes when it reads again).
    uint64_t applicationWrites() const { return _applicationWrites.load(); }

protected:
    // Implementations call it after each successful writeApplication.
    void noteApplicationWrite() { _applicationWrites.fetch_add(1); }

private:
    std::atomic<uint64_t> _applicationWrites{0};
};

}  // namespace server

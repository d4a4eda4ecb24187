#include "server/core/PostgresStorage.h"

#include <cstdlib>
#include <ctime>
#include <memory>

namespace server {

namespace {

// The lock (held to the end of the statement list's implicit transaction) lets instances that
// start together create the tables one after another.
constexpr const char* kSchema = R"SQL(
SELECT pg_advisory_xact_lock(7263001);
CREATE TABLE IF NOT EXISTS application (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  version INTEGER NOT NULL,
  record TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS users (
  uid INTEGER PRIMARY KEY,
  version INTEGER NOT NULL,
  record TEXT NOT NULL,
  has_progress INTEGER NOT NULL,
  trophies INTEGER NOT NULL,
  games INTEGER NOT NULL,
  name TEXT NOT NULL,
  updated_at BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS users_rank ON users (has_progress, trophies, games, uid);
CREATE TABLE IF NOT EXISTS bindings (
  type TEXT NOT NULL,
  id TEXT NOT NULL,
  uid INTEGER NOT NULL REFERENCES users (uid),
  PRIMARY KEY (type, id)
);
CREATE TABLE IF NOT EXISTS daily_scores (
  day BIGINT NOT NULL,
  uid INTEGER NOT NULL REFERENCES users (uid),
  total INTEGER NOT NULL,
  stars INTEGER NOT NULL,
  moves INTEGER NOT NULL,
  time_played INTEGER NOT NULL,
  submitted_at BIGINT NOT NULL,
  PRIMARY KEY (day, uid)
);
CREATE INDEX IF NOT EXISTS daily_scores_rank
  ON daily_scores (day, total DESC, time_played, moves, uid);
)SQL";

// Parameters of the ranking statements: $1 trophies, $2 games, $3 user id, $4 limit.
#define PAWPAIRS_ABOVE                                                                    \
    "has_progress = 1 AND uid <> $3::integer AND (trophies > $1::integer OR (trophies = " \
    "$1::integer AND (games > $2::integer OR (games = $2::integer AND uid < $3::integer))))"
#define PAWPAIRS_BELOW                                                                    \
    "has_progress = 1 AND uid <> $3::integer AND (trophies < $1::integer OR (trophies = " \
    "$1::integer AND (games < $2::integer OR (games = $2::integer AND uid > $3::integer))))"

constexpr const char* kCountAbove = "SELECT COUNT(*) FROM users WHERE " PAWPAIRS_ABOVE;
constexpr const char* kRankAbove =
    "SELECT uid, name, trophies, games FROM users WHERE " PAWPAIRS_ABOVE
    " ORDER BY trophies ASC, games ASC, uid DESC LIMIT $4::integer";
constexpr const char* kRankBelow =
    "SELECT uid, name, trophies, games FROM users WHERE " PAWPAIRS_BELOW
    " ORDER BY trophies DESC, games DESC, uid ASC LIMIT $4::integer";
// $1 and $2 are passed to every ranking statement; this one only states their types.
constexpr const char* kRankTop =
    "SELECT uid, name, trophies, games FROM users WHERE has_progress = 1 AND uid <> $3::integer "
    "AND $1::integer IS NOT NULL AND $2::integer IS NOT NULL "
    "ORDER BY trophies DESC, games DESC, uid ASC LIMIT $4::integer";

#undef PAWPAIRS_ABOVE
#undef PAWPAIRS_BELOW

// Daily board. $1 day, $2 uid, $3 total, $4 stars, $5 moves, $6 time, $7 now: the stored row is
// replaced only by a better result.
constexpr const char* kSubmitDaily =
    "INSERT INTO daily_scores AS d (day, uid, total, stars, moves, time_played, submitted_at) "
    "VALUES ($1::bigint, $2::integer, $3::integer, $4::integer, $5::integer, $6::integer, "
    "$7::bigint) ON CONFLICT (day, uid) DO UPDATE SET total = EXCLUDED.total, "
    "stars = EXCLUDED.stars, moves = EXCLUDED.moves, time_played = EXCLUDED.time_played, "
    "submitted_at = EXCLUDED.submitted_at WHERE EXCLUDED.total > d.total OR "
    "(EXCLUDED.total = d.total AND (EXCLUDED.time_played < d.time_played OR "
    "(EXCLUDED.time_played = d.time_played AND EXCLUDED.moves < d.moves)))";
constexpr const char* kDailyColumns =
    "SELECT d.uid, u.name, d.total, d.stars, d.moves, d.time_played FROM daily_scores d "
    "JOIN users u ON u.uid = d.uid ";
// $1 day, $2 limit.
constexpr const char* kDailyTopWhere =
    "WHERE d.day = $1::bigint ORDER BY d.total DESC, d.time_played ASC, d.moves ASC, "
    "d.uid ASC LIMIT $2::integer";
// $1 day, $2 uid.
constexpr const char* kDailyOwnWhere = "WHERE d.day = $1::bigint AND d.uid = $2::integer";
// $1 day, $2 total, $3 time, $4 moves, $5 uid: the results ranked above.
constexpr const char* kDailyAbove =
    "SELECT COUNT(*) FROM daily_scores WHERE day = $1::bigint AND (total > $2::integer OR "
    "(total = $2::integer AND (time_played < $3::integer OR (time_played = $3::integer AND "
    "(moves < $4::integer OR (moves = $4::integer AND uid < $5::integer))))))";
constexpr const char* kDailyCount = "SELECT COUNT(*) FROM daily_scores WHERE day = $1::bigint";

std::vector<std::string> columnParams(int uid, int version, const UserColumns& c) {
    return {std::to_string(uid),
            std::to_string(version),
            c.record,
            c.hasProgress ? "1" : "0",
            std::to_string(c.trophies),
            std::to_string(c.gamesPlayed),
            c.name,
            std::to_string(static_cast<long long>(std::time(nullptr)))};
}

int toInt(const char* text) {
    return static_cast<int>(std::strtol(text, nullptr, 10));
}

}  // namespace

struct PostgresStorage::Result {
    std::unique_ptr<PGresult, decltype(&PQclear)> value{nullptr, &PQclear};

    ExecStatusType status() const {
        return value ? PQresultStatus(value.get()) : PGRES_FATAL_ERROR;
    }
    bool ok() const { return status() == PGRES_COMMAND_OK || status() == PGRES_TUPLES_OK; }
    int rows() const { return value ? PQntuples(value.get()) : 0; }
    const char* at(int row, int column) const { return PQgetvalue(value.get(), row, column); }
    std::string text(int row, int column) const {
        return std::string(at(row, column), PQgetlength(value.get(), row, column));
    }
    // Rows changed by an INSERT or UPDATE.
    int changed() const { return value ? toInt(PQcmdTuples(value.get())) : 0; }
};

PostgresStorage::~PostgresStorage() {
    if (_conn != nullptr)
        PQfinish(_conn);
}

bool PostgresStorage::ensureConnected() {
    if (_conn != nullptr && PQstatus(_conn) == CONNECTION_OK)
        return true;
    if (_conn != nullptr) {
        PQreset(_conn);
        return PQstatus(_conn) == CONNECTION_OK;
    }
    _conn = PQconnectdb(_connection.c_str());
    return _conn != nullptr && PQstatus(_conn) == CONNECTION_OK;
}

bool PostgresStorage::open(std::string& error) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (!ensureConnected()) {
        // libpq's message can quote parts of the connection string; show only that it failed.
        error = "postgresql: cannot connect to the configured server";
        return false;
    }
    PQsetClientEncoding(_conn, "UTF8");
    // Quiet the server's notices (for example "relation already exists, skipping").
    PQsetNoticeProcessor(
        _conn, [](void*, const char*) {}, nullptr);
    Result r{{PQexec(_conn, kSchema), &PQclear}};
    if (r.ok())
        r = Result{{PQexec(_conn, operatorSchema()), &PQclear}};
    if (!r.ok()) {
        error = std::string("postgresql: ") + PQerrorMessage(_conn);
        return false;
    }
    error.clear();
    return true;
}

PostgresStorage::Result PostgresStorage::run(const char* sql,
                                             const std::vector<std::string>& params) {
    std::vector<const char*> values;
    std::vector<int> lengths;
    for (const auto& p : params) {
        values.push_back(p.c_str());
        lengths.push_back(static_cast<int>(p.size()));
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!ensureConnected())
            return Result{};
        Result r{{PQexecParams(_conn, sql, static_cast<int>(params.size()), nullptr, values.data(),
                               lengths.data(), nullptr, 0),
                  &PQclear}};
        if (PQstatus(_conn) == CONNECTION_OK || attempt == 1)
            return r;
    }
    return Result{};
}

StorageStatus PostgresStorage::readApplication(std::string& record, int& version) {
    std::lock_guard<std::mutex> lock(_mutex);
    Result r = run("SELECT record, version FROM application WHERE id = 1", {});
    if (!r.ok())
        return StorageStatus::Failed;
    if (r.rows() == 0)
        return StorageStatus::NotFound;
    record = r.text(0, 0);
    version = toInt(r.at(0, 1));
    return StorageStatus::Ok;
}

StorageStatus PostgresStorage::writeApplication(const std::string& record, int expectedVersion,
                                                int newVersion) {
    std::lock_guard<std::mutex> lock(_mutex);
    Result r = expectedVersion == 0
                   ? run("INSERT INTO application (id, version, record) VALUES (1, $2::integer, "
                         "$1) ON CONFLICT (id) DO NOTHING",
                         {record, std::to_string(newVersion)})
                   : run("UPDATE application SET record = $1, version = $2::integer WHERE id = 1 "
                         "AND version = $3::integer",
                         {record, std::to_string(newVersion), std::to_string(expectedVersion)});
    if (!r.ok())
        return StorageStatus::Failed;
    return r.changed() == 1 ? StorageStatus::Ok : StorageStatus::Conflict;
}

StorageStatus PostgresStorage::insertUser(int uid, int version, const UserColumns& columns) {
    std::lock_guard<std::mutex> lock(_mutex);
    Result r =
        run("INSERT INTO users (uid, version, record, has_progress, trophies, games, name, "
            "updated_at) VALUES ($1::integer, $2::integer, $3, $4::integer, $5::integer, "
            "$6::integer, $7, $8::bigint) ON CONFLICT (uid) DO NOTHING",
            columnParams(uid, version, columns));
    if (!r.ok())
        return StorageStatus::Failed;
    return r.changed() == 1 ? StorageStatus::Ok : StorageStatus::Conflict;
}

StorageStatus PostgresStorage::readUser(int uid, StoredUser& out) {
    std::lock_guard<std::mutex> lock(_mutex);
    Result r =
        run("SELECT version, record FROM users WHERE uid = $1::integer", {std::to_string(uid)});
    if (!r.ok())
        return StorageStatus::Failed;
    if (r.rows() == 0)
        return StorageStatus::NotFound;
    out.uid = uid;
    out.version = toInt(r.at(0, 0));
    out.record = r.text(0, 1);
    return StorageStatus::Ok;
}

StorageStatus PostgresStorage::updateUser(int uid, int expectedVersion,
                                          const UserColumns& columns) {
    std::lock_guard<std::mutex> lock(_mutex);
    Result r =
        run("UPDATE users SET version = version + 1, record = $3, has_progress = $4::integer, "
            "trophies = $5::integer, games = $6::integer, name = $7, updated_at = $8::bigint "
            "WHERE uid = $1::integer AND version = $2::integer",
            columnParams(uid, expectedVersion, columns));
    if (!r.ok())
        return StorageStatus::Failed;
    if (r.changed() == 1)
        return StorageStatus::Ok;
    Result exists = run("SELECT 1 FROM users WHERE uid = $1::integer", {std::to_string(uid)});
    if (!exists.ok())
        return StorageStatus::Failed;
    return exists.rows() == 0 ? StorageStatus::NotFound : StorageStatus::Conflict;
}

StorageStatus PostgresStorage::findBinding(const std::string& type, const std::string& id,
                                           int& uid) {
    std::lock_guard<std::mutex> lock(_mutex);
    Result r = run("SELECT uid FROM bindings WHERE type = $1 AND id = $2", {type, id});
    if (!r.ok())
        return StorageStatus::Failed;
    if (r.rows() == 0)
        return StorageStatus::NotFound;
    uid = toInt(r.at(0, 0));
    return StorageStatus::Ok;
}

StorageStatus PostgresStorage::insertBinding(const std::string& type, const std::string& id,
                                             int uid) {
    std::lock_guard<std::mutex> lock(_mutex);
    Result r =
        run("INSERT INTO bindings (type, id, uid) VALUES ($1, $2, $3::integer) "
            "ON CONFLICT (type, id) DO NOTHING",
            {type, id, std::to_string(uid)});
    if (!r.ok())
        return StorageStatus::Failed;
    return r.changed() == 1 ? StorageStatus::Ok : StorageStatus::Conflict;
}

StorageStatus PostgresStorage::readRanked(const char* sql, const RankQuery& query, int limit,
                                          std::vector<RankedUser>& out) {
    Result r = run(sql, {std::to_string(query.trophies), std::to_string(query.gamesPlayed),
                         std::to_string(query.uid), std::to_string(limit)});
    if (!r.ok())
        return StorageStatus::Failed;
    out.clear();
    for (int row = 0; row < r.rows(); ++row) {
        RankedUser user;
        user.uid = toInt(r.at(row, 0));
        user.name = r.text(row, 1);
        user.trophies = toInt(r.at(row, 2));
        user.gamesPlayed = toInt(r.at(row, 3));
        out.push_back(std::move(user));
    }
    return StorageStatus::Ok;
}

StorageStatus PostgresStorage::rank(const RankQuery& query, RankResult& out) {
    std::lock_guard<std::mutex> lock(_mutex);
    // One snapshot for the count and the three lists.
    if (!run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", {}).ok())
        return StorageStatus::Failed;
    StorageStatus status = StorageStatus::Failed;
    Result count = run(kCountAbove, {std::to_string(query.trophies),
                                     std::to_string(query.gamesPlayed), std::to_string(query.uid)});
    if (count.ok() && count.rows() == 1) {
        out.aboveCount = std::strtoll(count.at(0, 0), nullptr, 10);
        status = readRanked(kRankTop, query, query.topCount, out.top);
    }
    if (status == StorageStatus::Ok)
        status = readRanked(kRankAbove, query, query.windowCount, out.above);
    if (status == StorageStatus::Ok) {
        std::vector<RankedUser> reversed(out.above.rbegin(), out.above.rend());
        out.above = std::move(reversed);
        status = readRanked(kRankBelow, query, query.windowCount, out.below);
    }
    run(status == StorageStatus::Ok ? "COMMIT" : "ROLLBACK", {});
    return status;
}

namespace {

DailyScore dailyRowAt(const PGresult* r, int row) {
    DailyScore score;
    score.uid = toInt(PQgetvalue(r, row, 0));
    score.name = std::string(PQgetvalue(r, row, 1), PQgetlength(r, row, 1));
    score.total = toInt(PQgetvalue(r, row, 2));
    score.stars = toInt(PQgetvalue(r, row, 3));
    score.moves = toInt(PQgetvalue(r, row, 4));
    score.timePlayed = toInt(PQgetvalue(r, row, 5));
    return score;
}

}  // namespace

StorageStatus PostgresStorage::submitDailyScore(int64_t day, const DailyScore& score, bool& kept) {
    std::lock_guard<std::mutex> lock(_mutex);
    Result r = run(kSubmitDaily, {std::to_string(day), std::to_string(score.uid),
                                  std::to_string(score.total), std::to_string(score.stars),
                                  std::to_string(score.moves), std::to_string(score.timePlayed),
                                  std::to_string(static_cast<long long>(std::time(nullptr)))});
    if (!r.ok()) {
        // 23503: foreign key violation, the user is unknown.
        const char* state = r.value ? PQresultErrorField(r.value.get(), PG_DIAG_SQLSTATE) : nullptr;
        return state != nullptr && std::string(state) == "23503" ? StorageStatus::NotFound
                                                                 : StorageStatus::Failed;
    }
    kept = r.changed() == 1;
    return StorageStatus::Ok;
}

StorageStatus PostgresStorage::dailyTop(int64_t day, int limit, std::vector<DailyScore>& out) {
    std::lock_guard<std::mutex> lock(_mutex);
    Result r = run((std::string(kDailyColumns) + kDailyTopWhere).c_str(),
                   {std::to_string(day), std::to_string(limit)});
    if (!r.ok())
        return StorageStatus::Failed;
    out.clear();
    for (int row = 0; row < r.rows(); ++row)
        out.push_back(dailyRowAt(r.value.get(), row));
    return StorageStatus::Ok;
}

StorageStatus PostgresStorage::dailyPlace(int64_t day, int uid, DailyScore& out, int64_t& place,
                                          int64_t& players) {
    std::lock_guard<std::mutex> lock(_mutex);
    // One snapshot for the count and the place.
    if (!run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", {}).ok())
        return StorageStatus::Failed;
    StorageStatus status = StorageStatus::Failed;
    Result count = run(kDailyCount, {std::to_string(day)});
    if (count.ok() && count.rows() == 1) {
        players = std::strtoll(count.at(0, 0), nullptr, 10);
        Result own = run((std::string(kDailyColumns) + kDailyOwnWhere).c_str(),
                         {std::to_string(day), std::to_string(uid)});
        if (own.ok())
            status = own.rows() == 0 ? StorageStatus::NotFound : StorageStatus::Ok;
        if (status == StorageStatus::Ok) {
            out = dailyRowAt(own.value.get(), 0);
            Result above = run(kDailyAbove, {std::to_string(day), std::to_string(out.total),
                                             std::to_string(out.timePlayed),
                                             std::to_string(out.moves), std::to_string(uid)});
            if (above.ok() && above.rows() == 1)
                place = std::strtoll(above.at(0, 0), nullptr, 10) + 1;
            else
                status = StorageStatus::Failed;
        }
    }
    run(status == StorageStatus::Failed ? "ROLLBACK" : "COMMIT", {});
    return status;
}

}  // namespace server

// The operator's tools; see SqliteStorage for the same tables.
namespace server {

// One implicit transaction; the lock makes instances that start together create the function and
// the trigger one after another instead of failing on each other's half-made catalog rows.
const char* PostgresStorage::operatorSchema() {
    return R"SQL(
SELECT pg_advisory_xact_lock(7263001);
CREATE TABLE IF NOT EXISTS audit_log (
  id BIGSERIAL PRIMARY KEY,
  time BIGINT NOT NULL,
  operator TEXT NOT NULL,
  action TEXT NOT NULL,
  detail TEXT NOT NULL,
  reason TEXT NOT NULL,
  peer TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS operator_settings (
  name TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS user_versions (
  uid INTEGER NOT NULL,
  version INTEGER NOT NULL,
  stored_at BIGINT NOT NULL,
  record TEXT NOT NULL,
  PRIMARY KEY (uid, version)
);
CREATE OR REPLACE FUNCTION pawpairs_keep_user_version() RETURNS trigger AS $$
BEGIN
  INSERT INTO user_versions (uid, version, stored_at, record)
    VALUES (NEW.uid, NEW.version, NEW.updated_at, NEW.record)
    ON CONFLICT (uid, version) DO UPDATE SET stored_at = EXCLUDED.stored_at,
                                             record = EXCLUDED.record;
  DELETE FROM user_versions WHERE uid = NEW.uid AND version <= NEW.version - 50;
  RETURN NULL;
END
$$ LANGUAGE plpgsql;
CREATE OR REPLACE TRIGGER users_keep_versions AFTER INSERT OR UPDATE ON users
  FOR EACH ROW EXECUTE FUNCTION pawpairs_keep_user_version();
)SQL";
}

StorageStatus PostgresStorage::appendAudit(const AuditEntry& entry) {
    std::lock_guard<std::mutex> lock(_mutex);
    int64_t time = entry.time != 0 ? entry.time : static_cast<int64_t>(std::time(nullptr));
    Result r =
        run("INSERT INTO audit_log (time, operator, action, detail, reason, peer) "
            "VALUES ($1::bigint, $2, $3, $4, $5, $6)",
            {std::to_string(time), entry.operatorName, entry.action, entry.detail, entry.reason,
             entry.peer});
    return r.ok() ? StorageStatus::Ok : StorageStatus::Failed;
}

StorageStatus PostgresStorage::readAudit(int limit, std::vector<AuditEntry>& out) {
    std::lock_guard<std::mutex> lock(_mutex);
    Result r =
        run("SELECT id, time, operator, action, detail, reason, peer FROM audit_log "
            "ORDER BY id DESC LIMIT $1::integer",
            {std::to_string(limit)});
    if (!r.ok())
        return StorageStatus::Failed;
    out.clear();
    for (int row = 0; row < r.rows(); ++row) {
        AuditEntry e;
        e.id = std::strtoll(r.at(row, 0), nullptr, 10);
        e.time = std::strtoll(r.at(row, 1), nullptr, 10);
        e.operatorName = r.text(row, 2);
        e.action = r.text(row, 3);
        e.detail = r.text(row, 4);
        e.reason = r.text(row, 5);
        e.peer = r.text(row, 6);
        out.push_back(std::move(e));
    }
    return StorageStatus::Ok;
}

StorageStatus PostgresStorage::readOperatorPassword(std::string& hash) {
    std::lock_guard<std::mutex> lock(_mutex);
    Result r = run("SELECT value FROM operator_settings WHERE name = 'password'", {});
    if (!r.ok())
        return StorageStatus::Failed;
    if (r.rows() == 0)
        return StorageStatus::NotFound;
    hash = r.text(0, 0);
    return StorageStatus::Ok;
}

StorageStatus PostgresStorage::writeOperatorPassword(const std::string& hash) {
    std::lock_guard<std::mutex> lock(_mutex);
    Result r =
        run("INSERT INTO operator_settings (name, value) VALUES ('password', $1) "
            "ON CONFLICT (name) DO UPDATE SET value = EXCLUDED.value",
            {hash});
    return r.ok() ? StorageStatus::Ok : StorageStatus::Failed;
}

StorageStatus PostgresStorage::readUserHistory(int uid, int limit, std::vector<UserVersion>& out) {
    std::lock_guard<std::mutex> lock(_mutex);
    Result r =
        run("SELECT version, stored_at, record FROM user_versions WHERE uid = $1::integer "
            "ORDER BY version DESC LIMIT $2::integer",
            {std::to_string(uid), std::to_string(limit)});
    if (!r.ok())
        return StorageStatus::Failed;
    out.clear();
    for (int row = 0; row < r.rows(); ++row) {
        UserVersion v;
        v.version = toInt(r.at(row, 0));
        v.storedAt = std::strtoll(r.at(row, 1), nullptr, 10);
        v.record = r.text(row, 2);
        out.push_back(std::move(v));
    }
    return StorageStatus::Ok;
}

}  // namespace server

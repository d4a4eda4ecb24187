#include "server/core/PostgresStorage.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace server {

namespace {

// Run in one transaction under an advisory lock, so that instances starting together do not
// race on creating the same objects.
constexpr const char* kSchema = R"SQL(
SELECT pg_advisory_xact_lock(7261001);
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
  updated_at BIGINT NOT NULL,
  secret TEXT NOT NULL DEFAULT ''
);
ALTER TABLE users ADD COLUMN IF NOT EXISTS secret TEXT NOT NULL DEFAULT '';
DROP INDEX IF EXISTS users_rank;
CREATE INDEX IF NOT EXISTS users_ranking ON users (has_progress, trophies DESC, games DESC, uid);
CREATE TABLE IF NOT EXISTS bindings (
  type TEXT NOT NULL,
  id TEXT NOT NULL,
  uid INTEGER NOT NULL REFERENCES users (uid),
  PRIMARY KEY (type, id)
);
-- The counts change with almost every upload: room on each page keeps the updates in place.
CREATE TABLE IF NOT EXISTS rank_blocks (
  block INTEGER PRIMARY KEY,
  players BIGINT NOT NULL
) WITH (fillfactor = 50);
CREATE TABLE IF NOT EXISTS rank_trophies (
  trophies INTEGER PRIMARY KEY,
  players BIGINT NOT NULL
) WITH (fillfactor = 50);
CREATE TABLE IF NOT EXISTS rank_games (
  trophies INTEGER NOT NULL,
  games INTEGER NOT NULL,
  players BIGINT NOT NULL,
  PRIMARY KEY (trophies, games)
) WITH (fillfactor = 70);
-- Keeps the count tables in step with every write of a player. Count rows are locked in one
-- order (blocks, then trophy counts, then game counts, lower values first), so that concurrent
-- writes never wait on each other in a cycle.
CREATE OR REPLACE FUNCTION pawpairs_rank_counts() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
  had boolean := false;
  has boolean := false;
BEGIN
  IF TG_OP <> 'INSERT' THEN had := OLD.has_progress = 1; END IF;
  IF TG_OP <> 'DELETE' THEN has := NEW.has_progress = 1; END IF;
  IF NOT (had AND has AND OLD.trophies >> 7 = NEW.trophies >> 7) THEN
    IF had AND (NOT has OR OLD.trophies >> 7 < NEW.trophies >> 7) THEN
      UPDATE rank_blocks SET players = players - 1 WHERE block = OLD.trophies >> 7;
    END IF;
    IF has THEN
      INSERT INTO rank_blocks (block, players) VALUES (NEW.trophies >> 7, 1)
        ON CONFLICT (block) DO UPDATE SET players = rank_blocks.players + 1;
    END IF;
    IF had AND has AND OLD.trophies >> 7 > NEW.trophies >> 7 THEN
      UPDATE rank_blocks SET players = players - 1 WHERE block = OLD.trophies >> 7;
    END IF;
  END IF;
  IF NOT (had AND has AND OLD.trophies = NEW.trophies) THEN
    IF had AND (NOT has OR OLD.trophies < NEW.trophies) THEN
      UPDATE rank_trophies SET players = players - 1 WHERE trophies = OLD.trophies;
    END IF;
    IF has THEN
      INSERT INTO rank_trophies (trophies, players) VALUES (NEW.trophies, 1)
        ON CONFLICT (trophies) DO UPDATE SET players = rank_trophies.players + 1;
    END IF;
    IF had AND has AND OLD.trophies > NEW.trophies THEN
      UPDATE rank_trophies SET players = players - 1 WHERE trophies = OLD.trophies;
    END IF;
  END IF;
  IF NOT (had AND has AND OLD.trophies = NEW.trophies AND OLD.games = NEW.games) THEN
    IF had AND (NOT has OR (OLD.trophies, OLD.games) < (NEW.trophies, NEW.games)) THEN
      UPDATE rank_games SET players = players - 1
        WHERE trophies = OLD.trophies AND games = OLD.games;
    END IF;
    IF has THEN
      INSERT INTO rank_games (trophies, games, players) VALUES (NEW.trophies, NEW.games, 1)
        ON CONFLICT (trophies, games) DO UPDATE SET players = rank_games.players + 1;
    END IF;
    IF had AND has AND (OLD.trophies, OLD.games) > (NEW.trophies, NEW.games) THEN
      UPDATE rank_games SET players = players - 1
        WHERE trophies = OLD.trophies AND games = OLD.games;
    END IF;
  END IF;
  RETURN NULL;
END
$$;
CREATE OR REPLACE TRIGGER users_rank_counts
  AFTER INSERT OR DELETE OR UPDATE OF has_progress, trophies, games ON users
  FOR EACH ROW EXECUTE FUNCTION pawpairs_rank_counts();
-- A database filled before the count tables existed: count its players once.
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM rank_blocks) AND
     EXISTS (SELECT 1 FROM users WHERE has_progress = 1) THEN
    INSERT INTO rank_blocks (block, players)
      SELECT trophies >> 7, COUNT(*) FROM users WHERE has_progress = 1 GROUP BY trophies >> 7;
    DELETE FROM rank_trophies;
    INSERT INTO rank_trophies (trophies, players)
      SELECT trophies, COUNT(*) FROM users WHERE has_progress = 1 GROUP BY trophies;
    DELETE FROM rank_games;
    INSERT INTO rank_games (trophies, games, players)
      SELECT trophies, games, COUNT(*) FROM users WHERE has_progress = 1 GROUP BY trophies, games;
  END IF;
END
$$;
)SQL";

// The whole ranking in one statement, so that it costs one round trip and reads one snapshot.
// Parameters: $1 trophies, $2 games, $3 user id, $4 top entries, $5 window entries. As in the
// SQLite storage, the index holds the ranking order and each part reads one index range: the
// window above is the player's ties with a lower uid, then its trophies with more games, then
// more trophies, each taken closest first; the window below likewise. Players above are
// counted from the count tables plus the player's exact ties. Rows: part 0 holds the count in
// "uid", part 1 the top entries, part 2 the entries above (closest first), part 3 those below.
#define PAWPAIRS_RANKED "SELECT uid, name, trophies, games FROM users WHERE has_progress = 1 AND "
#define PAWPAIRS_UP " ORDER BY trophies ASC, games ASC, uid DESC"
#define PAWPAIRS_DOWN " ORDER BY trophies DESC, games DESC, uid ASC"

constexpr const char* kRank =
    "WITH above AS ((" PAWPAIRS_RANKED
    "trophies = $1::integer AND games = $2::integer AND uid < $3::integer" PAWPAIRS_UP
    " LIMIT $5::integer) UNION ALL (" PAWPAIRS_RANKED
    "trophies = $1 AND games > $2 AND uid <> $3" PAWPAIRS_UP
    " LIMIT $5) UNION ALL (" PAWPAIRS_RANKED "trophies > $1 AND uid <> $3" PAWPAIRS_UP
    " LIMIT $5)), below AS ((" PAWPAIRS_RANKED
    "trophies = $1 AND games = $2 AND uid > $3" PAWPAIRS_DOWN
    " LIMIT $5) UNION ALL (" PAWPAIRS_RANKED
    "trophies = $1 AND games < $2 AND uid <> $3" PAWPAIRS_DOWN
    " LIMIT $5) UNION ALL (" PAWPAIRS_RANKED "trophies < $1 AND uid <> $3" PAWPAIRS_DOWN
    " LIMIT $5)), top AS (" PAWPAIRS_RANKED "uid <> $3" PAWPAIRS_DOWN
    " LIMIT $4::integer) "
    "SELECT 0 AS part, 0::bigint AS pos, "
    "(SELECT COALESCE(SUM(players), 0) FROM rank_blocks WHERE block > ($1 >> 7)) + "
    "(SELECT COALESCE(SUM(players), 0) FROM rank_trophies WHERE trophies > $1 AND "
    "trophies < ((($1 >> 7) + 1) << 7)) + "
    "(SELECT COALESCE(SUM(players), 0) FROM rank_games WHERE trophies = $1 AND games > $2) + "
    "(SELECT COUNT(*) FROM users WHERE has_progress = 1 AND trophies = $1 AND games = $2 AND "
    "uid < $3) - (SELECT COUNT(*) FROM users WHERE uid = $3 AND has_progress = 1 AND "
    "(trophies > $1 OR (trophies = $1 AND games > $2))) AS uid, '' AS name, 0 AS trophies, "
    "0 AS games "
    "UNION ALL SELECT 1, ROW_NUMBER() OVER (" PAWPAIRS_DOWN
    "), uid, name, trophies, games "
    "FROM top "
    "UNION ALL SELECT 2, ROW_NUMBER() OVER (" PAWPAIRS_UP
    "), uid, name, trophies, games "
    "FROM (SELECT * FROM above" PAWPAIRS_UP
    " LIMIT $5) a "
    "UNION ALL SELECT 3, ROW_NUMBER() OVER (" PAWPAIRS_DOWN
    "), uid, name, trophies, games "
    "FROM (SELECT * FROM below" PAWPAIRS_DOWN
    " LIMIT $5) b "
    "ORDER BY part, pos";

#undef PAWPAIRS_RANKED
#undef PAWPAIRS_UP
#undef PAWPAIRS_DOWN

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

std::vector<std::string> withSecret(std::vector<std::string> params, const std::string& secret) {
    params.push_back(secret);
    return params;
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

PostgresStorage::Connection::~Connection() {
    if (conn != nullptr)
        PQfinish(conn);
}

bool PostgresStorage::ensureConnected(Connection& c) {
    if (c.conn != nullptr && PQstatus(c.conn) == CONNECTION_OK)
        return true;
    if (c.conn != nullptr) {
        PQreset(c.conn);
        c.prepared.clear();
    } else {
        c.conn = PQconnectdb(_connection.c_str());
        if (c.conn == nullptr)
            return false;
    }
    if (PQstatus(c.conn) != CONNECTION_OK)
        return false;
    PQsetClientEncoding(c.conn, "UTF8");
    // Every statement is prepared once and has the same shape for every value: plan it once.
    PQclear(PQexec(c.conn, "SET plan_cache_mode = force_generic_plan"));
    // Quiet the server's notices (for example "relation already exists, skipping").
    PQsetNoticeProcessor(
        c.conn, [](void*, const char*) {}, nullptr);
    return true;
}

bool PostgresStorage::open(std::string& error) {
    _pool.reset({});
    std::vector<std::unique_ptr<Connection>> connections;
    for (int n = 0; n < _connections; ++n) {
        connections.push_back(std::make_unique<Connection>());
        if (!ensureConnected(*connections.back())) {
            // libpq's message can quote parts of the connection string; show only that it
            // failed.
            error = "postgresql: cannot connect to the configured server";
            return false;
        }
    }
    PGconn* first = connections.front()->conn;
    Result r{{PQexec(first, kSchema), &PQclear}};
    if (!r.ok()) {
        error = std::string("postgresql: ") + PQerrorMessage(first);
        return false;
    }
    _pool.reset(std::move(connections));
    error.clear();
    return true;
}

PostgresStorage::Result PostgresStorage::run(Connection& c, const char* sql,
                                             const std::vector<std::string>& params) {
    std::vector<const char*> values;
    std::vector<int> lengths;
    for (const auto& p : params) {
        values.push_back(p.c_str());
        lengths.push_back(static_cast<int>(p.size()));
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!ensureConnected(c))
            return Result{};
        Result r{{PQexecParams(c.conn, sql, static_cast<int>(params.size()), nullptr, values.data(),
                               lengths.data(), nullptr, 0),
                  &PQclear}};
        if (PQstatus(c.conn) == CONNECTION_OK || attempt == 1)
            return r;
    }
    return Result{};
}

StorageStatus PostgresStorage::readApplication(std::string& record, int& version) {
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    Result r = run(*c, "SELECT record, version FROM application WHERE id = 1", {});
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
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    Result r = expectedVersion == 0
                   ? run(*c,
                         "INSERT INTO application (id, version, record) VALUES (1, $2::integer, "
                         "$1) ON CONFLICT (id) DO NOTHING",
                         {record, std::to_string(newVersion)})
                   : run(*c,
                         "UPDATE application SET record = $1, version = $2::integer WHERE id = 1 "
                         "AND version = $3::integer",
                         {record, std::to_string(newVersion), std::to_string(expectedVersion)});
    if (!r.ok())
        return StorageStatus::Failed;
    if (r.changed() != 1)
        return StorageStatus::Conflict;
    noteApplicationWrite();
    return StorageStatus::Ok;
}

StorageStatus PostgresStorage::insertUser(int uid, int version, const UserColumns& columns) {
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    Result r = run(*c,
                   "INSERT INTO users (uid, version, record, has_progress, trophies, games, name, "
                   "updated_at, secret) VALUES ($1::integer, $2::integer, $3, $4::integer, "
                   "$5::integer, $6::integer, $7, $8::bigint, $9) ON CONFLICT (uid) DO NOTHING",
                   withSecret(columnParams(uid, version, columns), columns.secret));
    if (!r.ok())
        return StorageStatus::Failed;
    return r.changed() == 1 ? StorageStatus::Ok : StorageStatus::Conflict;
}

StorageStatus PostgresStorage::readUser(int uid, StoredUser& out) {
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    Result r = run(*c, "SELECT version, record, secret FROM users WHERE uid = $1::integer",
                   {std::to_string(uid)});
    if (!r.ok())
        return StorageStatus::Failed;
    if (r.rows() == 0)
        return StorageStatus::NotFound;
    out.uid = uid;
    out.version = toInt(r.at(0, 0));
    out.record = r.text(0, 1);
    out.secret = r.text(0, 2);
    return StorageStatus::Ok;
}

StorageStatus PostgresStorage::missingOrConflict(Connection& c, int uid) {
    Result exists = run(c, "SELECT 1 FROM users WHERE uid = $1::integer", {std::to_string(uid)});
    if (!exists.ok())
        return StorageStatus::Failed;
    return exists.rows() == 0 ? StorageStatus::NotFound : StorageStatus::Conflict;
}

StorageStatus PostgresStorage::setUserSecret(int uid, const std::string& secret) {
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    Result r = run(*c, "UPDATE users SET secret = $2 WHERE uid = $1::integer AND secret = ''",
                   {std::to_string(uid), secret});
    if (!r.ok())
        return StorageStatus::Failed;
    if (r.changed() == 1)
        return StorageStatus::Ok;
    return missingOrConflict(*c, uid);
}

StorageStatus PostgresStorage::updateUser(int uid, int expectedVersion,
                                          const UserColumns& columns) {
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    Result r =
        run(*c,
            "UPDATE users SET version = version + 1, record = $3, has_progress = $4::integer, "
            "trophies = $5::integer, games = $6::integer, name = $7, updated_at = $8::bigint "
            "WHERE uid = $1::integer AND version = $2::integer",
            columnParams(uid, expectedVersion, columns));
    if (!r.ok())
        return StorageStatus::Failed;
    if (r.changed() == 1)
        return StorageStatus::Ok;
    return missingOrConflict(*c, uid);
}

StorageStatus PostgresStorage::findBinding(const std::string& type, const std::string& id,
                                           int& uid) {
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    Result r = run(*c, "SELECT uid FROM bindings WHERE type = $1 AND id = $2", {type, id});
    if (!r.ok())
        return StorageStatus::Failed;
    if (r.rows() == 0)
        return StorageStatus::NotFound;
    uid = toInt(r.at(0, 0));
    return StorageStatus::Ok;
}

StorageStatus PostgresStorage::insertBinding(const std::string& type, const std::string& id,
                                             int uid) {
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    Result r = run(*c,
                   "INSERT INTO bindings (type, id, uid) VALUES ($1, $2, $3::integer) "
                   "ON CONFLICT (type, id) DO NOTHING",
                   {type, id, std::to_string(uid)});
    if (!r.ok())
        return StorageStatus::Failed;
    return r.changed() == 1 ? StorageStatus::Ok : StorageStatus::Conflict;
}

StorageStatus PostgresStorage::rank(const RankQuery& query, RankResult& out) {
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    Result r = run(*c, kRank,
                   {std::to_string(query.trophies), std::to_string(query.gamesPlayed),
                    std::to_string(query.uid), std::to_string(query.topCount),
                    std::to_string(query.windowCount)});
    if (!r.ok() || r.rows() < 1 || toInt(r.at(0, 0)) != 0)
        return StorageStatus::Failed;
    out.aboveCount = std::strtoll(r.at(0, 2), nullptr, 10);
    out.top.clear();
    out.above.clear();
    out.below.clear();
    std::vector<RankedUser>* lists[] = {&out.top, &out.above, &out.below};
    for (int row = 1; row < r.rows(); ++row) {
        int part = toInt(r.at(row, 0));
        if (part < 1 || part > 3)
            return StorageStatus::Failed;
        RankedUser user;
        user.uid = toInt(r.at(row, 2));
        user.name = r.text(row, 3);
        user.trophies = toInt(r.at(row, 4));
        user.gamesPlayed = toInt(r.at(row, 5));
        lists[part - 1]->push_back(std::move(user));
    }
    // The statement yields the entries above closest first; the result keeps the closest last.
    std::reverse(out.above.begin(), out.above.end());
    return StorageStatus::Ok;
}

}  // namespace server

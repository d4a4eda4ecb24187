/*
 * Keeps the backend's records in PostgreSQL through libpq. open() makes the connections, upgrades
 * the schema on the first and only then fills the pool; each storage method takes one connection
 * from that pool and sends its statements through run(), which reconnects, prepares and retries
 * once. Results come back as text in PGresult objects owned by Result. Writers that must not
 * overwrite each other rely on version or value conditions in the SQL, and triggers on users and
 * daily_scores keep the count tables that rank(), dailyPlace() and countPlayers() read instead of
 * counting all rows.
 */
#include "server/core/PostgresStorage.h"

#include "server/core/SchemaVersion.h"

#include <algorithm>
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

// Step 3, as in the SQLite storage: ties of trophies and games counted by block of 2^21 and of
// 2^11 user ids, a day's results by total and by block of 128 totals, these counts made afresh
// from the rows. The ties' trigger runs after the one of step 1 (triggers fire in name order) and
// locks its rows in the same order, lower (trophies, games) first, then level and block; a result
// locks its block, then its total. Totals are shifted as bigint so that the highest block's end
// does not overflow.
constexpr const char* kSchemaStep3 = R"SQL(
CREATE TABLE IF NOT EXISTS rank_ties (
  trophies INTEGER NOT NULL,
  games INTEGER NOT NULL,
  level INTEGER NOT NULL,
  block INTEGER NOT NULL,
  players BIGINT NOT NULL,
  PRIMARY KEY (trophies, games, level, block)
) WITH (fillfactor = 70);
CREATE OR REPLACE FUNCTION pawpairs_rank_ties() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
  had boolean := false;
  has boolean := false;
BEGIN
  IF TG_OP <> 'INSERT' THEN had := OLD.has_progress = 1; END IF;
  IF TG_OP <> 'DELETE' THEN has := NEW.has_progress = 1; END IF;
  IF had AND has AND OLD.trophies = NEW.trophies AND OLD.games = NEW.games THEN
    RETURN NULL;
  END IF;
  IF had AND (NOT has OR (OLD.trophies, OLD.games) < (NEW.trophies, NEW.games)) THEN
    UPDATE rank_ties SET players = players - 1
      WHERE trophies = OLD.trophies AND games = OLD.games AND
        ((level = 1 AND block = OLD.uid >> 21) OR (level = 2 AND block = OLD.uid >> 11));
  END IF;
  IF has THEN
    INSERT INTO rank_ties (trophies, games, level, block, players)
      VALUES (NEW.trophies, NEW.games, 1, NEW.uid >> 21, 1),
        (NEW.trophies, NEW.games, 2, NEW.uid >> 11, 1)
      ON CONFLICT (trophies, games, level, block) DO UPDATE SET players = rank_ties.players + 1;
  END IF;
  IF had AND has AND (OLD.trophies, OLD.games) > (NEW.trophies, NEW.games) THEN
    UPDATE rank_ties SET players = players - 1
      WHERE trophies = OLD.trophies AND games = OLD.games AND
        ((level = 1 AND block = OLD.uid >> 21) OR (level = 2 AND block = OLD.uid >> 11));
  END IF;
  RETURN NULL;
END
$$;
CREATE OR REPLACE TRIGGER users_rank_ties
  AFTER INSERT OR DELETE OR UPDATE OF has_progress, trophies, games ON users
  FOR EACH ROW EXECUTE FUNCTION pawpairs_rank_ties();
CREATE TABLE IF NOT EXISTS daily_blocks (
  day BIGINT NOT NULL,
  block BIGINT NOT NULL,
  players BIGINT NOT NULL,
  PRIMARY KEY (day, block)
) WITH (fillfactor = 50);
CREATE TABLE IF NOT EXISTS daily_totals (
  day BIGINT NOT NULL,
  total INTEGER NOT NULL,
  players BIGINT NOT NULL,
  PRIMARY KEY (day, total)
) WITH (fillfactor = 70);
CREATE OR REPLACE FUNCTION pawpairs_daily_counts() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP <> 'INSERT' THEN
    UPDATE daily_blocks SET players = players - 1
      WHERE day = OLD.day AND block = OLD.total::bigint >> 7;
    UPDATE daily_totals SET players = players - 1 WHERE day = OLD.day AND total = OLD.total;
  END IF;
  IF TG_OP <> 'DELETE' THEN
    INSERT INTO daily_blocks (day, block, players) VALUES (NEW.day, NEW.total::bigint >> 7, 1)
      ON CONFLICT (day, block) DO UPDATE SET players = daily_blocks.players + 1;
    INSERT INTO daily_totals (day, total, players) VALUES (NEW.day, NEW.total, 1)
      ON CONFLICT (day, total) DO UPDATE SET players = daily_totals.players + 1;
  END IF;
  RETURN NULL;
END
$$;
CREATE OR REPLACE TRIGGER daily_scores_counts
  AFTER INSERT OR DELETE OR UPDATE OF day, total ON daily_scores
  FOR EACH ROW EXECUTE FUNCTION pawpairs_daily_counts();
DELETE FROM rank_ties;
INSERT INTO rank_ties (trophies, games, level, block, players)
  SELECT trophies, games, 1, uid >> 21, COUNT(*) FROM users WHERE has_progress = 1
  GROUP BY trophies, games, uid >> 21;
INSERT INTO rank_ties (trophies, games, level, block, players)
  SELECT trophies, games, 2, uid >> 11, COUNT(*) FROM users WHERE has_progress = 1
  GROUP BY trophies, games, uid >> 11;
DELETE FROM daily_blocks;
INSERT INTO daily_blocks (day, block, players)
  SELECT day, total::bigint >> 7, COUNT(*) FROM daily_scores GROUP BY day, total::bigint >> 7;
DELETE FROM daily_totals;
INSERT INTO daily_totals (day, total, players)
  SELECT day, total, COUNT(*) FROM daily_scores GROUP BY day, total;
)SQL";

// The whole ranking in one statement, so that it costs one round trip and reads one snapshot.
// Parameters: $1 trophies, $2 games, $3 user id, $4 top entries, $5 window entries. As in the
// SQLite storage, the index holds the ranking order and each part reads one index range: the
// window above is the player's ties with a lower uid, then its trophies with more games, then
// more trophies, each taken closest first; the window below likewise. Players above are
// counted from the count tables (its ties by blocks of user ids) plus the players of its own
// small block with a lower uid. Rows: part 0 holds the count in
// "uid", part 1 the top entries, part 2 the entries above (closest first), part 3 those below.
#define PAWPAIRS_RANKED "SELECT uid, name, trophies, games FROM users WHERE has_progress = 1 AND "
// The exact reverse of PAWPAIRS_DOWN on all three keys, so the one index users_ranking serves both
// directions, read backwards for this one. A key changed in one must be mirrored in the other, or
// the window above no longer holds the closest players.
#define PAWPAIRS_UP " ORDER BY trophies ASC, games ASC, uid DESC"
// The ranking order itself: more trophies, then more games, then the lower uid. It follows the
// columns of users_ranking after has_progress, so a LIMIT can end the index scan early.
#define PAWPAIRS_DOWN " ORDER BY trophies DESC, games DESC, uid ASC"

// The player's own stored row is kept out of every list by uid <> $3 or a strict uid comparison,
// and the last subtraction takes it out of the count when its stored trophies or games rank above
// the values asked about. For 300 trophies and uid 5000 the count adds blocks above 2, trophies
// 301 to 383, more games at 300, then the ties: level 2 blocks 0 and 1 and the rows with uid 4096
// to 4999. Each window joins three branches of at most $5 rows and is cut to $5 again.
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
    "(SELECT COALESCE(SUM(players), 0) FROM rank_ties WHERE trophies = $1 AND games = $2 AND "
    "level = 1 AND block < ($3 >> 21)) + "
    "(SELECT COALESCE(SUM(players), 0) FROM rank_ties WHERE trophies = $1 AND games = $2 AND "
    "level = 2 AND block >= (($3 >> 21) << 10) AND block < ($3 >> 11)) + "
    "(SELECT COUNT(*) FROM users WHERE has_progress = 1 AND trophies = $1 AND games = $2 AND "
    "uid >= (($3 >> 11) << 11) AND uid < $3) - (SELECT COUNT(*) FROM users WHERE uid = $3 AND "
    "has_progress = 1 AND "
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

// Daily board. $1 day, $2 uid, $3 total, $4 stars, $5 moves, $6 time, $7 now: only the day's
// first result of a player is stored.
constexpr const char* kSubmitDaily =
    "INSERT INTO daily_scores AS d (day, uid, total, stars, moves, time_played, submitted_at) "
    "VALUES ($1::bigint, $2::integer, $3::integer, $4::integer, $5::integer, $6::integer, "
    "$7::bigint) ON CONFLICT (day, uid) DO NOTHING";
// dailyRowAt reads these columns by position, so their order must not change alone. The trailing
// space lets kDailyTopWhere or kDailyOwnWhere be joined on directly; both use the alias d set
// here.
constexpr const char* kDailyColumns =
    "SELECT d.uid, u.name, d.total, d.stars, d.moves, d.time_played FROM daily_scores d "
    "JOIN users u ON u.uid = d.uid ";
// $1 day, $2 limit.
constexpr const char* kDailyTopWhere =
    "WHERE d.day = $1::bigint ORDER BY d.total DESC, d.time_played ASC, d.moves ASC, "
    "d.uid ASC LIMIT $2::integer";
// $1 day, $2 uid.
constexpr const char* kDailyOwnWhere = "WHERE d.day = $1::bigint AND d.uid = $2::integer";
// $1 day, $2 total, $3 time, $4 moves, $5 uid: the results ranked above, from the counts of
// the blocks of totals above the result's block, of the totals above it in its block, and the
// results of its own total before it (one range of the ranking index).
constexpr const char* kDailyAbove =
    "SELECT (SELECT COALESCE(SUM(players), 0) FROM daily_blocks WHERE day = $1::bigint AND "
    "block > ($2::bigint >> 7)) + "
    "(SELECT COALESCE(SUM(players), 0) FROM daily_totals WHERE day = $1 AND total > $2::integer "
    "AND total < ((($2::bigint >> 7) + 1) << 7)) + "
    "(SELECT COUNT(*) FROM daily_scores WHERE day = $1 AND total = $2 AND "
    "(time_played, moves, uid) < ($3::integer, $4::integer, $5::integer))";
// Sums the day's blocks, which the daily_scores trigger keeps, instead of counting result rows.
// COALESCE turns the null sum of a day without results into 0.
constexpr const char* kDailyCount =
    "SELECT COALESCE(SUM(players), 0) FROM daily_blocks WHERE day = $1::bigint";

// Friend challenges. $1 code, $2 creator, $3 set, $4 difficulty, $5 board size, $6 seed,
// $7 created at, then the creator's result: $8 total, $9 stars, $10 moves, $11 time. One
// statement stores both rows or neither.
constexpr const char* kInsertChallenge =
    "WITH c AS (INSERT INTO challenges (code, creator, set_id, difficulty, board_size, seed, "
    "created_at) VALUES ($1::text, $2::integer, $3::integer, $4::integer, $5::integer, "
    "$6::bigint, $7::bigint) RETURNING code, creator, created_at) "
    "INSERT INTO challenge_scores (code, uid, total, stars, moves, time_played, submitted_at, "
    "arrival) SELECT code, creator, $8::integer, $9::integer, $10::integer, $11::integer, "
    "created_at, 0 FROM c";
constexpr const char* kReadChallenge =
    "SELECT creator, set_id, difficulty, board_size, seed, created_at FROM challenges "
    "WHERE code = $1::text";
// $1 code, $2 uid, $3 total, $4 stars, $5 moves, $6 time, $7 now: a player's first result.
constexpr const char* kSubmitChallenge =
    "INSERT INTO challenge_scores (code, uid, total, stars, moves, time_played, submitted_at, "
    "arrival) VALUES ($1::text, $2::integer, $3::integer, $4::integer, $5::integer, $6::integer, "
    "$7::bigint, (SELECT COUNT(*) FROM challenge_scores WHERE code = $1::text)) "
    "ON CONFLICT (code, uid) DO NOTHING";
// $1 code, $2 limit.
constexpr const char* kChallengeTop =
    "SELECT s.uid, u.name, s.total, s.stars, s.moves, s.time_played FROM challenge_scores s "
    "JOIN users u ON u.uid = s.uid WHERE s.code = $1::text "
    "ORDER BY s.total DESC, s.time_played ASC, s.moves ASC, s.arrival ASC, s.uid ASC "
    "LIMIT $2::integer";

// Parameters $1 to $8 shared by insertUser and updateUser, so both statements must number their
// columns in this order. The second means different things: the version to store for an insert,
// the version expected in the row for an update. The last is the current time in Unix seconds,
// stored as updated_at.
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

// Adds the secret as $9 for insertUser. updateUser leaves it off, because its statement has eight
// parameters and the server refuses an execution with a different count; the stored secret
// therefore stays as it was.
std::vector<std::string> withSecret(std::vector<std::string> params, const std::string& secret) {
    params.push_back(secret);
    return params;
}

// For INTEGER columns and row counts, which arrive as decimal text. An empty text gives 0. Values
// that can pass 2147483647, such as times, days and player counts, are read with strtoll instead.
int toInt(const char* text) {
    return static_cast<int>(std::strtol(text, nullptr, 10));
}

}  // namespace

// Owns one PGresult and clears it when it goes out of scope. An empty Result stands for a
// statement that could not be sent; it reports a fatal error, zero rows and zero changes, so
// callers need no separate null check before ok().
struct PostgresStorage::Result {
    std::unique_ptr<PGresult, decltype(&PQclear)> value{nullptr, &PQclear};

    ExecStatusType status() const {
        return value ? PQresultStatus(value.get()) : PGRES_FATAL_ERROR;
    }
    bool ok() const { return status() == PGRES_COMMAND_OK || status() == PGRES_TUPLES_OK; }
    int rows() const { return value ? PQntuples(value.get()) : 0; }
    // The text belongs to the PGresult and is valid only while this Result lives. PQgetvalue needs
    // a row and column in range, so callers check rows() first.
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

// Leaves c with a usable session, or returns false and keeps what it has for the next try. Session
// settings are lost with a session, so they are sent again after each connect or reset and not
// after the early return.
bool PostgresStorage::ensureConnected(Connection& c) {
    // PQstatus gives the last known state without asking the server. A connection dropped while
    // idle still passes here and shows only when a statement fails, which is why run() has a
    // second attempt.
    if (c.conn != nullptr && PQstatus(c.conn) == CONNECTION_OK)
        return true;
    if (c.conn != nullptr) {
        PQreset(c.conn);
        // Prepared statements end with their session. Kept entries would make run() execute names
        // that the new session does not know.
        c.prepared.clear();
    } else {
        // PQconnectdb returns null only when it cannot allocate memory. After a refused connection
        // c.conn is set with a bad status, so the next call goes through PQreset instead.
        c.conn = PQconnectdb(_connection.c_str());
        if (c.conn == nullptr)
            return false;
    }
    if (PQstatus(c.conn) != CONNECTION_OK)
        return false;
    PQsetClientEncoding(c.conn, "UTF8");
    // Every statement is prepared once and has the same shape for every value: plan it once.
    // Each reads a few index ranges, so a plan never starts parallel workers (their start alone
    // takes milliseconds), also where a generic plan cannot tell that a limit is small.
    PQclear(PQexec(c.conn,
                   "SET plan_cache_mode = force_generic_plan; "
                   "SET max_parallel_workers_per_gather = 0"));
    // Quiet the server's notices (for example "relation already exists, skipping").
    PQsetNoticeProcessor(
        c.conn, [](void*, const char*) {}, nullptr);
    return true;
}

// Applies the schema steps the database lacks in one transaction under the advisory lock, so
// that instances starting together upgrade it once, one after another, and a failed step leaves
// it as it was. The version is the one row of schema_version.
bool PostgresStorage::upgradeSchema(PGconn* conn, std::string& error) {
    auto exec = [conn](const char* sql) { return Result{{PQexec(conn, sql), &PQclear}}; };
    // The message is copied first, because ROLLBACK is itself a command on conn and replaces the
    // error text that PQerrorMessage returns.
    auto fail = [&]() {
        error = std::string("postgresql: ") + PQerrorMessage(conn);
        exec("ROLLBACK");
        return false;
    };
    // The lock comes before the version is read: an instance that waited for it then sees, under
    // the default isolation, the version the earlier one committed and skips the steps already
    // applied. It is released with the transaction, at COMMIT or ROLLBACK.
    if (!exec("BEGIN").ok() || !exec("SELECT pg_advisory_xact_lock(7263001)").ok() ||
        !exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)").ok())
        return fail();
    Result found = exec("SELECT COALESCE(MAX(version), 0) FROM schema_version");
    if (!found.ok() || found.rows() != 1)
        return fail();
    int version = toInt(found.at(0, 0));
    // A database upgraded by a newer program is refused and left unchanged, since this program
    // does not know what the later steps altered.
    if (version > kSchemaVersion) {
        exec("ROLLBACK");
        error = schemaTooNewMessage(version);
        return false;
    }
    // Steps run in order from the first one missing: a database at version 2 gets steps 3 and 4
    // only. Version 0 creates the base tables, then the operator tables, whose trigger needs users
    // to exist. Both scripts ask for the advisory lock again, which the session that holds it gets
    // at once.
    if (version < 1 && (!exec(kSchema).ok() || !exec(operatorSchema()).ok()))
        return fail();
    if (version < 2 && !exec(kSchemaStep2).ok())
        return fail();
    if (version < 3 && !exec(kSchemaStep3).ok())
        return fail();
    if (version < 4 && !exec(kSchemaStep4).ok())
        return fail();
    // The version is a constant of this program, never input.
    std::string record = "DELETE FROM schema_version; INSERT INTO schema_version VALUES (" +
                         std::to_string(kSchemaVersion) + ")";
    // DELETE and INSERT travel in one string and commit with the steps, so the recorded version
    // and the schema change together.
    if (!exec(record.c_str()).ok() || !exec("COMMIT").ok())
        return fail();
    return true;
}

// Fills the pool only when every connection is up and the schema is current. On failure the pool
// stays empty, the local connections close as the vector goes out of scope, and error holds the
// text to show. Calling it again starts over with new connections.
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
    if (!upgradeSchema(connections.front()->conn, error))
        return false;
    _pool.reset(std::move(connections));
    error.clear();
    return true;
}

// Runs one statement and returns its result, whatever its status. A second attempt follows only
// when the connection is no longer good after the first; a statement the server refuses on a live
// connection, such as a broken constraint, is returned at once with its error. When no connection
// can be made the result is empty. Callers that need several statements on one connection pass the
// same c.
PostgresStorage::Result PostgresStorage::run(Connection& c, const char* sql,
                                             const std::vector<std::string>& params) {
    std::vector<const char*> values;
    std::vector<int> lengths;
    for (const auto& p : params) {
        values.push_back(p.c_str());
        lengths.push_back(static_cast<int>(p.size()));
    }
    const int count = static_cast<int>(params.size());
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!ensureConnected(c))
            return Result{};
        // Without parameters the text goes out through PQexec, unprepared. This path serves fixed
        // queries as well as BEGIN, COMMIT and ROLLBACK.
        if (count == 0) {
            Result r{{PQexec(c.conn, sql), &PQclear}};
            if (PQstatus(c.conn) == CONNECTION_OK || attempt == 1)
                return r;
            continue;
        }
        // Each connection has its own list, because a prepared statement exists only in the
        // session that made it. The first use on a connection costs one extra round trip.
        auto statement = c.prepared.find(sql);
        if (statement == c.prepared.end()) {
            // The name is made here from a counter, never from input.
            std::string name = "pawpairs_" + std::to_string(c.prepared.size());
            Result prepared{{PQprepare(c.conn, name.c_str(), sql, count, nullptr), &PQclear}};
            // Only a successful prepare is entered in the list, so its size still gives a free
            // name after a failure. An error on a live connection goes back to the caller as the
            // result.
            if (!prepared.ok()) {
                if (PQstatus(c.conn) == CONNECTION_OK || attempt == 1)
                    return prepared;
                continue;
            }
            statement = c.prepared.emplace(sql, std::move(name)).first;
        }
        // A null format array means text for all parameters, for which libpq ignores the lengths;
        // the final 0 asks for text results, which toInt, strtoll and Result::text rely on.
        Result r{{PQexecPrepared(c.conn, statement->second.c_str(), count, values.data(),
                                 lengths.data(), nullptr, 0),
                  &PQclear}};
        if (PQstatus(c.conn) == CONNECTION_OK || attempt == 1)
            return r;
    }
    return Result{};
}

// The table holds at most one row, as its CHECK on id allows only 1. record and version are
// written only on Ok; NotFound means that no record was stored yet.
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

// Stores the record only if nobody changed it since the caller read it. Expected version 0 means
// no record yet and inserts the row; any other value must equal the stored version. With expected
// 7 and new 8, two concurrent writers both ask for 7, the first stores 8 and the second matches no
// row and gets Conflict. The caller chooses newVersion; it is not derived here.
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

// Conflict means that the uid is taken; the existing row stays untouched, so the caller can try
// another uid. The triggers on users run inside the same statement, so the counts and the first
// history copy are stored with the row or not at all.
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

// Explains an UPDATE that matched no row: NotFound without such a user, otherwise Conflict, as the
// version or secret differed. It is a second statement, so it reports the state at that moment
// rather than at the time of the update. It runs on the caller's connection and takes no other
// from the pool.
StorageStatus PostgresStorage::missingOrConflict(Connection& c, int uid) {
    Result exists = run(c, "SELECT 1 FROM users WHERE uid = $1::integer", {std::to_string(uid)});
    if (!exists.ok())
        return StorageStatus::Failed;
    return exists.rows() == 0 ? StorageStatus::NotFound : StorageStatus::Conflict;
}

// Replaces the secret only where the stored one still equals expected, so of two callers with the
// same expected value and different new ones only the first succeeds. In the statement $2 is the
// new secret and $3 the expected one, the reverse of the arguments. The record's version does not
// change, and users_keep_versions writes the history copy of that same version again.
StorageStatus PostgresStorage::setUserSecret(int uid, const std::string& expected,
                                             const std::string& secret) {
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    Result r = run(*c, "UPDATE users SET secret = $2 WHERE uid = $1::integer AND secret = $3",
                   {std::to_string(uid), secret, expected});
    if (!r.ok())
        return StorageStatus::Failed;
    if (r.changed() == 1)
        return StorageStatus::Ok;
    return missingOrConflict(*c, uid);
}

// Writes the columns only if the stored version is still expectedVersion, and lets the database
// raise it: 4 becomes 5, and a second writer that also expected 4 gets Conflict. The triggers
// bring the count tables in step and add the new version to user_versions within the same
// statement.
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

// Asks only whether the user has a binding; the status is the whole answer, and LIMIT 1 stops at
// the first of several.
StorageStatus PostgresStorage::findBindingOfUser(int uid) {
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    Result r =
        run(*c, "SELECT 1 FROM bindings WHERE uid = $1::integer LIMIT 1", {std::to_string(uid)});
    if (!r.ok())
        return StorageStatus::Failed;
    return r.rows() == 0 ? StorageStatus::NotFound : StorageStatus::Ok;
}

// A pair that is already bound keeps its uid and gives Conflict, also when it is bound to the same
// user. An unknown uid breaks the foreign key, which ON CONFLICT does not cover, and gives Failed.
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

// Runs kRank and sorts its rows into the result. The trophies, games and uid come from the query,
// not from the stored row, so a place can be asked for values not yet saved.
StorageStatus PostgresStorage::rank(const RankQuery& query, RankResult& out) {
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    Result r = run(*c, kRank,
                   {std::to_string(query.trophies), std::to_string(query.gamesPlayed),
                    std::to_string(query.uid), std::to_string(query.topCount),
                    std::to_string(query.windowCount)});
    // The count row comes first thanks to ORDER BY part and is there even when nobody is ranked,
    // so a result without it is a failure.
    if (!r.ok() || r.rows() < 1 || toInt(r.at(0, 0)) != 0)
        return StorageStatus::Failed;
    // Column 2 is uid in the other rows and the number of players above in this one. It is a whole
    // number of up to 64 bits, hence strtoll.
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

namespace {

// Reads uid, name, total, stars, moves and time by position. The row must exist and the query must
// list its columns in that order, as kDailyColumns and kChallengeTop do.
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

// Stores a player's first result of a day. A later one for the same day is dropped by ON CONFLICT
// DO NOTHING, which still gives Ok with kept false. kept is left unwritten on NotFound and Failed.
StorageStatus PostgresStorage::submitDailyScore(int64_t day, const DailyScore& score, bool& kept) {
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    Result r = run(
        *c, kSubmitDaily,
        {std::to_string(day), std::to_string(score.uid), std::to_string(score.total),
         std::to_string(score.stars), std::to_string(score.moves), std::to_string(score.timePlayed),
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
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    // The joined string is a temporary that lives until the end of this statement, so its pointer
    // is valid throughout run().
    Result r = run(*c, (std::string(kDailyColumns) + kDailyTopWhere).c_str(),
                   {std::to_string(day), std::to_string(limit)});
    if (!r.ok())
        return StorageStatus::Failed;
    out.clear();
    for (int row = 0; row < r.rows(); ++row)
        out.push_back(dailyRowAt(r.value.get(), row));
    return StorageStatus::Ok;
}

// Finds a player's result, its place and the day's number of players. players is set before the
// player is looked up, so it also holds on NotFound, when out and place are left alone. The
// statements share c because the transaction belongs to that session.
StorageStatus PostgresStorage::dailyPlace(int64_t day, int uid, DailyScore& out, int64_t& place,
                                          int64_t& players) {
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    // One snapshot for the count and the place.
    if (!run(*c, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", {}).ok())
        return StorageStatus::Failed;
    StorageStatus status = StorageStatus::Failed;
    Result count = run(*c, kDailyCount, {std::to_string(day)});
    if (count.ok() && count.rows() == 1) {
        players = std::strtoll(count.at(0, 0), nullptr, 10);
        Result own = run(*c, (std::string(kDailyColumns) + kDailyOwnWhere).c_str(),
                         {std::to_string(day), std::to_string(uid)});
        if (own.ok())
            status = own.rows() == 0 ? StorageStatus::NotFound : StorageStatus::Ok;
        if (status == StorageStatus::Ok) {
            out = dailyRowAt(own.value.get(), 0);
            // kDailyAbove takes the time before the moves, as the ranking compares them. The
            // stored result supplies both, so the place is that of the kept result.
            Result above =
                run(*c, kDailyAbove,
                    {std::to_string(day), std::to_string(out.total), std::to_string(out.timePlayed),
                     std::to_string(out.moves), std::to_string(uid)});
            // Three results above give place 4; nothing above gives 1.
            if (above.ok() && above.rows() == 1)
                place = std::strtoll(above.at(0, 0), nullptr, 10) + 1;
            else
                status = StorageStatus::Failed;
        }
    }
    // Must run before c is given up, otherwise the next statements on this connection would start
    // inside the old transaction. NotFound is a normal answer and commits.
    run(*c, status == StorageStatus::Failed ? "ROLLBACK" : "COMMIT", {});
    return status;
}

namespace {

// The SQL state of a failed statement; empty when there is none.
std::string sqlState(const PGresult* r) {
    // Takes null, as from an empty Result, and gives an empty text, which matches neither code
    // below.
    const char* state = r != nullptr ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return state != nullptr ? std::string(state) : std::string();
}

// SQLSTATE codes of PostgreSQL: the first for a row that refers to a missing one, the second for a
// key already in use.
constexpr const char* kForeignKeyViolation = "23503";
constexpr const char* kUniqueViolation = "23505";

}  // namespace

// The challenge and its creator's result go in as one statement, so this call never leaves a
// challenge without a result. The creator's row takes arrival 0 and the creation time; uid and
// name in creatorScore are not used, since the creator comes from the challenge.
StorageStatus PostgresStorage::insertChallenge(const StoredChallenge& challenge,
                                               const ChallengeScore& creatorScore) {
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    Result r =
        run(*c, kInsertChallenge,
            {challenge.code, std::to_string(challenge.creator), std::to_string(challenge.setId),
             std::to_string(challenge.difficulty), std::to_string(challenge.boardSize),
             std::to_string(challenge.seed), std::to_string(challenge.createdAt),
             std::to_string(creatorScore.total), std::to_string(creatorScore.stars),
             std::to_string(creatorScore.moves), std::to_string(creatorScore.timePlayed)});
    if (r.ok())
        return StorageStatus::Ok;
    // The statement has no ON CONFLICT clause, so a taken key arrives as an error and is told from
    // other failures by its code.
    const std::string state = sqlState(r.value.get());
    if (state == kForeignKeyViolation)
        return StorageStatus::NotFound;
    return state == kUniqueViolation ? StorageStatus::Conflict : StorageStatus::Failed;
}

StorageStatus PostgresStorage::readChallenge(const std::string& code, StoredChallenge& out) {
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    Result r = run(*c, kReadChallenge, {code});
    if (!r.ok())
        return StorageStatus::Failed;
    if (r.rows() == 0)
        return StorageStatus::NotFound;
    out.code = code;
    out.creator = toInt(r.at(0, 0));
    out.setId = toInt(r.at(0, 1));
    out.difficulty = toInt(r.at(0, 2));
    out.boardSize = toInt(r.at(0, 3));
    // An unsigned 32-bit seed can pass the INTEGER limit, so it travels as bigint: 4000000000
    // would not fit the int that toInt returns.
    out.seed = static_cast<uint32_t>(std::strtoll(r.at(0, 4), nullptr, 10));
    out.createdAt = std::strtoll(r.at(0, 5), nullptr, 10);
    return StorageStatus::Ok;
}

// Keeps a player's first result for a challenge; a repeat is Ok with kept false. arrival is the
// number of results already stored under the code, so the creator has 0 and the next player 1, and
// it decides between equal total, time and moves.
StorageStatus PostgresStorage::submitChallengeScore(const std::string& code,
                                                    const ChallengeScore& score, bool& kept) {
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    Result r = run(
        *c, kSubmitChallenge,
        {code, std::to_string(score.uid), std::to_string(score.total), std::to_string(score.stars),
         std::to_string(score.moves), std::to_string(score.timePlayed),
         std::to_string(static_cast<long long>(std::time(nullptr)))});
    if (!r.ok())
        return sqlState(r.value.get()) == kForeignKeyViolation ? StorageStatus::NotFound
                                                               : StorageStatus::Failed;
    kept = r.changed() == 1;
    return StorageStatus::Ok;
}

// Best first, at most limit rows. Ties in total, time and moves go to the earlier arrival. A code
// without results, also an unknown one, is Ok with an empty list.
StorageStatus PostgresStorage::challengeScores(const std::string& code, int limit,
                                               std::vector<ChallengeScore>& out) {
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    Result r = run(*c, kChallengeTop, {code, std::to_string(limit)});
    if (!r.ok())
        return StorageStatus::Failed;
    out.clear();
    for (int row = 0; row < r.rows(); ++row) {
        // The same columns as a daily row.
        const DailyScore s = dailyRowAt(r.value.get(), row);
        out.push_back({s.uid, s.name, s.total, s.stars, s.moves, s.timePlayed});
    }
    return StorageStatus::Ok;
}

}  // namespace server

// The operator's tools; see SqliteStorage for the same tables.
namespace server {

// One implicit transaction; the lock makes instances that start together create the function and
// the trigger one after another instead of failing on each other's half-made catalog rows.
const char* PostgresStorage::operatorSchema() {
    // Run by upgradeSchema after kSchema, as the trigger is attached to users. It copies each
    // written row into user_versions and deletes versions 50 or more behind: storing version 60
    // removes 10 and older and leaves 11 to 60. The upsert is needed because an update that does
    // not raise the version, as in setUserSecret, fires the trigger for a version already kept.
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

// The id comes from the table's sequence; one set in entry is not used.
StorageStatus PostgresStorage::appendAudit(const AuditEntry& entry) {
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    // A time of 0 means now, in Unix seconds; any other value is stored as given.
    int64_t time = entry.time != 0 ? entry.time : static_cast<int64_t>(std::time(nullptr));
    Result r = run(*c,
                   "INSERT INTO audit_log (time, operator, action, detail, reason, peer) "
                   "VALUES ($1::bigint, $2, $3, $4, $5, $6)",
                   {std::to_string(time), entry.operatorName, entry.action, entry.detail,
                    entry.reason, entry.peer});
    return r.ok() ? StorageStatus::Ok : StorageStatus::Failed;
}

// Newest first by id, not by time, which a caller may set itself. out is cleared only after the
// query succeeded.
StorageStatus PostgresStorage::readAudit(int limit, std::vector<AuditEntry>& out) {
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    Result r = run(*c,
                   "SELECT id, time, operator, action, detail, reason, peer FROM audit_log "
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
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    Result r = run(*c, "SELECT value FROM operator_settings WHERE name = 'password'", {});
    if (!r.ok())
        return StorageStatus::Failed;
    if (r.rows() == 0)
        return StorageStatus::NotFound;
    hash = r.text(0, 0);
    return StorageStatus::Ok;
}

// Stores the text as given and replaces any earlier one under the same name, so the database holds
// one operator password.
StorageStatus PostgresStorage::writeOperatorPassword(const std::string& hash) {
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    Result r = run(*c,
                   "INSERT INTO operator_settings (name, value) VALUES ('password', $1) "
                   "ON CONFLICT (name) DO UPDATE SET value = EXCLUDED.value",
                   {hash});
    return r.ok() ? StorageStatus::Ok : StorageStatus::Failed;
}

// Newest version first, from the copies the users_keep_versions trigger made, so at most the last
// 50 are there whatever the limit. An unknown uid gives Ok with an empty list.
StorageStatus PostgresStorage::readUserHistory(int uid, int limit, std::vector<UserVersion>& out) {
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    Result r = run(*c,
                   "SELECT version, stored_at, record FROM user_versions WHERE uid = $1::integer "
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

namespace server {

// Adds up the blocks of 128 trophies, each with a count kept by the trigger, so the rows of users
// are not read. Only players with has_progress = 1 are in it. players is written only on Ok.
StorageStatus PostgresStorage::countPlayers(int64_t& players) {
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    Result r = run(*c, "SELECT COALESCE(SUM(players), 0) FROM rank_blocks", {});
    if (!r.ok() || r.rows() != 1)
        return StorageStatus::Failed;
    players = std::strtoll(r.at(0, 0), nullptr, 10);
    return StorageStatus::Ok;
}

}  // namespace server

/*
 * Keeps the application record, users, bindings, rankings, daily scores, challenges and operator
 * data in one SQLite file with a write-ahead log. Write methods hand a lambda to the group commit,
 * which runs it on the single writer connection inside a shared transaction; versions and unique
 * keys settle races between callers. Reads borrow a connection from a pool, and those whose
 * statements must agree open a read transaction. Triggers keep count tables in step with the rows,
 * so a player's place is mostly summed from counts. open creates or upgrades the schema before the
 * readers connect, and close takes the parts down in the reverse sense, checkpoint thread first.
 */
#include "server/core/SqliteStorage.h"

#include "server/core/SchemaVersion.h"
#include "server/core/SqliteFrameWrites.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace server {

namespace {

// The ranking's count tables follow every insert, move and removal of a player. A move leaves
// the counts that stay the same (the same block, the same trophies) alone, so that their pages
// are not written; the move trigger is replaced on each start so that older files get it too.
constexpr const char* kSchema = R"SQL(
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
  updated_at INTEGER NOT NULL,
  secret TEXT NOT NULL DEFAULT ''
);
DROP INDEX IF EXISTS users_rank;
CREATE INDEX IF NOT EXISTS users_ranking ON users (has_progress, trophies DESC, games DESC, uid);
CREATE TABLE IF NOT EXISTS bindings (
  type TEXT NOT NULL,
  id TEXT NOT NULL,
  uid INTEGER NOT NULL REFERENCES users (uid),
  PRIMARY KEY (type, id)
);
CREATE TABLE IF NOT EXISTS rank_blocks (
  block INTEGER PRIMARY KEY,
  players INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS rank_trophies (
  trophies INTEGER PRIMARY KEY,
  players INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS rank_games (
  trophies INTEGER NOT NULL,
  games INTEGER NOT NULL,
  players INTEGER NOT NULL,
  PRIMARY KEY (trophies, games)
);
CREATE TRIGGER IF NOT EXISTS users_rank_add AFTER INSERT ON users WHEN NEW.has_progress = 1
BEGIN
  INSERT INTO rank_blocks (block, players) VALUES (NEW.trophies >> 7, 1)
    ON CONFLICT (block) DO UPDATE SET players = players + 1;
  INSERT INTO rank_trophies (trophies, players) VALUES (NEW.trophies, 1)
    ON CONFLICT (trophies) DO UPDATE SET players = players + 1;
  INSERT INTO rank_games (trophies, games, players) VALUES (NEW.trophies, NEW.games, 1)
    ON CONFLICT (trophies, games) DO UPDATE SET players = players + 1;
END;
DROP TRIGGER IF EXISTS users_rank_move;
CREATE TRIGGER users_rank_move AFTER UPDATE OF has_progress, trophies, games ON users
WHEN OLD.has_progress IS NOT NEW.has_progress OR OLD.trophies IS NOT NEW.trophies OR
  OLD.games IS NOT NEW.games
BEGIN
  UPDATE rank_blocks SET players = players - 1
    WHERE OLD.has_progress = 1 AND block = OLD.trophies >> 7 AND
      NOT (NEW.has_progress = 1 AND NEW.trophies >> 7 = OLD.trophies >> 7);
  UPDATE rank_trophies SET players = players - 1
    WHERE OLD.has_progress = 1 AND trophies = OLD.trophies AND
      NOT (NEW.has_progress = 1 AND NEW.trophies = OLD.trophies);
  UPDATE rank_games SET players = players - 1
    WHERE OLD.has_progress = 1 AND trophies = OLD.trophies AND games = OLD.games AND
      NOT (NEW.has_progress = 1 AND NEW.trophies = OLD.trophies AND NEW.games = OLD.games);
  INSERT INTO rank_blocks (block, players) SELECT NEW.trophies >> 7, 1
    WHERE NEW.has_progress = 1 AND
      NOT (OLD.has_progress = 1 AND OLD.trophies >> 7 = NEW.trophies >> 7)
    ON CONFLICT (block) DO UPDATE SET players = players + 1;
  INSERT INTO rank_trophies (trophies, players) SELECT NEW.trophies, 1
    WHERE NEW.has_progress = 1 AND NOT (OLD.has_progress = 1 AND OLD.trophies = NEW.trophies)
    ON CONFLICT (trophies) DO UPDATE SET players = players + 1;
  INSERT INTO rank_games (trophies, games, players) SELECT NEW.trophies, NEW.games, 1
    WHERE NEW.has_progress = 1 AND
      NOT (OLD.has_progress = 1 AND OLD.trophies = NEW.trophies AND OLD.games = NEW.games)
    ON CONFLICT (trophies, games) DO UPDATE SET players = players + 1;
END;
CREATE TRIGGER IF NOT EXISTS users_rank_remove AFTER DELETE ON users WHEN OLD.has_progress = 1
BEGIN
  UPDATE rank_blocks SET players = players - 1 WHERE block = OLD.trophies >> 7;
  UPDATE rank_trophies SET players = players - 1 WHERE trophies = OLD.trophies;
  UPDATE rank_games SET players = players - 1
    WHERE trophies = OLD.trophies AND games = OLD.games;
END;
CREATE TABLE IF NOT EXISTS daily_scores (
  day INTEGER NOT NULL,
  uid INTEGER NOT NULL REFERENCES users (uid),
  total INTEGER NOT NULL,
  stars INTEGER NOT NULL,
  moves INTEGER NOT NULL,
  time_played INTEGER NOT NULL,
  submitted_at INTEGER NOT NULL,
  PRIMARY KEY (day, uid)
);
CREATE INDEX IF NOT EXISTS daily_scores_rank
  ON daily_scores (day, total DESC, time_played, moves, uid);
)SQL";

// A file written before the counts existed has players but no counts: count them once.
constexpr const char* kRebuildCounts = R"SQL(
DELETE FROM rank_blocks;
DELETE FROM rank_trophies;
DELETE FROM rank_games;
INSERT INTO rank_blocks (block, players)
  SELECT trophies >> 7, COUNT(*) FROM users WHERE has_progress = 1 GROUP BY trophies >> 7;
INSERT INTO rank_trophies (trophies, players)
  SELECT trophies, COUNT(*) FROM users WHERE has_progress = 1 GROUP BY trophies;
INSERT INTO rank_games (trophies, games, players)
  SELECT trophies, games, COUNT(*) FROM users WHERE has_progress = 1 GROUP BY trophies, games;
)SQL";
// Step 3. The ties of trophies and games are counted by block of user ids at two sizes: 2^21
// ids (level 1) and 2^11 ids (level 2), so that the players of a tie ranked before a player are
// at most 1024 counts of large blocks, 1024 of small blocks inside its large one and the players
// of its own small block, however the ids are spread. A day's results are counted by total and
// by block of 128 totals, so that a result's place reads two short ranges of counts and the
// results of its own total. The triggers come beside those of step 1 and keep the counts in step
// with every write. The step's counts are made afresh from the rows, so that a file whose rows
// were written without triggers (an import) comes out right too.
constexpr const char* kSchemaStep3 = R"SQL(
CREATE TABLE IF NOT EXISTS rank_ties (
  trophies INTEGER NOT NULL,
  games INTEGER NOT NULL,
  level INTEGER NOT NULL,
  block INTEGER NOT NULL,
  players INTEGER NOT NULL,
  PRIMARY KEY (trophies, games, level, block)
) WITHOUT ROWID;
CREATE TRIGGER IF NOT EXISTS users_ties_add AFTER INSERT ON users WHEN NEW.has_progress = 1
BEGIN
  INSERT INTO rank_ties (trophies, games, level, block, players)
    VALUES (NEW.trophies, NEW.games, 1, NEW.uid >> 21, 1), (NEW.trophies, NEW.games, 2, NEW.uid >> 11, 1)
    ON CONFLICT (trophies, games, level, block) DO UPDATE SET players = players + 1;
END;
CREATE TRIGGER IF NOT EXISTS users_ties_move AFTER UPDATE OF has_progress, trophies, games ON users
WHEN OLD.has_progress IS NOT NEW.has_progress OR OLD.trophies IS NOT NEW.trophies OR
  OLD.games IS NOT NEW.games
BEGIN
  UPDATE rank_ties SET players = players - 1
    WHERE OLD.has_progress = 1 AND trophies = OLD.trophies AND games = OLD.games AND
      ((level = 1 AND block = OLD.uid >> 21) OR (level = 2 AND block = OLD.uid >> 11));
  INSERT INTO rank_ties (trophies, games, level, block, players)
    SELECT NEW.trophies, NEW.games, 1, NEW.uid >> 21, 1 WHERE NEW.has_progress = 1
    UNION ALL SELECT NEW.trophies, NEW.games, 2, NEW.uid >> 11, 1 WHERE NEW.has_progress = 1
    ON CONFLICT (trophies, games, level, block) DO UPDATE SET players = players + 1;
END;
CREATE TRIGGER IF NOT EXISTS users_ties_remove AFTER DELETE ON users WHEN OLD.has_progress = 1
BEGIN
  UPDATE rank_ties SET players = players - 1
    WHERE trophies = OLD.trophies AND games = OLD.games AND
      ((level = 1 AND block = OLD.uid >> 21) OR (level = 2 AND block = OLD.uid >> 11));
END;
CREATE TABLE IF NOT EXISTS daily_blocks (
  day INTEGER NOT NULL,
  block INTEGER NOT NULL,
  players INTEGER NOT NULL,
  PRIMARY KEY (day, block)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS daily_totals (
  day INTEGER NOT NULL,
  total INTEGER NOT NULL,
  players INTEGER NOT NULL,
  PRIMARY KEY (day, total)
) WITHOUT ROWID;
CREATE TRIGGER IF NOT EXISTS daily_scores_add AFTER INSERT ON daily_scores
BEGIN
  INSERT INTO daily_blocks (day, block, players) VALUES (NEW.day, NEW.total >> 7, 1)
    ON CONFLICT (day, block) DO UPDATE SET players = players + 1;
  INSERT INTO daily_totals (day, total, players) VALUES (NEW.day, NEW.total, 1)
    ON CONFLICT (day, total) DO UPDATE SET players = players + 1;
END;
CREATE TRIGGER IF NOT EXISTS daily_scores_move AFTER UPDATE OF day, total ON daily_scores
WHEN OLD.day IS NOT NEW.day OR OLD.total IS NOT NEW.total
BEGIN
  UPDATE daily_blocks SET players = players - 1 WHERE day = OLD.day AND block = OLD.total >> 7;
  UPDATE daily_totals SET players = players - 1 WHERE day = OLD.day AND total = OLD.total;
  INSERT INTO daily_blocks (day, block, players) VALUES (NEW.day, NEW.total >> 7, 1)
    ON CONFLICT (day, block) DO UPDATE SET players = players + 1;
  INSERT INTO daily_totals (day, total, players) VALUES (NEW.day, NEW.total, 1)
    ON CONFLICT (day, total) DO UPDATE SET players = players + 1;
END;
CREATE TRIGGER IF NOT EXISTS daily_scores_remove AFTER DELETE ON daily_scores
BEGIN
  UPDATE daily_blocks SET players = players - 1 WHERE day = OLD.day AND block = OLD.total >> 7;
  UPDATE daily_totals SET players = players - 1 WHERE day = OLD.day AND total = OLD.total;
END;
DELETE FROM rank_ties;
INSERT INTO rank_ties (trophies, games, level, block, players)
  SELECT trophies, games, 1, uid >> 21, COUNT(*) FROM users WHERE has_progress = 1
  GROUP BY trophies, games, uid >> 21;
INSERT INTO rank_ties (trophies, games, level, block, players)
  SELECT trophies, games, 2, uid >> 11, COUNT(*) FROM users WHERE has_progress = 1
  GROUP BY trophies, games, uid >> 11;
DELETE FROM daily_blocks;
INSERT INTO daily_blocks (day, block, players)
  SELECT day, total >> 7, COUNT(*) FROM daily_scores GROUP BY day, total >> 7;
DELETE FROM daily_totals;
INSERT INTO daily_totals (day, total, players)
  SELECT day, total, COUNT(*) FROM daily_scores GROUP BY day, total;
)SQL";

// Yields 1 when no block is counted although some player has progress. A new file has neither and
// yields 0, so nothing is recounted. The triggers lower a count to 0 but leave its row, so a file
// whose players all lost their progress does not look uncounted.
constexpr const char* kCountsMissing =
    "SELECT NOT EXISTS (SELECT 1 FROM rank_blocks) AND "
    "EXISTS (SELECT 1 FROM users WHERE has_progress = 1)";

// Parameters of the ranking statements: ?1 trophies, ?2 games, ?3 user id, ?4 limit. The
// ranking is trophies (more first), games (more first), uid (lower first); the index holds
// exactly that order, so each statement reads one index range and stops at its limit. Players
// above are counted from the count tables without visiting the players themselves: blocks of
// 128 trophy values above the player's block, the trophy values above it in its own block, the
// games above it at its trophies, and its ties in (trophies, games) with a lower uid: the large
// blocks of ids below the player's, the small blocks below its own in its large block, and the
// players of its own small block before it.
#define PAWPAIRS_RANKED "SELECT uid, name, trophies, games FROM users WHERE has_progress = 1 AND "

// The position of a text is its Statement number: openConnection prepares entry i into
// statements[i], and the methods pick it by a name such as ReadUser. An entry added, removed or
// moved here needs the same change in that enum, or a method binds its values to another
// statement. Parameters carry numbers so that one bound value can serve several places in a text.
constexpr const char* kStatements[] = {
    "SELECT record, version FROM application WHERE id = 1",
    "INSERT INTO application (id, version, record) VALUES (1, ?2, ?1)",
    "UPDATE application SET record = ?1, version = ?2 WHERE id = 1 AND version = ?3",
    "INSERT INTO users (uid, version, record, has_progress, trophies, games, name, updated_at, "
    "secret) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
    "SELECT version, record, secret FROM users WHERE uid = ?1",
    "UPDATE users SET version = version + 1, record = ?3, has_progress = ?4, trophies = ?5, "
    "games = ?6, name = ?7, updated_at = ?8 WHERE uid = ?1 AND version = ?2",
    "UPDATE users SET secret = ?2 WHERE uid = ?1 AND secret = ?3",
    "SELECT uid FROM bindings WHERE type = ?1 AND id = ?2",
    "INSERT INTO bindings (type, id, uid) VALUES (?1, ?2, ?3)",
    "SELECT 1 FROM bindings WHERE uid = ?1 LIMIT 1",
    "SELECT (SELECT COALESCE(SUM(players), 0) FROM rank_blocks WHERE block > (?1 >> 7)) + "
    "(SELECT COALESCE(SUM(players), 0) FROM rank_trophies WHERE trophies > ?1 AND "
    "trophies < (((?1 >> 7) + 1) << 7)) + "
    "(SELECT COALESCE(SUM(players), 0) FROM rank_games WHERE trophies = ?1 AND games > ?2) + "
    "(SELECT COALESCE(SUM(players), 0) FROM rank_ties WHERE trophies = ?1 AND games = ?2 AND "
    "level = 1 AND block < (?3 >> 21)) + "
    "(SELECT COALESCE(SUM(players), 0) FROM rank_ties WHERE trophies = ?1 AND games = ?2 AND "
    "level = 2 AND block >= ((?3 >> 21) << 10) AND block < (?3 >> 11)) + "
    "(SELECT COUNT(*) FROM users WHERE has_progress = 1 AND trophies = ?1 AND games = ?2 AND "
    "uid >= ((?3 >> 11) << 11) AND uid < ?3) - (SELECT COUNT(*) FROM users WHERE uid = ?3 AND "
    "has_progress = 1 AND (trophies > ?1 OR (trophies = ?1 AND games > ?2)))",
    // Above the player, the closest first: its ties with a lower uid, then its trophies with
    // more games, then more trophies.
    PAWPAIRS_RANKED "trophies = ?1 AND games = ?2 AND uid < ?3 ORDER BY uid DESC LIMIT ?4",
    PAWPAIRS_RANKED
    "trophies = ?1 AND games > ?2 AND uid <> ?3 "
    "ORDER BY games ASC, uid DESC LIMIT ?4",
    PAWPAIRS_RANKED
    "trophies > ?1 AND uid <> ?3 "
    "ORDER BY trophies ASC, games ASC, uid DESC LIMIT ?4",
    // Below the player, the closest first.
    PAWPAIRS_RANKED "trophies = ?1 AND games = ?2 AND uid > ?3 ORDER BY uid ASC LIMIT ?4",
    PAWPAIRS_RANKED
    "trophies = ?1 AND games < ?2 AND uid <> ?3 "
    "ORDER BY games DESC, uid ASC LIMIT ?4",
    PAWPAIRS_RANKED
    "trophies < ?1 AND uid <> ?3 "
    "ORDER BY trophies DESC, games DESC, uid ASC LIMIT ?4",
    // Binds ?1 and ?2 as well (unused here), like the other ranking statements.
    PAWPAIRS_RANKED "uid <> ?3 ORDER BY trophies DESC, games DESC, uid ASC LIMIT ?4",
    // Daily board. ?1 day, ?2 uid, ?3 total, ?4 stars, ?5 moves, ?6 time, ?7 now: only the
    // day's first result of a player is stored.
    "INSERT INTO daily_scores (day, uid, total, stars, moves, time_played, submitted_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT (day, uid) DO NOTHING",
    // ?1 day, ?2 limit.
    "SELECT d.uid, u.name, d.total, d.stars, d.moves, d.time_played FROM daily_scores d "
    "JOIN users u ON u.uid = d.uid WHERE d.day = ?1 "
    "ORDER BY d.total DESC, d.time_played ASC, d.moves ASC, d.uid ASC LIMIT ?2",
    // ?1 day, ?2 uid.
    "SELECT d.uid, u.name, d.total, d.stars, d.moves, d.time_played FROM daily_scores d "
    "JOIN users u ON u.uid = d.uid WHERE d.day = ?1 AND d.uid = ?2",
    // ?1 day, ?2 total, ?3 time, ?4 moves, ?5 uid: the results ranked above, from the counts of
    // the blocks of totals above the result's block, of the totals above it in its block, and
    // the results of its own total before it (one range of the ranking index).
    "SELECT (SELECT COALESCE(SUM(players), 0) FROM daily_blocks WHERE day = ?1 AND "
    "block > (?2 >> 7)) + "
    "(SELECT COALESCE(SUM(players), 0) FROM daily_totals WHERE day = ?1 AND total > ?2 AND "
    "total < (((?2 >> 7) + 1) << 7)) + "
    "(SELECT COUNT(*) FROM daily_scores WHERE day = ?1 AND total = ?2 AND "
    "(time_played, moves, uid) < (?3, ?4, ?5))",
    // ?1 day.
    "SELECT COALESCE(SUM(players), 0) FROM daily_blocks WHERE day = ?1",
    // Friend challenges. ?1 code, ?2 creator, ?3 set, ?4 difficulty, ?5 board size, ?6 seed,
    // ?7 created at.
    "INSERT INTO challenges (code, creator, set_id, difficulty, board_size, seed, created_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
    // ?1 code.
    "SELECT creator, set_id, difficulty, board_size, seed, created_at FROM challenges "
    "WHERE code = ?1",
    // ?1 code, ?2 uid, ?3 total, ?4 stars, ?5 moves, ?6 time, ?7 now: a player's first result.
    "INSERT INTO challenge_scores (code, uid, total, stars, moves, time_played, submitted_at, "
    "arrival) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, "
    "(SELECT COUNT(*) FROM challenge_scores WHERE code = ?1)) ON CONFLICT (code, uid) DO NOTHING",
    // ?1 code, ?2 limit.
    "SELECT s.uid, u.name, s.total, s.stars, s.moves, s.time_played FROM challenge_scores s "
    "JOIN users u ON u.uid = s.uid WHERE s.code = ?1 "
    "ORDER BY s.total DESC, s.time_played ASC, s.moves ASC, s.arrival ASC, s.uid ASC LIMIT ?2",
};

#undef PAWPAIRS_RANKED

// Resets a statement when the scope ends, so that it never holds a read lock between calls.
class Use {
public:
    // Borrows a statement that belongs to a Connection, whose destructor finalises it. The braces
    // around a Use in rank and dailyPlace end it before the COMMIT that closes the read
    // transaction.
    explicit Use(sqlite3_stmt* statement) : _statement(statement) {}
    ~Use() {
        // The result of the reset is ignored because it only repeats the error of the last step,
        // which the caller has already seen.
        sqlite3_reset(_statement);
        // A reset keeps the bound values. Clearing them makes a parameter that a later call
        // forgets read as NULL instead of as the value of an earlier request.
        sqlite3_clear_bindings(_statement);
    }
    sqlite3_stmt* operator*() const { return _statement; }

private:
    sqlite3_stmt* _statement;
};

// SQLITE_TRANSIENT makes SQLite copy the text, so the string need not outlive the call. The size
// is given in bytes, so no terminating zero is searched for.
bool bindText(sqlite3_stmt* s, int index, const std::string& text) {
    return sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()),
                             SQLITE_TRANSIENT) == SQLITE_OK;
}

DailyScore dailyRow(sqlite3_stmt* s);

// The text is asked for before its size: the first call may convert the value, and the size then
// belongs to the converted text. A NULL column becomes an empty string. The bytes are copied at
// once because SQLite's pointer ends with the next step or reset.
std::string columnText(sqlite3_stmt* s, int column) {
    const unsigned char* text = sqlite3_column_text(s, column);
    int size = sqlite3_column_bytes(s, column);
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text), size);
}

// Binds parameters 3 to 8, which InsertUser and UpdateUser number alike. The callers bind 1 and 2
// themselves, and insertUser adds the secret as 9. Parameter 8 is the current time in seconds,
// which the triggers that keep old versions copy into stored_at.
bool bindColumns(sqlite3_stmt* s, const UserColumns& c) {
    return bindText(s, 3, c.record) && sqlite3_bind_int(s, 4, c.hasProgress ? 1 : 0) == SQLITE_OK &&
           sqlite3_bind_int(s, 5, c.trophies) == SQLITE_OK &&
           sqlite3_bind_int(s, 6, c.gamesPlayed) == SQLITE_OK && bindText(s, 7, c.name) &&
           sqlite3_bind_int64(s, 8, static_cast<sqlite3_int64>(std::time(nullptr))) == SQLITE_OK;
}

// Step 1: the tables, their triggers and, for a file from before the count tables or the
// players' secrets, the counts and the column. Files older than recorded versions all start here.
bool schemaStep1(sqlite3* db, const char* operatorSchema, char** message) {
    // These texts create what is absent and replace what they drop, so they also run on an older
    // file that already has some of the tables. An existing users table is left as it is by CREATE
    // TABLE IF NOT EXISTS, which is why the secret column is looked for separately below.
    bool ok = sqlite3_exec(db, kSchema, nullptr, nullptr, message) == SQLITE_OK &&
              sqlite3_exec(db, operatorSchema, nullptr, nullptr, message) == SQLITE_OK;
    bool hasSecret = false;
    if (ok) {
        // The callback runs once for each row found. Without such a column there is no row, so it
        // is not called and the flag stays false.
        ok = sqlite3_exec(
                 db, "SELECT 1 FROM pragma_table_info('users') WHERE name = 'secret'",
                 [](void* flag, int, char**, char**) {
                     *static_cast<bool*>(flag) = true;
                     // Zero lets sqlite3_exec go on; another value would make it stop and report
                     // SQLITE_ABORT.
                     return 0;
                 },
                 &hasSecret, message) == SQLITE_OK;
    }
    // SQLite adds a NOT NULL column only together with a default that is not NULL; the rows
    // already there take that default.
    if (ok && !hasSecret)
        ok = sqlite3_exec(db, "ALTER TABLE users ADD COLUMN secret TEXT NOT NULL DEFAULT ''",
                          nullptr, nullptr, message) == SQLITE_OK;
    bool missing = false;
    if (ok) {
        // Values reach the callback as text, hence the comparison with the character 1 rather than
        // a number.
        ok = sqlite3_exec(
                 db, kCountsMissing,
                 [](void* flag, int, char** values, char**) {
                     *static_cast<bool*>(flag) = values[0] != nullptr && values[0][0] == '1';
                     return 0;
                 },
                 &missing, message) == SQLITE_OK;
    }
    // The rebuild empties the three tables and counts again from users, so it does not add to
    // counts that are already there.
    if (ok && missing)
        ok = sqlite3_exec(db, kRebuildCounts, nullptr, nullptr, message) == SQLITE_OK;
    return ok;
}

// Applies the steps the file lacks in one transaction, so that no write lands between a step's
// triggers and its counting and a failed step leaves the file as it was. The version lives in
// the file's header (PRAGMA user_version).
bool upgradeSchema(sqlite3* db, const char* operatorSchema, std::string& error) {
    char* message = nullptr;
    // Ends a failed upgrade. SQLite's own text is added before it is freed, and freeing a null
    // message does nothing. The ROLLBACK is also sent when BEGIN itself failed; it then has no
    // transaction to end and its error is ignored.
    auto fail = [&](std::string text) {
        if (message != nullptr)
            text += std::string(": ") + message;
        sqlite3_free(message);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        error = "sqlite: " + text;
        return false;
    };
    // IMMEDIATE takes the write lock before the version is read. If two processes start on the
    // same old file, the second waits here, up to the connection's busy timeout, and then reads
    // the version the first has recorded. With a plain BEGIN both could read the old version and
    // plan the same steps.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, &message) != SQLITE_OK)
        return fail("cannot start the schema upgrade");
    // Starts at -1 so that a version that was never delivered fails the test below. A new file
    // reports 0, which is valid and starts with step 1.
    int version = -1;
    if (sqlite3_exec(
            db, "PRAGMA user_version",
            [](void* out, int, char** values, char**) {
                *static_cast<int*>(out) = values[0] != nullptr ? std::atoi(values[0]) : 0;
                return 0;
            },
            &version, &message) != SQLITE_OK ||
        version < 0)
        return fail("cannot read the schema version");
    // A file written by a newer program is left unchanged. This case does not go through fail, so
    // the message stands as it is, without the "sqlite: " in front.
    if (version > kSchemaVersion) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        error = schemaTooNewMessage(version);
        return false;
    }
    // Each step runs when the file's version is below its number, in rising order: a file at
    // version 1 gets steps 2, 3 and 4, one at version 3 gets step 4 alone. The order matters,
    // since step 3 counts rows of tables that step 1 creates. Changing the text of an old step
    // does not reach files that are past it; they need a new step.
    if (version < 1 && !schemaStep1(db, operatorSchema, &message))
        return fail("schema step 1 failed");
    if (version < 2 && sqlite3_exec(db, kSchemaStep2, nullptr, nullptr, &message) != SQLITE_OK)
        return fail("schema step 2 failed");
    if (version < 3 && sqlite3_exec(db, kSchemaStep3, nullptr, nullptr, &message) != SQLITE_OK)
        return fail("schema step 3 failed");
    if (version < 4 && sqlite3_exec(db, kSchemaStep4, nullptr, nullptr, &message) != SQLITE_OK)
        return fail("schema step 4 failed");
    // The version is a constant of this program, never input.
    std::string setVersion = "PRAGMA user_version = " + std::to_string(kSchemaVersion);
    if (sqlite3_exec(db, setVersion.c_str(), nullptr, nullptr, &message) != SQLITE_OK ||
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, &message) != SQLITE_OK)
        return fail("cannot record the schema version");
    return true;
}

// A daily_scores row joined with its user: uid, name, total, stars, moves, time.
DailyScore dailyRow(sqlite3_stmt* s) {
    // DailyTop, DailyOwn and ChallengeTop all select these six columns in this order, so a change
    // to one of the lists has to be made in the other two and here. The statement must stand on a
    // row, that is, its last step returned SQLITE_ROW.
    DailyScore score;
    score.uid = sqlite3_column_int(s, 0);
    score.name = columnText(s, 1);
    score.total = sqlite3_column_int(s, 2);
    score.stars = sqlite3_column_int(s, 3);
    score.moves = sqlite3_column_int(s, 4);
    score.timePlayed = sqlite3_column_int(s, 5);
    return score;
}

}  // namespace

// Statements go first: sqlite3_close refuses a connection that still has some and would leave it
// open. A failed sqlite3_open_v2 can also leave a handle behind, which is closed here as well.
SqliteStorage::Connection::~Connection() {
    for (auto& statement : statements)
        sqlite3_finalize(statement);
    if (db != nullptr)
        sqlite3_close(db);
}

SqliteStorage::~SqliteStorage() {
    close();
}

// The order matters. The checkpoint thread stops while the writer is still open, because stopping
// removes its commit hook from that connection. The group commit then finalises its own statements
// on the writer, without which the writer could not be closed, and the writer goes last. When
// nothing is open _writer is null and the copying is skipped, so open can begin with this call.
void SqliteStorage::close() {
    _checkpointer.stop();
    // Copies the whole log into the file and empties it, so that a stopped backend leaves one
    // complete file (no request runs while the storage closes).
    if (_writer)
        sqlite3_wal_checkpoint_v2(_writer->db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr,
                                  nullptr);
    // From here on a write handed in is answered Failed without being run, so no lambda reaches
    // for a writer that is gone.
    _writes.reset(nullptr);
    _pool.reset({});
    _writer.reset();
}

// Gives out a connection only when it is fully set up with all its statements; on an early return
// c closes whatever was opened. The writer has to pass createTables and be opened before the
// readers, because preparing a statement fails while its tables do not exist.
bool SqliteStorage::openConnection(bool createTables, std::unique_ptr<Connection>& out,
                                   std::string& error) {
    auto c = std::make_unique<Connection>();
    // Each connection is used by one thread at a time (the pool or the group commit hands it
    // out alone).
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    // When the frame-writing layer could not be registered its name is null, and SQLite then uses
    // its default file layer: the storage works the same, with more system calls.
    if (sqlite3_open_v2(_path.c_str(), &c->db, flags, sqliteFrameWritesVfs()) != SQLITE_OK) {
        error = "sqlite: cannot open the database file";
        return false;
    }
    sqlite3_busy_timeout(c->db, 5000);
    char* message = nullptr;
    // The pragmas and the schema are constant text; no input reaches them.
    const char* setup =
        "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; "
        "PRAGMA foreign_keys = ON;";
    // Log mode is remembered in the file, but synchronous and foreign_keys hold for one connection
    // and have to be set on each. Without foreign_keys a score for an unknown user would be stored
    // instead of failing with the constraint error that submitDailyScore turns into NotFound. With
    // synchronous at NORMAL the log is not synced at each commit, so a power cut may take the
    // latest commits but leaves the file consistent.
    if (sqlite3_exec(c->db, setup, nullptr, nullptr, &message) != SQLITE_OK) {
        error = std::string("sqlite: ") + (message != nullptr ? message : "setup failed");
        sqlite3_free(message);
        return false;
    }
    if (createTables && !upgradeSchema(c->db, operatorSchema(), error))
        return false;
    for (int i = 0; i < StatementCount; ++i) {
        // Preparing all statements now makes a mistyped text or an absent table fail at start and
        // not at the first request that needs it.
        if (sqlite3_prepare_v3(c->db, kStatements[i], -1, SQLITE_PREPARE_PERSISTENT,
                               &c->statements[i], nullptr) != SQLITE_OK) {
            error = std::string("sqlite: ") + sqlite3_errmsg(c->db);
            return false;
        }
    }
    out = std::move(c);
    return true;
}

// Builds the connections in locals and moves them into the members at the end, so a failed open
// leaves the storage closed. A storage that is already open is closed first.
bool SqliteStorage::open(std::string& error) {
    close();
    std::unique_ptr<Connection> writer;
    if (!openConnection(true, writer, error))
        return false;
    std::vector<std::unique_ptr<Connection>> readers;
    for (int n = 0; n < _connections; ++n) {
        std::unique_ptr<Connection> reader;
        if (!openConnection(false, reader, error))
            return false;
        readers.push_back(std::move(reader));
    }
    if (!_writes.reset(writer->db)) {
        error = std::string("sqlite: ") + sqlite3_errmsg(writer->db);
        return false;
    }
    if (!_checkpointer.start(_path, writer->db, error)) {
        // The writer is destroyed when this function returns, so the group commit has to finalise
        // its statements and forget the connection before that.
        _writes.reset(nullptr);
        return false;
    }
    _writer = std::move(writer);
    _pool.reset(std::move(readers));
    error.clear();
    return true;
}

// The reads that expect one row follow this pattern: SQLITE_DONE on the first step means there is
// no row and gives NotFound, SQLITE_ROW carries the data, and anything else is a failure. The
// results are filled in on Ok alone.
StorageStatus SqliteStorage::readApplication(std::string& record, int& version) {
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    // Declared after c and so destroyed before it: the statement is reset while this thread still
    // has the connection to itself.
    Use s(c->statements[ReadApplication]);
    int rc = sqlite3_step(*s);
    if (rc == SQLITE_DONE)
        return StorageStatus::NotFound;
    if (rc != SQLITE_ROW)
        return StorageStatus::Failed;
    record = columnText(*s, 0);
    version = sqlite3_column_int(*s, 1);
    return StorageStatus::Ok;
}

// An expectedVersion of 0 says that no record exists yet and inserts one; any other value updates
// the record while its version is still that one. If two callers read version 4 and both want to
// store 5, the first gets Ok and the second finds no row with version 4 and gets Conflict.
StorageStatus SqliteStorage::writeApplication(const std::string& record, int expectedVersion,
                                              int newVersion) {
    // run returns after the lambda's batch has ended, so the lambda can capture by reference. It
    // may be run by the thread of another request that leads the batch, so it must not depend on
    // the calling thread.
    StorageStatus status = _writes.run([&] {
        Connection& c = *_writer;
        if (expectedVersion == 0) {
            Use s(c.statements[InsertApplication]);
            if (!bindText(*s, 1, record) || sqlite3_bind_int(*s, 2, newVersion) != SQLITE_OK)
                return StorageStatus::Failed;
            int rc = sqlite3_step(*s);
            // The table admits a single row, with id 1, so an existing record shows up as a
            // constraint error. SQLite undoes just this statement then, and the other writes of
            // the batch stand.
            if (rc == SQLITE_CONSTRAINT)
                return StorageStatus::Conflict;
            return rc == SQLITE_DONE ? StorageStatus::Ok : StorageStatus::Failed;
        }
        Use s(c.statements[UpdateApplication]);
        if (!bindText(*s, 1, record) || sqlite3_bind_int(*s, 2, newVersion) != SQLITE_OK ||
            sqlite3_bind_int(*s, 3, expectedVersion) != SQLITE_OK)
            return StorageStatus::Failed;
        if (sqlite3_step(*s) != SQLITE_DONE)
            return StorageStatus::Failed;
        // sqlite3_changes speaks of the last finished INSERT, UPDATE or DELETE on the connection,
        // so it has to be read before another write runs on the writer. Rows changed by triggers
        // are not counted in it.
        return sqlite3_changes(c.db) == 1 ? StorageStatus::Ok : StorageStatus::Conflict;
    });
    // Counted once committed, so that a cache reading again finds the new record.
    if (status == StorageStatus::Ok)
        noteApplicationWrite();
    return status;
}

// A taken uid gives Conflict and leaves the stored user alone. In the same transaction the insert
// triggers keep a copy of this version and, when the user has progress, add it to the ranking's
// counts.
StorageStatus SqliteStorage::insertUser(int uid, int version, const UserColumns& columns) {
    return _writes.run([&] {
        Use s(_writer->statements[InsertUser]);
        if (sqlite3_bind_int(*s, 1, uid) != SQLITE_OK ||
            sqlite3_bind_int(*s, 2, version) != SQLITE_OK || !bindColumns(*s, columns) ||
            !bindText(*s, 9, columns.secret))
            return StorageStatus::Failed;
        int rc = sqlite3_step(*s);
        if (rc == SQLITE_CONSTRAINT)
            return StorageStatus::Conflict;
        return rc == SQLITE_DONE ? StorageStatus::Ok : StorageStatus::Failed;
    });
}

// The version read here is the one updateUser has to be given; once another update has come
// between, that call answers Conflict.
StorageStatus SqliteStorage::readUser(int uid, StoredUser& out) {
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    Use s(c->statements[ReadUser]);
    if (sqlite3_bind_int(*s, 1, uid) != SQLITE_OK)
        return StorageStatus::Failed;
    int rc = sqlite3_step(*s);
    if (rc == SQLITE_DONE)
        return StorageStatus::NotFound;
    if (rc != SQLITE_ROW)
        return StorageStatus::Failed;
    out.uid = uid;
    out.version = sqlite3_column_int(*s, 0);
    out.record = columnText(*s, 1);
    out.secret = columnText(*s, 2);
    return StorageStatus::Ok;
}

// Explains a write that changed no row: without the user it is NotFound, with it the expected
// version or secret was out of date. It uses the writer's own ReadUser statement and not a pooled
// reader, because it has to see the earlier, still uncommitted writes of the same batch.
StorageStatus SqliteStorage::missingOrConflict(Connection& c, int uid) {
    Use s(c.statements[ReadUser]);
    if (sqlite3_bind_int(*s, 1, uid) != SQLITE_OK)
        return StorageStatus::Failed;
    int rc = sqlite3_step(*s);
    if (rc == SQLITE_DONE)
        return StorageStatus::NotFound;
    return rc == SQLITE_ROW ? StorageStatus::Conflict : StorageStatus::Failed;
}

// Steps an UPDATE whose parameters are already bound. The uid is the primary key, so one row
// changes or none. With a user at version 7, an update that expects 6 changes none, and the lookup
// then finds the user and gives Conflict.
StorageStatus SqliteStorage::stepUserWrite(Connection& c, sqlite3_stmt* s, int uid) {
    if (sqlite3_step(s) != SQLITE_DONE)
        return StorageStatus::Failed;
    if (sqlite3_changes(c.db) == 1)
        return StorageStatus::Ok;
    // Nothing changed: tell a missing user from a version that moved on.
    return missingOrConflict(c, uid);
}

// Replaces the secret only while the stored one equals expected, so a caller working from an
// outdated secret gets Conflict. The user's version stays the same, and an updateUser based on an
// earlier read still goes through. The update trigger rewrites the kept copy of this version with
// the same record, so the history does not grow.
StorageStatus SqliteStorage::setUserSecret(int uid, const std::string& expected,
                                           const std::string& secret) {
    return _writes.run([&] {
        Use s(_writer->statements[SetUserSecret]);
        // The numbers follow the statement and not the argument order: 2 is the new secret, 3 the
        // expected one.
        if (sqlite3_bind_int(*s, 1, uid) != SQLITE_OK || !bindText(*s, 2, secret) ||
            !bindText(*s, 3, expected))
            return StorageStatus::Failed;
        return stepUserWrite(*_writer, *s, uid);
    });
}

// The statement itself raises the version by 1, so the caller passes the version it read and not
// the next one. The secret in columns is not written here; setUserSecret is the way to change it.
// Two updates in one batch that expect the same version run in turn, and the second gets Conflict.
StorageStatus SqliteStorage::updateUser(int uid, int expectedVersion, const UserColumns& columns) {
    return _writes.run([&] {
        Use s(_writer->statements[UpdateUser]);
        if (sqlite3_bind_int(*s, 1, uid) != SQLITE_OK ||
            sqlite3_bind_int(*s, 2, expectedVersion) != SQLITE_OK || !bindColumns(*s, columns))
            return StorageStatus::Failed;
        return stepUserWrite(*_writer, *s, uid);
    });
}

// Type and id together form the primary key, so at most one user can match. The comparison is
// exact, upper and lower case included.
StorageStatus SqliteStorage::findBinding(const std::string& type, const std::string& id, int& uid) {
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    Use s(c->statements[FindBinding]);
    if (!bindText(*s, 1, type) || !bindText(*s, 2, id))
        return StorageStatus::Failed;
    int rc = sqlite3_step(*s);
    if (rc == SQLITE_DONE)
        return StorageStatus::NotFound;
    if (rc != SQLITE_ROW)
        return StorageStatus::Failed;
    uid = sqlite3_column_int(*s, 0);
    return StorageStatus::Ok;
}

// Tells whether the user has at least one binding; which one it is, is not returned.
StorageStatus SqliteStorage::findBindingOfUser(int uid) {
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    Use s(c->statements[FindBindingOfUser]);
    if (sqlite3_bind_int(*s, 1, uid) != SQLITE_OK)
        return StorageStatus::Failed;
    int rc = sqlite3_step(*s);
    if (rc == SQLITE_DONE)
        return StorageStatus::NotFound;
    return rc == SQLITE_ROW ? StorageStatus::Ok : StorageStatus::Failed;
}

StorageStatus SqliteStorage::insertBinding(const std::string& type, const std::string& id,
                                           int uid) {
    return _writes.run([&] {
        Use s(_writer->statements[InsertBinding]);
        if (!bindText(*s, 1, type) || !bindText(*s, 2, id) ||
            sqlite3_bind_int(*s, 3, uid) != SQLITE_OK)
            return StorageStatus::Failed;
        int rc = sqlite3_step(*s);
        // Two cases end here: the pair of type and id is already bound, or no user has this uid
        // and the foreign key fails. Both are reported as Conflict.
        if (rc == SQLITE_CONSTRAINT)
            return StorageStatus::Conflict;
        return rc == SQLITE_DONE ? StorageStatus::Ok : StorageStatus::Failed;
    });
}

// Runs one of the ranking lists, which share their columns and parameter numbers. Rows are added
// to out without clearing it, so that readWindow can join several lists. After an error the rows
// read so far stay in out. SQLite takes a limit of 0 as no rows and a negative one as no limit.
StorageStatus SqliteStorage::readRanked(Connection& c, Statement which, const RankQuery& query,
                                        int limit, std::vector<RankedUser>& out) {
    Use s(c.statements[which]);
    if (sqlite3_bind_int(*s, 1, query.trophies) != SQLITE_OK ||
        sqlite3_bind_int(*s, 2, query.gamesPlayed) != SQLITE_OK ||
        sqlite3_bind_int(*s, 3, query.uid) != SQLITE_OK ||
        sqlite3_bind_int(*s, 4, limit) != SQLITE_OK)
        return StorageStatus::Failed;
    int rc;
    while ((rc = sqlite3_step(*s)) == SQLITE_ROW) {
        RankedUser user;
        user.uid = sqlite3_column_int(*s, 0);
        user.name = columnText(*s, 1);
        user.trophies = sqlite3_column_int(*s, 2);
        user.gamesPlayed = sqlite3_column_int(*s, 3);
        out.push_back(std::move(user));
    }
    return rc == SQLITE_DONE ? StorageStatus::Ok : StorageStatus::Failed;
}

// Fills a window from three ranges that lie one beyond the other, so parts has to name the nearest
// first. Each list is asked only for the places still open: with a windowCount of 5 and 2 ties
// found, the next list is asked for 3, and if it has them the third is not run.
StorageStatus SqliteStorage::readWindow(Connection& c, const Statement (&parts)[3],
                                        const RankQuery& query, std::vector<RankedUser>& out) {
    out.clear();
    for (Statement part : parts) {
        int missing = query.windowCount - static_cast<int>(out.size());
        if (missing <= 0)
            break;
        if (readRanked(c, part, query, missing, out) != StorageStatus::Ok)
            return StorageStatus::Failed;
    }
    return StorageStatus::Ok;
}

// Places the player by the trophies and games in the query, which may differ from the stored row.
// The lists leave the player's own uid out, so that its stored row does not turn up as its own
// neighbour. A player with nobody above gets an aboveCount of 0.
StorageStatus SqliteStorage::rank(const RankQuery& query, RankResult& out) {
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    // One read transaction so that the count and the three lists see the same ranking.
    if (sqlite3_exec(c->db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return StorageStatus::Failed;
    // A plain BEGIN takes no snapshot yet; the first read does, here the count, and the lists then
    // see that same state.
    StorageStatus status = StorageStatus::Ok;
    {
        // Take 300 trophies and uid 5000. Block 300 >> 7 is 2, so the statement adds the blocks
        // above 2, the trophy values 301 to 383, and those at 300 with more games. Among full ties
        // it adds the small blocks 0 and 1 (ids up to 4095) and counts the rows 4096 to 4999 one
        // by one. If the player's own stored row ranks above the queried figures it was counted
        // too, and the last part takes it off again.
        Use s(c->statements[CountAbove]);
        if (sqlite3_bind_int(*s, 1, query.trophies) != SQLITE_OK ||
            sqlite3_bind_int(*s, 2, query.gamesPlayed) != SQLITE_OK ||
            sqlite3_bind_int(*s, 3, query.uid) != SQLITE_OK || sqlite3_step(*s) != SQLITE_ROW)
            status = StorageStatus::Failed;
        else
            out.aboveCount = sqlite3_column_int64(*s, 0);
    }
    out.top.clear();
    if (status == StorageStatus::Ok)
        status = readRanked(*c, RankTop, query, query.topCount, out.top);
    if (status == StorageStatus::Ok)
        status =
            readWindow(*c, {RankAboveTies, RankAboveGames, RankAboveTrophies}, query, out.above);
    if (status == StorageStatus::Ok) {
        // The statements yield the closest first; the result keeps the closest last.
        std::vector<RankedUser> reversed(out.above.rbegin(), out.above.rend());
        // Places read as 9, 8, 7 become 7, 8, 9. The turned copy is complete before the move,
        // since it is made from out.above itself.
        out.above = std::move(reversed);
        // Below the player the closest first is already the ranking's order, so this list is not
        // turned.
        status =
            readWindow(*c, {RankBelowTies, RankBelowGames, RankBelowTrophies}, query, out.below);
    }
    // Nothing was written, so this just ends the read transaction, and it does so after a failure
    // as well. A connection given back with its transaction open would refuse the next BEGIN, and
    // its old snapshot would keep the log from starting over.
    sqlite3_exec(c->db, "COMMIT", nullptr, nullptr, nullptr);
    return status;
}

// The first result of a player on a day stands. A repeat meets the key of day and uid, is dropped
// by the statement and comes back as Ok with kept false, not as a conflict.
StorageStatus SqliteStorage::submitDailyScore(int64_t day, const DailyScore& score, bool& kept) {
    return _writes.run([&] {
        Use s(_writer->statements[SubmitDaily]);
        if (sqlite3_bind_int64(*s, 1, day) != SQLITE_OK ||
            sqlite3_bind_int(*s, 2, score.uid) != SQLITE_OK ||
            sqlite3_bind_int(*s, 3, score.total) != SQLITE_OK ||
            sqlite3_bind_int(*s, 4, score.stars) != SQLITE_OK ||
            sqlite3_bind_int(*s, 5, score.moves) != SQLITE_OK ||
            sqlite3_bind_int(*s, 6, score.timePlayed) != SQLITE_OK ||
            sqlite3_bind_int64(*s, 7, static_cast<sqlite3_int64>(std::time(nullptr))) != SQLITE_OK)
            return StorageStatus::Failed;
        int rc = sqlite3_step(*s);
        // A duplicate does not arrive here, as the statement absorbs it; what remains is the
        // foreign key on uid.
        if (rc == SQLITE_CONSTRAINT)
            return StorageStatus::NotFound;  // no such user
        if (rc != SQLITE_DONE)
            return StorageStatus::Failed;
        // Set before the batch commits. If the commit then fails the method returns Failed
        // although kept may be true, so kept has a meaning only together with Ok.
        kept = sqlite3_changes(_writer->db) == 1;
        return StorageStatus::Ok;
    });
}

// The order is the higher total, then the shorter time, the fewer moves and the lower uid. The
// index daily_scores_rank holds a day's rows in that order, so they need not be sorted.
StorageStatus SqliteStorage::dailyTop(int64_t day, int limit, std::vector<DailyScore>& out) {
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    Use s(c->statements[DailyTop]);
    if (sqlite3_bind_int64(*s, 1, day) != SQLITE_OK || sqlite3_bind_int(*s, 2, limit) != SQLITE_OK)
        return StorageStatus::Failed;
    // Cleared once the statement is ready, so a failure before this point leaves the caller's list
    // alone. An error while stepping leaves the rows read so far.
    out.clear();
    int rc;
    while ((rc = sqlite3_step(*s)) == SQLITE_ROW)
        out.push_back(dailyRow(*s));
    return rc == SQLITE_DONE ? StorageStatus::Ok : StorageStatus::Failed;
}

// Works in three reads that build on each other: the day's number of results, the player's own
// result, and the results ranked before it. Each runs only if the one before succeeded.
StorageStatus SqliteStorage::dailyPlace(int64_t day, int uid, DailyScore& out, int64_t& place,
                                        int64_t& players) {
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    // One read transaction so that the count and the place see the same results.
    if (sqlite3_exec(c->db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return StorageStatus::Failed;
    StorageStatus status = StorageStatus::Ok;
    {
        // Read first, so players is filled in even when the user has no result that day and the
        // method returns NotFound.
        Use s(c->statements[DailyCount]);
        if (sqlite3_bind_int64(*s, 1, day) != SQLITE_OK || sqlite3_step(*s) != SQLITE_ROW)
            status = StorageStatus::Failed;
        else
            players = sqlite3_column_int64(*s, 0);
    }
    if (status == StorageStatus::Ok) {
        Use s(c->statements[DailyOwn]);
        // Starts as an error so that a failed bind, which skips the step, ends as Failed and not
        // as NotFound.
        int rc = SQLITE_ERROR;
        if (sqlite3_bind_int64(*s, 1, day) == SQLITE_OK &&
            sqlite3_bind_int(*s, 2, uid) == SQLITE_OK)
            rc = sqlite3_step(*s);
        if (rc == SQLITE_ROW)
            out = dailyRow(*s);
        status = rc == SQLITE_ROW    ? StorageStatus::Ok
                 : rc == SQLITE_DONE ? StorageStatus::NotFound
                                     : StorageStatus::Failed;
    }
    if (status == StorageStatus::Ok) {
        // Ranks by the row just read. For a total of 300 this adds the blocks above 2, the totals
        // 301 to 383, and the results of exactly 300 whose time, moves and uid, compared in that
        // order, are smaller. The comparison is strict, so the player's own row is not counted,
        // and adding 1 turns the number before it into its place: nobody before it gives place 1.
        Use s(c->statements[DailyAbove]);
        if (sqlite3_bind_int64(*s, 1, day) != SQLITE_OK ||
            sqlite3_bind_int(*s, 2, out.total) != SQLITE_OK ||
            sqlite3_bind_int(*s, 3, out.timePlayed) != SQLITE_OK ||
            sqlite3_bind_int(*s, 4, out.moves) != SQLITE_OK ||
            sqlite3_bind_int(*s, 5, uid) != SQLITE_OK || sqlite3_step(*s) != SQLITE_ROW)
            status = StorageStatus::Failed;
        else
            place = sqlite3_column_int64(*s, 0) + 1;
    }
    sqlite3_exec(c->db, "COMMIT", nullptr, nullptr, nullptr);
    return status;
}

namespace {

// Fills the seven parameters of SubmitChallenge, for the creator's result and for later ones. The
// name in score is not stored; lists take it from users. The arrival number is not bound either:
// the statement sets it to the number of results the challenge already has, starting at 0.
bool bindChallengeScore(sqlite3_stmt* s, const std::string& code, const ChallengeScore& score) {
    return bindText(s, 1, code) && sqlite3_bind_int(s, 2, score.uid) == SQLITE_OK &&
           sqlite3_bind_int(s, 3, score.total) == SQLITE_OK &&
           sqlite3_bind_int(s, 4, score.stars) == SQLITE_OK &&
           sqlite3_bind_int(s, 5, score.moves) == SQLITE_OK &&
           sqlite3_bind_int(s, 6, score.timePlayed) == SQLITE_OK &&
           sqlite3_bind_int64(s, 7, static_cast<sqlite3_int64>(std::time(nullptr))) == SQLITE_OK;
}

}  // namespace

// Stores a challenge together with its creator's result. A taken code gives Conflict, so a caller
// can try another one, and an unknown creator gives NotFound.
StorageStatus SqliteStorage::insertChallenge(const StoredChallenge& challenge,
                                             const ChallengeScore& creatorScore) {
    return _writes.run([&] {
        sqlite3* db = _writer->db;
        // Both rows or neither, inside the batch's transaction.
        if (sqlite3_exec(db, "SAVEPOINT challenge", nullptr, nullptr, nullptr) != SQLITE_OK)
            return StorageStatus::Failed;
        // Takes back this write alone; a full ROLLBACK would throw away the other writes of the
        // batch. ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE has to
        // follow to remove it.
        auto undo = [db](StorageStatus status) {
            sqlite3_exec(db, "ROLLBACK TO challenge; RELEASE challenge", nullptr, nullptr, nullptr);
            return status;
        };
        {
            Use s(_writer->statements[InsertChallenge]);
            if (!bindText(*s, 1, challenge.code) ||
                sqlite3_bind_int(*s, 2, challenge.creator) != SQLITE_OK ||
                sqlite3_bind_int(*s, 3, challenge.setId) != SQLITE_OK ||
                sqlite3_bind_int(*s, 4, challenge.difficulty) != SQLITE_OK ||
                sqlite3_bind_int(*s, 5, challenge.boardSize) != SQLITE_OK ||
                sqlite3_bind_int64(*s, 6, challenge.seed) != SQLITE_OK ||
                sqlite3_bind_int64(*s, 7, challenge.createdAt) != SQLITE_OK)
                return undo(StorageStatus::Failed);
            int rc = sqlite3_step(*s);
            // SQLite's result code does not say which constraint failed, so the creator is looked
            // up. An unknown creator gives NotFound even if the code is taken as well, and every
            // other outcome of the lookup counts as Conflict.
            if (rc == SQLITE_CONSTRAINT)
                // The code is taken, or the creator is unknown (the foreign key).
                return undo(missingOrConflict(*_writer, challenge.creator) ==
                                    StorageStatus::NotFound
                                ? StorageStatus::NotFound
                                : StorageStatus::Conflict);
            if (rc != SQLITE_DONE)
                return undo(StorageStatus::Failed);
        }
        {
            // The challenge is new, so this result gets arrival 0 and stays ahead of later ones
            // with the same total, time and moves. The row goes in after the challenge it refers
            // to.
            Use s(_writer->statements[SubmitChallenge]);
            if (!bindChallengeScore(*s, challenge.code, creatorScore) ||
                sqlite3_step(*s) != SQLITE_DONE)
                return undo(StorageStatus::Failed);
        }
        // Releasing the savepoint merges both rows into the batch's transaction. They are stored
        // for good when the batch commits.
        return sqlite3_exec(db, "RELEASE challenge", nullptr, nullptr, nullptr) == SQLITE_OK
                   ? StorageStatus::Ok
                   : undo(StorageStatus::Failed);
    });
}

StorageStatus SqliteStorage::readChallenge(const std::string& code, StoredChallenge& out) {
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    Use s(c->statements[ReadChallenge]);
    if (!bindText(*s, 1, code))
        return StorageStatus::Failed;
    int rc = sqlite3_step(*s);
    if (rc == SQLITE_DONE)
        return StorageStatus::NotFound;
    if (rc != SQLITE_ROW)
        return StorageStatus::Failed;
    out.code = code;
    out.creator = sqlite3_column_int(*s, 0);
    out.setId = sqlite3_column_int(*s, 1);
    out.difficulty = sqlite3_column_int(*s, 2);
    out.boardSize = sqlite3_column_int(*s, 3);
    // Read as 64 bits and then narrowed, because a seed uses the whole unsigned range: 3000000000
    // is a valid seed but does not fit the int that sqlite3_column_int returns. insertChallenge
    // binds it as 64 bits for the same reason.
    out.seed = static_cast<uint32_t>(sqlite3_column_int64(*s, 4));
    out.createdAt = sqlite3_column_int64(*s, 5);
    return StorageStatus::Ok;
}

// Keeps a player's first result for a code, like the daily board: a repeat gives Ok with kept
// false. The row that insertChallenge stored is such a first result, so a later one with the same
// uid is not kept.
StorageStatus SqliteStorage::submitChallengeScore(const std::string& code,
                                                  const ChallengeScore& score, bool& kept) {
    return _writes.run([&] {
        Use s(_writer->statements[SubmitChallenge]);
        if (!bindChallengeScore(*s, code, score))
            return StorageStatus::Failed;
        int rc = sqlite3_step(*s);
        if (rc == SQLITE_CONSTRAINT)
            return StorageStatus::NotFound;  // no such user or challenge
        if (rc != SQLITE_DONE)
            return StorageStatus::Failed;
        kept = sqlite3_changes(_writer->db) == 1;
        return StorageStatus::Ok;
    });
}

// Lists the best results first; equal total, time and moves are settled by arrival, so the earlier
// one leads. An unknown code gives Ok with an empty list, not NotFound.
StorageStatus SqliteStorage::challengeScores(const std::string& code, int limit,
                                             std::vector<ChallengeScore>& out) {
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    Use s(c->statements[ChallengeTop]);
    if (!bindText(*s, 1, code) || sqlite3_bind_int(*s, 2, limit) != SQLITE_OK)
        return StorageStatus::Failed;
    out.clear();
    int rc;
    while ((rc = sqlite3_step(*s)) == SQLITE_ROW) {
        // The same columns as a daily row.
        const DailyScore row = dailyRow(*s);
        // The values are matched by position, so this line has to follow the member order of
        // ChallengeScore.
        out.push_back({row.uid, row.name, row.total, row.stars, row.moves, row.timePlayed});
    }
    return rc == SQLITE_DONE ? StorageStatus::Ok : StorageStatus::Failed;
}

}  // namespace server

// The operator's tools. Their statements are prepared per call: they run a few times a minute at
// most, never on the game's request path.
namespace server {

namespace {

// A statement prepared for one call, finalised when the scope ends.
class Prepared {
public:
    // A text that cannot be prepared leaves the statement null. The callers test for that before
    // they bind, and the destructor may finalise a null statement, which does nothing.
    Prepared(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &_statement, nullptr) != SQLITE_OK)
            _statement = nullptr;
    }
    ~Prepared() { sqlite3_finalize(_statement); }
    // A copy would hold the same statement, and it would be finalised twice.
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    explicit operator bool() const { return _statement != nullptr; }
    sqlite3_stmt* operator*() const { return _statement; }

private:
    sqlite3_stmt* _statement = nullptr;
};

}  // namespace

// Every insert or update of a player's record keeps a copy of that version; the oldest copies
// beyond the kept count are dropped.
const char* SqliteStorage::operatorSchema() {
    // Schema step 1 executes this text. The triggers run in the same transaction as the change to
    // users, so a copy exists exactly when its version was stored. When version 60 is written,
    // copies up to version 10 are deleted and 11 to 60 remain, 50 in all. REPLACE is needed
    // because a change that does not raise the version, such as a new secret, meets the copy that
    // is already there.
    return R"SQL(
CREATE TABLE IF NOT EXISTS audit_log (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  time INTEGER NOT NULL,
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
  stored_at INTEGER NOT NULL,
  record TEXT NOT NULL,
  PRIMARY KEY (uid, version)
);
CREATE TRIGGER IF NOT EXISTS users_keep_inserted AFTER INSERT ON users BEGIN
  INSERT OR REPLACE INTO user_versions (uid, version, stored_at, record)
    VALUES (NEW.uid, NEW.version, NEW.updated_at, NEW.record);
  DELETE FROM user_versions WHERE uid = NEW.uid AND version <= NEW.version - 50;
END;
CREATE TRIGGER IF NOT EXISTS users_keep_updated AFTER UPDATE ON users BEGIN
  INSERT OR REPLACE INTO user_versions (uid, version, stored_at, record)
    VALUES (NEW.uid, NEW.version, NEW.updated_at, NEW.record);
  DELETE FROM user_versions WHERE uid = NEW.uid AND version <= NEW.version - 50;
END;
)SQL";
}

// The statement is prepared on the writer inside the batch and finalised when the lambda returns,
// before the batch commits.
StorageStatus SqliteStorage::appendAudit(const AuditEntry& entry) {
    return _writes.run([&] {
        Prepared s(_writer->db,
                   "INSERT INTO audit_log (time, operator, action, detail, reason, peer) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        // A time of 0 asks for the current time. It is taken when the batch runs, which may be a
        // little after the entry was handed in.
        int64_t time = entry.time != 0 ? entry.time : static_cast<int64_t>(std::time(nullptr));
        if (!s || sqlite3_bind_int64(*s, 1, time) != SQLITE_OK ||
            !bindText(*s, 2, entry.operatorName) || !bindText(*s, 3, entry.action) ||
            !bindText(*s, 4, entry.detail) || !bindText(*s, 5, entry.reason) ||
            !bindText(*s, 6, entry.peer))
            return StorageStatus::Failed;
        return sqlite3_step(*s) == SQLITE_DONE ? StorageStatus::Ok : StorageStatus::Failed;
    });
}

// The newest come first by id and not by time: ids rise with each entry, while times may be set by
// the caller or jump with the clock.
StorageStatus SqliteStorage::readAudit(int limit, std::vector<AuditEntry>& out) {
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    Prepared s(c->db,
               "SELECT id, time, operator, action, detail, reason, peer FROM audit_log "
               "ORDER BY id DESC LIMIT ?1");
    if (!s || sqlite3_bind_int(*s, 1, limit) != SQLITE_OK)
        return StorageStatus::Failed;
    out.clear();
    int rc;
    while ((rc = sqlite3_step(*s)) == SQLITE_ROW) {
        AuditEntry e;
        e.id = sqlite3_column_int64(*s, 0);
        e.time = sqlite3_column_int64(*s, 1);
        e.operatorName = columnText(*s, 2);
        e.action = columnText(*s, 3);
        e.detail = columnText(*s, 4);
        e.reason = columnText(*s, 5);
        e.peer = columnText(*s, 6);
        out.push_back(std::move(e));
    }
    return rc == SQLITE_DONE ? StorageStatus::Ok : StorageStatus::Failed;
}

// NotFound means that no password has been stored yet. The value comes back just as
// writeOperatorPassword received it; no hashing takes place here.
StorageStatus SqliteStorage::readOperatorPassword(std::string& hash) {
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    Prepared s(c->db, "SELECT value FROM operator_settings WHERE name = 'password'");
    if (!s)
        return StorageStatus::Failed;
    int rc = sqlite3_step(*s);
    if (rc == SQLITE_DONE)
        return StorageStatus::NotFound;
    if (rc != SQLITE_ROW)
        return StorageStatus::Failed;
    hash = columnText(*s, 0);
    return StorageStatus::Ok;
}

// Inserts the first value and replaces later ones. No expected value is compared, so of two writes
// the later one stands, unlike with the versioned records above.
StorageStatus SqliteStorage::writeOperatorPassword(const std::string& hash) {
    return _writes.run([&] {
        Prepared s(
            _writer->db,
            "INSERT OR REPLACE INTO operator_settings (name, value) VALUES ('password', ?1)");
        if (!s || !bindText(*s, 1, hash))
            return StorageStatus::Failed;
        return sqlite3_step(*s) == SQLITE_DONE ? StorageStatus::Ok : StorageStatus::Failed;
    });
}

// The newest versions come first, beginning with the current record, because the triggers copy a
// version at the moment it is stored. A user without copies, for example an unknown uid, gives Ok
// with an empty list.
StorageStatus SqliteStorage::readUserHistory(int uid, int limit, std::vector<UserVersion>& out) {
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    Prepared s(c->db,
               "SELECT version, stored_at, record FROM user_versions WHERE uid = ?1 "
               "ORDER BY version DESC LIMIT ?2");
    if (!s || sqlite3_bind_int(*s, 1, uid) != SQLITE_OK ||
        sqlite3_bind_int(*s, 2, limit) != SQLITE_OK)
        return StorageStatus::Failed;
    out.clear();
    int rc;
    while ((rc = sqlite3_step(*s)) == SQLITE_ROW) {
        UserVersion v;
        v.version = sqlite3_column_int(*s, 0);
        v.storedAt = sqlite3_column_int64(*s, 1);
        v.record = columnText(*s, 2);
        out.push_back(std::move(v));
    }
    return rc == SQLITE_DONE ? StorageStatus::Ok : StorageStatus::Failed;
}

}  // namespace server

namespace server {

// Sums the ranking's coarsest counts, one row for 128 trophy values, instead of visiting the
// users. Users without progress are not in these counts and so not in the result. COALESCE turns
// the NULL that SUM gives for an empty table into 0.
StorageStatus SqliteStorage::countPlayers(int64_t& players) {
    auto c = _pool.acquire();
    if (!c)
        return StorageStatus::Failed;
    Prepared s(c->db, "SELECT COALESCE(SUM(players), 0) FROM rank_blocks");
    if (!s || sqlite3_step(*s) != SQLITE_ROW)
        return StorageStatus::Failed;
    players = sqlite3_column_int64(*s, 0);
    return StorageStatus::Ok;
}

// The two histograms are snapshots that the group commit keeps in memory, so they need no query.
// Each family is announced before its values.
void SqliteStorage::writeMetrics(MetricsText& out) {
    out.family("pawpairs_sqlite_commit_batch_writes", "histogram",
               "Writes committed together in one SQLite transaction.");
    out.histogram("pawpairs_sqlite_commit_batch_writes", {}, _writes.batchSizes());
    out.family("pawpairs_sqlite_commit_wait_seconds", "histogram",
               "Time from a write handed to the group commit to its committed result.");
    out.histogram("pawpairs_sqlite_commit_wait_seconds", {}, _writes.waitTimes());
    out.family("pawpairs_sqlite_checkpoints_total", "counter",
               "Checkpoint passes that copied the write-ahead log into the database file.");
    out.sample("pawpairs_sqlite_checkpoints_total", static_cast<double>(checkpoints()));
    std::error_code ec;
    // SQLite keeps the log beside the database under the same name with -wal added. Passing an
    // error code keeps file_size from throwing when there is no such file, and the size is then
    // given as 0.
    uintmax_t logBytes = std::filesystem::file_size(_path + "-wal", ec);
    out.family("pawpairs_sqlite_wal_bytes", "gauge", "Size of the write-ahead log file.");
    out.sample("pawpairs_sqlite_wal_bytes", ec ? 0.0 : static_cast<double>(logBytes));
}

}  // namespace server

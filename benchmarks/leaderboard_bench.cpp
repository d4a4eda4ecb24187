// Latency of the ranking requests end to end (signed HTTP request over loopback, backend,
// storage, signed answer) with 10k, 100k and 1M players, on SQLite and, when
// PAWPAIRS_TEST_POSTGRES names a server, on PostgreSQL. Prints p50 and p99 of each of several
// rounds and their medians. Cases:
//   main   the trophy ranking, players spread over trophies and games;
//   ties   the trophy ranking with 40% of the players at 0 trophies and 1 game (one tie);
//   daily  a day's board with that many results: new results submitted (daily/submit) and the
//          day's ranking read (daily/leaderboard/get), the two taken in turn.
//
//   leaderboard_bench [--cases main,ties,daily] [--players 10000,100000,1000000] [--rounds 5]
//                     [--requests 2000]

#include <httplib.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchSettings.h"
#include "framework/BuildSettings.h"
#include "framework/ZunCipher.h"
#include "game/DailyRules.h"
#include "server/core/ApplicationRecord.h"
#include "server/core/BackendApi.h"
#include "server/core/BackendKeys.h"
#include "server/core/HttpServer.h"
#include "server/core/PostgresStorage.h"
#include "server/core/SqliteStorage.h"

namespace {

// The same rows on both storages. main: 9 in 10 with progress, trophies 0..9999, games 1..500.
// ties: the same, but 2 in 5 at 0 trophies and 1 game. daily: ?1 players with progress, the
// first ?2 of them with a result of day ?3 (totals 2000..4998, most near the middle; 30..229
// seconds; 0..19 bad matches), the others free to submit one.
#define PAWPAIRS_TROPHIES(n) \
    "CASE WHEN ?2 = 1 AND " n " % 5 < 2 THEN 0 ELSE (" n " * 7919) % 10000 END"
// The multiplier shares no factor with 500, so the values spread evenly over 1..500: row 7 gets 1
// + 733103 % 500 = 104. requestKinds repeats this formula and the trophy one in C++, so they have
// to change together.
#define PAWPAIRS_GAMES(n) \
    "CASE WHEN ?2 = 1 AND " n " % 5 < 2 THEN 1 ELSE 1 + (" n " * 104729) % 500 END"
// The recursive part counts n from 1 to ?1, giving one player per number with uid = n. ?2 is the
// integer value of Case. Except in the daily case, each tenth player has no progress.
constexpr const char* kSqliteFill =
    "WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < ?1) "
    "INSERT INTO users (uid, version, record, has_progress, trophies, games, name, updated_at) "
    "SELECT n, 1, '{}', CASE WHEN ?2 = 2 OR n % 10 <> 0 THEN 1 ELSE 0 END, "
    "CASE WHEN ?2 = 2 THEN 0 ELSE " PAWPAIRS_TROPHIES("n") " END, "
    "CASE WHEN ?2 = 2 THEN 1 ELSE " PAWPAIRS_GAMES("n") " END, 'P' || n, 0 FROM g";
// ?3 is the number of pairs on the day's board, so moves minus pairs gives 0..19 bad matches. Row
// 1 gets total 2000 + 419 + 1229 = 3648, pairs + 17 moves and 61 seconds.
constexpr const char* kSqliteDailyFill =
    "WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < ?1) "
    "INSERT INTO daily_scores (day, uid, total, stars, moves, time_played, submitted_at) "
    "SELECT ?2, n, 2000 + (n * 7919) % 1500 + (n * 104729) % 1500, 2, ?3 + (n * 17) % 20, "
    "30 + (n * 31) % 200, 0 FROM g";
#undef PAWPAIRS_TROPHIES
#undef PAWPAIRS_GAMES
// n is a 32-bit integer in PostgreSQL, and n * 7919 passes its limit from n = 271182, which would
// fail the whole insert. The bigint cast prevents that; SQLite's integers are 64-bit already.
#define PAWPAIRS_TROPHIES(n) \
    "CASE WHEN $2 = 1 AND " n " % 5 < 2 THEN 0 ELSE (" n "::bigint * 7919) % 10000 END"
#define PAWPAIRS_GAMES(n) \
    "CASE WHEN $2 = 1 AND " n " % 5 < 2 THEN 1 ELSE 1 + (" n "::bigint * 104729) % 500 END"
// Has to produce the same rows as kSqliteFill, or the two storages would be measured on different
// data and the requests would carry the wrong trophies and games.
constexpr const char* kPostgresFill =
    "INSERT INTO users (uid, version, record, has_progress, trophies, games, name, updated_at) "
    "SELECT n, 1, '{}', CASE WHEN $2 = 2 OR n % 10 <> 0 THEN 1 ELSE 0 END, "
    "CASE WHEN $2 = 2 THEN 0 ELSE " PAWPAIRS_TROPHIES("n") " END, "
    "CASE WHEN $2 = 2 THEN 1 ELSE " PAWPAIRS_GAMES("n") " END, 'P' || n, 0 "
    "FROM generate_series(1, $1::integer) n";
// The casts on the parameters give them their types, since execPostgres sends them as text without
// any. The small factors 17 and 31 need no bigint: at n = 1000000 they reach only 31 million.
constexpr const char* kPostgresDailyFill =
    "INSERT INTO daily_scores (day, uid, total, stars, moves, time_played, submitted_at) "
    "SELECT $2::bigint, n, 2000 + (n::bigint * 7919) % 1500 + (n::bigint * 104729) % 1500, 2, "
    "$3::integer + (n * 17) % 20, 30 + (n * 31) % 200, 0 FROM generate_series(1, $1::integer) n";
#undef PAWPAIRS_TROPHIES
#undef PAWPAIRS_GAMES

// The values 0, 1 and 2 are bound into the fill statements, which test for 1 (ties) and 2 (daily),
// so the order here can't change without changing the SQL.
enum class Case { Main, Ties, Daily };

// The day of the daily case, its noon as the backend's clock, and a play its board accepts.
constexpr int64_t kDay = 20811;

// Builds the play from the first double, triple and quadro combination that the day's board can
// reach. That list must not be empty.
DailyPlay acceptedPlay() {
    const int pairs = dailyBoardForDay(kDay).pairs();
    DailyPlay play;
    std::vector<DailyCombos> combos = reachableDailyCombos(pairs);
    const DailyCombos& c = combos.front();
    // The play has at least 3 bad matches, and more when the combination needs it: with fewestRuns
    // = 6 it has 5. Moves follow as pairs plus bad matches, so the two stay consistent.
    play.badMatches = std::max(3, c.fewestRuns - 1);
    play.moves = pairs + play.badMatches;
    play.timePlayed = 75;
    play.doubleFlips = c.doubles;
    play.tripleFlips = c.triples;
    play.quadroFlips = c.quadros;
    return play;
}

// Players filled for a case of `results` rows: the daily case adds those that submit.
int playersOf(Case c, int results, int submits) {
    // With 10000 results, 5 rounds and 2000 requests the daily case needs 20000 players: 10000
    // already on the board and 10000 who each submit once.
    return c == Case::Daily ? results + submits : results;
}

// Writes through its own connection into tables that must already exist. Each insert is a single
// statement and so a single transaction, which keeps a million rows quick.
bool fillSqlite(const std::string& path, Case c, int results, int submits) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        return false;
    sqlite3_stmt* s = nullptr;
    // The chain stops at the first failure. If preparing fails, s is null, and finalizing a null
    // statement does nothing, so the cleanup below fits both outcomes.
    bool ok = sqlite3_prepare_v2(db, kSqliteFill, -1, &s, nullptr) == SQLITE_OK &&
              sqlite3_bind_int(s, 1, playersOf(c, results, submits)) == SQLITE_OK &&
              sqlite3_bind_int(s, 2, static_cast<int>(c)) == SQLITE_OK &&
              sqlite3_step(s) == SQLITE_DONE;
    sqlite3_finalize(s);
    if (ok && c == Case::Daily) {
        ok = sqlite3_prepare_v2(db, kSqliteDailyFill, -1, &s, nullptr) == SQLITE_OK &&
             sqlite3_bind_int(s, 1, results) == SQLITE_OK &&
             sqlite3_bind_int64(s, 2, kDay) == SQLITE_OK &&
             sqlite3_bind_int(s, 3, dailyBoardForDay(kDay).pairs()) == SQLITE_OK &&
             sqlite3_step(s) == SQLITE_DONE;
        sqlite3_finalize(s);
    }
    // Gathers the table statistics SQLite's planner uses to choose indexes, so that the queries
    // are planned for the filled tables.
    ok = ok && sqlite3_exec(db, "ANALYZE", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Runs one statement with its parameters as text and lets the server infer their types. The
// pointers in values point into params, which outlives the call.
bool execPostgres(PGconn* conn, const std::string& sql, const std::vector<std::string>& params) {
    std::vector<const char*> values;
    for (const auto& p : params)
        values.push_back(p.c_str());
    PGresult* r = PQexecParams(conn, sql.c_str(), static_cast<int>(values.size()), nullptr,
                               values.data(), nullptr, nullptr, 0);
    // Statements without rows, such as INSERT or SET, report COMMAND_OK and queries report
    // TUPLES_OK; both count as success.
    bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok)
        std::fprintf(stderr, "postgresql: %s", PQerrorMessage(conn));
    PQclear(r);
    return ok;
}

// Takes the nearest rank of a sorted copy. For 2000 values and p = 0.99 the index is 1979.01 +
// 0.5, cut to 1979, the 1980th smallest. The values must not be empty, since size() - 1 would wrap
// around.
double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    size_t index = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// For an even count this is the upper of the two middle values: 4 rounds give the third smallest.
// It needs at least one value, which main ensures by keeping rounds at 1 or more.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// rounds times requests is also the number of extra players filled for the daily case, so raising
// either makes that database larger.
struct Options {
    std::vector<Case> cases{Case::Main, Case::Ties, Case::Daily};
    std::vector<int> players{10000, 100000, 1000000};
    int rounds = 5;
    int requests = 2000;
};

// parseCases matches the command line against these names, so they are option values as well as
// printed labels.
const char* caseName(Case c) {
    return c == Case::Main ? "main" : c == Case::Ties ? "ties" : "daily";
}

// One kind of request measured: its name and the signed path's rest for the i-th request.
struct RequestKind {
    const char* name;
    // The generator is passed by reference so that its sequence moves on from request to request.
    // The int is a running number over all rounds, not the index within one.
    std::function<std::string(std::mt19937&, int)> rest;
};

// The lambdas capture by value because they are called after this function has returned and its
// base and play are gone.
std::vector<RequestKind> requestKinds(Case c, int results, const server::BackendKeys& keys) {
    const std::string base = "/" + keys.apiKey + "/3/";
    if (c == Case::Daily) {
        const DailyPlay play = acceptedPlay();
        // Uids start just past the filled results: with 10000 of them, request 0 submits for
        // player 10001 and request 9999 for player 20000, the last one filled. The time played
        // varies over 75..114 seconds.
        return {
            {"daily/submit",
             [=](std::mt19937&, int i) {
                 // Each submission is a new player's first result of the day.
                 return base + "daily/submit/" + std::to_string(results + 1 + i) + "/" +
                        std::to_string(kDay) + "/" + std::to_string(play.moves) + "/" +
                        std::to_string(play.badMatches) + "/" +
                        std::to_string(play.timePlayed + i % 40) + "/" +
                        std::to_string(play.doubleFlips) + "/" + std::to_string(play.tripleFlips) +
                        "/" + std::to_string(play.quadroFlips);
             }},
            {"daily/leaderboard/get",
             [=](std::mt19937& random, int) {
                 // Falls in 1..results, so the player asking already has a result on the day's
                 // board.
                 int uid = 1 + static_cast<int>(random() % static_cast<unsigned>(results));
                 return base + "daily/leaderboard/get/" + std::to_string(uid) + "/" +
                        std::to_string(kDay);
             }},
        };
    }
    return {{"leaderboard/get", [=](std::mt19937& random, int) {
                 int uid = 1 + static_cast<int>(random() % static_cast<unsigned>(results));
                 // In the main case multiples of ten have no progress, so 10 becomes 11. If that
                 // steps past the last player, as 10000 does with 10000 rows, the next check wraps
                 // it to 1.
                 if (c == Case::Main && uid % 10 == 0)
                     ++uid;
                 if (uid > results)
                     uid = 1;
                 // Recomputes what the fill stored for this uid, so that the request agrees with
                 // the row: player 7 in the main case sends 5433 trophies and 104 games. The
                 // products need 64 bits for large uids.
                 const bool tied = c == Case::Ties && uid % 5 < 2;
                 long long trophies = tied ? 0 : (static_cast<long long>(uid) * 7919) % 10000;
                 long long games = tied ? 1 : 1 + (static_cast<long long>(uid) * 104729) % 500;
                 return base + "leaderboard/get/" + std::to_string(uid) + "/" +
                        std::to_string(trophies) + "/" + std::to_string(games);
             }}};
}

// Sends the case's requests in turn for several rounds; p50 and p99 of each kind per round, in
// ms.
void measure(const char* storageName, Case c, int results, server::Storage& storage,
             const server::BackendKeys& keys, const Options& options) {
    // Logging is off so that writing log lines adds nothing to the latencies.
    server::Logger log(server::LogLevel::Off);
    server::BackendApi api(keys, storage, log);
    // Fixes the clock at noon of kDay, second 1798113600, so the submitted day is the current one
    // whenever the benchmark runs.
    api.setClock([] { return kDay * 86400 + 12 * 3600; });
    // All submissions come from this one process in quick succession; limits of about a billion
    // keep them from being turned away.
    api.setDailySubmitLimits(1 << 30, 1 << 30);
    server::HttpServer http(api, log);
    // Port 0 lets the system choose a free port, which bind returns for the client to use.
    int port = http.bind("127.0.0.1", 0);
    if (port <= 0 || !http.start()) {
        std::fprintf(stderr, "the server did not start\n");
        return;
    }
    httplib::Client client("127.0.0.1", port);
    // One connection is reused, so the latencies leave out connection setup. With no-delay set,
    // small requests aren't held back to be merged with later data.
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    // The fixed seed makes each run ask for the same players in the same order, on both storages.
    std::mt19937 random(12345);
    const std::vector<RequestKind> kinds = requestKinds(c, results, keys);
    std::vector<std::vector<double>> p50s(kinds.size()), p99s(kinds.size());
    int failures = 0;
    // Keeps counting across rounds. Restarting it each round would submit for the same players
    // again instead of for new ones.
    int sent = 0;
    for (int round = 0; round < options.rounds; ++round) {
        std::vector<std::vector<double>> latencies(kinds.size());
        for (int i = 0; i < options.requests; ++i, ++sent) {
            for (size_t k = 0; k < kinds.size(); ++k) {
                std::string rest = kinds[k].rest(random, sent);
                // The signature covers the base URL and the rest of the path. It is computed
                // before the clock starts, so the client's own hashing isn't timed.
                httplib::Headers headers{
                    {"X-Zun-Hash", hmac(keys.secretKey, keys.signedBaseUrl + rest)}};
                auto start = std::chrono::steady_clock::now();
                auto res = client.Get(("/v3" + rest).c_str(), headers);
                auto end = std::chrono::steady_clock::now();
                // A refusal can arrive with status 200, so the body's error field is checked too.
                // A failed request still adds its latency; the printed line is marked instead.
                if (!res || res->status != 200 ||
                    res->body.find("\"error\":0") == std::string::npos)
                    ++failures;
                latencies[k].push_back(
                    std::chrono::duration<double, std::milli>(end - start).count());
            }
        }
        // Each round gets its own percentiles, and the medians are taken over rounds, so one
        // disturbed round hardly moves the printed figures.
        for (size_t k = 0; k < kinds.size(); ++k) {
            p50s[k].push_back(percentile(latencies[k], 0.50));
            p99s[k].push_back(percentile(latencies[k], 0.99));
        }
    }
    for (size_t k = 0; k < kinds.size(); ++k) {
        std::printf(
            "%-5s %-21s %-10s %8d: p50 %7.3f ms  p99 %7.3f ms  (medians of %d rounds of "
            "%d; p99 per round:",
            caseName(c), kinds[k].name, storageName, results, median(p50s[k]), median(p99s[k]),
            options.rounds, options.requests);
        for (double p : p99s[k])
            std::printf(" %.3f", p);
        // The failure count is shared by the kinds, so a failed submit also marks the line of the
        // board reads.
        std::printf(")%s\n", failures ? " FAILURES" : "");
    }
    std::fflush(stdout);
    http.stop();
}

void runSqlite(Case c, int results, const server::BackendKeys& keys, const Options& options) {
    // mkdtemp replaces the six X characters in place, so the string has to be writable; dir then
    // holds the real folder name.
    std::string dir = (std::filesystem::temp_directory_path() / "pawpairs-lbbench-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr)
        return;
    std::string path = dir + "/bench.sqlite3";
    std::string error;
    {
        // Opening creates the tables; the rows are then written in one statement each.
        server::SqliteStorage setup(path);
        if (!setup.open(error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return;
        }
    }
    // The setup storage has gone out of scope by now, so the fill's connection has the file to
    // itself.
    if (!fillSqlite(path, c, results, options.rounds * options.requests)) {
        std::fprintf(stderr, "cannot fill the SQLite file\n");
        return;
    }
    server::SqliteStorage storage(path);
    if (storage.open(error) && server::ensureApplicationRecord(storage))
        measure("SQLite", c, results, storage, keys, options);
    // With an error code, a failed removal is ignored instead of throwing and ending the remaining
    // cases.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

void runPostgres(const std::string& base, Case c, int results, const server::BackendKeys& keys,
                 const Options& options) {
    PGconn* admin = PQconnectdb(base.c_str());
    if (PQstatus(admin) != CONNECTION_OK) {
        std::fprintf(stderr, "cannot connect to PostgreSQL\n");
        PQfinish(admin);
        return;
    }
    // Drops the server's notices, such as those about dropped objects, which would otherwise go to
    // stderr among the results.
    PQsetNoticeProcessor(
        admin, [](void*, const char*) {}, nullptr);
    const std::string schema = "pawpairs_lbbench";
    // Clears what an interrupted run may have left, so that the tables start empty.
    execPostgres(admin, "DROP SCHEMA IF EXISTS " + schema + " CASCADE", {});
    execPostgres(admin, "CREATE SCHEMA " + schema, {});
    // The search path makes unqualified table names resolve to this schema for the storage and the
    // fill alike. The text is appended, so base has to be in keyword=value form, not a URI.
    const std::string connection = base + " options='-c search_path=" + schema + "'";
    std::string error;
    {
        server::PostgresStorage setup(connection);
        if (!setup.open(error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            PQfinish(admin);
            return;
        }
    }
    // The rows are written without triggers (one transaction writing each count row a million
    // times would take long). The database then looks like one from before schema versions
    // were recorded, so that opening it again runs every schema step, which counts the rows.
    PGconn* fill = PQconnectdb(connection.c_str());
    const int players = playersOf(c, results, options.rounds * options.requests);
    // Stops at the first failure; outside the daily case the second fill counts as done. The
    // replica role, which keeps ordinary triggers from firing, belongs to this session and ends
    // with its connection.
    bool ok =
        execPostgres(fill, "SET session_replication_role = replica", {}) &&
        execPostgres(fill, kPostgresFill, {std::to_string(players), std::to_string(int(c))}) &&
        (c != Case::Daily || execPostgres(fill, kPostgresDailyFill,
                                          {std::to_string(results), std::to_string(kDay),
                                           std::to_string(dailyBoardForDay(kDay).pairs())})) &&
        execPostgres(fill, "DELETE FROM schema_version", {});
    PQfinish(fill);
    if (ok) {
        server::PostgresStorage count(connection);
        ok = count.open(error);
        if (!ok)
            std::fprintf(stderr, "%s\n", error.c_str());
    }
    // VACUUM can't run inside a transaction block, so it is sent as a plain statement on a fresh
    // connection. It also refreshes the planner's statistics after the bulk insert.
    fill = PQconnectdb(connection.c_str());
    PQclear(PQexec(fill, "VACUUM ANALYZE"));
    PQfinish(fill);
    if (ok) {
        server::PostgresStorage storage(connection);
        if (storage.open(error) && server::ensureApplicationRecord(storage))
            measure("PostgreSQL", c, results, storage, keys, options);
    }
    // Runs after a failed fill too, once the storage's scope has ended, so the server is left
    // without the benchmark's tables.
    execPostgres(admin, "DROP SCHEMA IF EXISTS " + schema + " CASCADE", {});
    PQfinish(admin);
}

// atoi stops at the comma, so "10000,100000" gives 10000 and then 100000. An empty text gives an
// empty list, and an entry that isn't a number becomes 0.
std::vector<int> parseList(const char* text) {
    std::vector<int> out;
    for (const char* p = text; *p;) {
        out.push_back(std::atoi(p));
        const char* comma = std::strchr(p, ',');
        if (comma == nullptr)
            break;
        p = comma + 1;
    }
    return out;
}

// Looks for each name anywhere in the text, so the cases come out in enum order without
// duplicates: "ties,main" gives main, then ties. Unknown words are ignored.
std::vector<Case> parseCases(const char* text) {
    std::vector<Case> out;
    for (Case c : {Case::Main, Case::Ties, Case::Daily}) {
        if (std::strstr(text, caseName(c)) != nullptr)
            out.push_back(c);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    // Options are read as name and value pairs, so a last name without a value is passed over.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--players") == 0)
            options.players = parseList(argv[i + 1]);
        else if (std::strcmp(argv[i], "--cases") == 0)
            options.cases = parseCases(argv[i + 1]);
        else if (std::strcmp(argv[i], "--rounds") == 0)
            options.rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--requests") == 0)
            options.requests = std::max(1, std::atoi(argv[i + 1]));
    }
    server::BackendKeys keys;
    std::string error;
    if (!server::makeBackendKeys(benchSettings(), keys, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const char* postgres = std::getenv("PAWPAIRS_TEST_POSTGRES");
    for (Case c : options.cases) {
        // Each combination fills a new database, so results submitted in one measurement don't
        // enlarge the board of the next.
        for (int players : options.players) {
            runSqlite(c, players, keys, options);
            if (postgres != nullptr && postgres[0] != '\0')
                runPostgres(postgres, c, players, keys, options);
            else
                std::printf("%-5s PostgreSQL %8d: skipped (set PAWPAIRS_TEST_POSTGRES)\n",
                            caseName(c), players);
        }
    }
    return 0;
}

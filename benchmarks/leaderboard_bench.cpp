// Latency of the leaderboard request end to end (signed HTTP request over loopback, backend,
// storage, signed answer) with 10k, 100k and 1M players, on SQLite and, when
// PAWPAIRS_TEST_POSTGRES names a server, on PostgreSQL. Prints p50 and p99 of each of several
// rounds and their medians.
//
//   leaderboard_bench [--players 10000,100000,1000000] [--rounds 5] [--requests 2000]

#include <httplib.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchSettings.h"
#include "framework/BuildSettings.h"
#include "framework/ZunCipher.h"
#include "server/core/ApplicationRecord.h"
#include "server/core/BackendApi.h"
#include "server/core/BackendKeys.h"
#include "server/core/HttpServer.h"
#include "server/core/PostgresStorage.h"
#include "server/core/SqliteStorage.h"

namespace {

// The same players on both storages: 9 in 10 with progress, trophies 0..9999, games 1..500.
constexpr const char* kSqliteFill =
    "WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < ?1) "
    "INSERT INTO users (uid, version, record, has_progress, trophies, games, name, updated_at) "
    "SELECT n, 1, '{}', CASE WHEN n % 10 = 0 THEN 0 ELSE 1 END, (n * 7919) % 10000, "
    "1 + (n * 104729) % 500, 'P' || n, 0 FROM g";
// The bigint casts keep the products from overflowing a 32-bit integer: at n = 1000000, n * 7919
// is already 7919000000. SQLite integers have 64 bits, so the statement above needs none. Player 7
// gets 55433 % 10000 = 5433 trophies and 1 + 733103 % 500 = 104 games on both.
constexpr const char* kPostgresFill =
    "INSERT INTO users (uid, version, record, has_progress, trophies, games, name, updated_at) "
    "SELECT n, 1, '{}', CASE WHEN n % 10 = 0 THEN 0 ELSE 1 END, (n::bigint * 7919) % 10000, "
    "1 + (n::bigint * 104729) % 500, 'P' || n, 0 FROM generate_series(1, $1::integer) n";

// Works on a connection of its own, so the users table must already exist in the file. True only
// if the players were inserted and the statistics gathered.
bool fillSqlite(const std::string& path, int players) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        return false;
    sqlite3_stmt* s = nullptr;
    // The chain stops at the first failure. An INSERT has run to its end only when sqlite3_step
    // answers SQLITE_DONE. If preparing fails, s stays null, which sqlite3_finalize accepts.
    bool ok = sqlite3_prepare_v2(db, kSqliteFill, -1, &s, nullptr) == SQLITE_OK &&
              sqlite3_bind_int(s, 1, players) == SQLITE_OK && sqlite3_step(s) == SQLITE_DONE;
    sqlite3_finalize(s);
    // Statistics must come after the rows: the planner chooses indexes from them, and those of an
    // empty table would mislead it.
    ok = ok && sqlite3_exec(db, "ANALYZE", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Runs one statement with its parameters as text and reports a failure on stderr. True for
// commands and for queries that return rows.
bool execPostgres(PGconn* conn, const std::string& sql, const std::vector<std::string>& params) {
    std::vector<const char*> values;
    for (const auto& p : params)
        values.push_back(p.c_str());
    // The pointers in values refer to the strings in params, which outlive the call. Null types
    // leave the server to infer them, null lengths are fine for terminated text, and the last 0
    // asks for text results.
    PGresult* r = PQexecParams(conn, sql.c_str(), static_cast<int>(values.size()), nullptr,
                               values.data(), nullptr, nullptr, 0);
    bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok)
        std::fprintf(stderr, "postgresql: %s", PQerrorMessage(conn));
    PQclear(r);
    return ok;
}

// Takes a copy, so sorting leaves the caller's order alone. Picks the nearest rank: for 2000
// values and p = 0.99, 0.99 * 1999 + 0.5 = 1979.51 gives index 1979. The list must not be empty,
// because size() - 1 would wrap around.
double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    size_t index = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// For an even count this is the upper of the two middle values: four rounds give index 2, the
// third smallest. Needs at least one value, which the lower limit of 1 on rounds in main provides.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Options {
    std::vector<int> players{10000, 100000, 1000000};
    int rounds = 5;
    int requests = 2000;
};

// Asks the leaderboard for random players with their own values; p50 and p99 per round, in ms.
void measure(const char* storageName, int players, server::Storage& storage,
             const server::BackendKeys& keys, const Options& options) {
    server::Logger log(server::LogLevel::Off);
    server::BackendApi api(keys, storage, log);
    server::HttpServer http(api, log);
    // Port 0 lets the system choose a free one, so the benchmark cannot collide with a running
    // server; the client connects to the number returned.
    int port = http.bind("127.0.0.1", 0);
    if (port <= 0 || !http.start()) {
        std::fprintf(stderr, "the server did not start\n");
        return;
    }
    httplib::Client client("127.0.0.1", port);
    // One connection serves the whole measurement, so its setup does not weigh on every request.
    // Without the delay of small packets the latencies show the backend rather than TCP's
    // batching.
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    // The fixed seed gives the same sequence of players in every call with the same size, so
    // SQLite and PostgreSQL answer the same requests.
    std::mt19937 random(12345);
    std::vector<double> p50s, p99s;
    int failures = 0;
    for (int round = 0; round < options.rounds; ++round) {
        std::vector<double> latencies;
        for (int i = 0; i < options.requests; ++i) {
            // Every tenth player was filled in without progress, so such a uid moves on to the
            // next one, for example 40 to 41.
            int uid = 1 + static_cast<int>(random() % static_cast<unsigned>(players));
            if (uid % 10 == 0)
                ++uid;
            // The step above can leave the range: with 10000 players, uid 10000 becomes 10001 and
            // then wraps to 1.
            if (uid > players)
                uid = 1;
            // Same formulas as in the fill statements, so the request carries the values stored
            // for this player. They must change together.
            long long trophies = (static_cast<long long>(uid) * 7919) % 10000;
            long long games = 1 + (static_cast<long long>(uid) * 104729) % 500;
            std::string rest = "/" + keys.apiKey + "/3/leaderboard/get/" + std::to_string(uid) +
                               "/" + std::to_string(trophies) + "/" + std::to_string(games);
            // The signature covers the signed base URL plus rest, while the request path is /v3
            // plus the same rest. It is computed before the clock starts and so is not part of the
            // latency.
            httplib::Headers headers{
                {"X-Zun-Hash", hmac(keys.secretKey, keys.signedBaseUrl + rest)}};
            auto start = std::chrono::steady_clock::now();
            auto res = client.Get(("/v3" + rest).c_str(), headers);
            auto end = std::chrono::steady_clock::now();
            // A failed request still adds its latency below; the printed line is then marked with
            // FAILURES, and its numbers should not be compared.
            if (!res || res->status != 200)
                ++failures;
            latencies.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        }
        p50s.push_back(percentile(latencies, 0.50));
        p99s.push_back(percentile(latencies, 0.99));
    }
    // The median over the rounds keeps a single disturbed round from moving the result; the p99 of
    // each round follows to show the spread.
    std::printf("%-10s %8d players: p50 %7.3f ms  p99 %7.3f ms  (medians of %d rounds of %d; ",
                storageName, players, median(p50s), median(p99s), options.rounds, options.requests);
    std::printf("p99 per round:");
    for (double p : p99s)
        std::printf(" %.3f", p);
    std::printf(")%s\n", failures ? " FAILURES" : "");
    // Flushed at once, so a finished line is visible while the next, possibly much longer, filling
    // runs.
    std::fflush(stdout);
    http.stop();
}

void runSqlite(int players, const server::BackendKeys& keys, const Options& options) {
    std::string dir = (std::filesystem::temp_directory_path() / "pawpairs-lbbench-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so from here on dir holds the name of the
    // directory really created.
    if (mkdtemp(dir.data()) == nullptr)
        return;
    std::string path = dir + "/bench.sqlite3";
    std::string error;
    {
        // Opening creates the tables; the players are then written in one statement.
        server::SqliteStorage setup(path);
        if (!setup.open(error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return;
        }
    }
    // The setup storage has gone out of scope by now, so the bulk insert does not compete with its
    // connection. The storage to be measured is opened only after the fill.
    if (!fillSqlite(path, players)) {
        std::fprintf(stderr, "cannot fill the SQLite file\n");
        return;
    }
    server::SqliteStorage storage(path);
    if (storage.open(error) && server::ensureApplicationRecord(storage))
        measure("SQLite", players, storage, keys, options);
    std::error_code ignored;
    // The overload with an error code does not throw if the directory cannot be removed.
    std::filesystem::remove_all(dir, ignored);
}

// Builds the tables in a schema of its own, fills and measures them, then drops the schema. The
// base must be a connection string of keyword=value pairs, since another pair is appended to it.
void runPostgres(const std::string& base, int players, const server::BackendKeys& keys,
                 const Options& options) {
    PGconn* admin = PQconnectdb(base.c_str());
    if (PQstatus(admin) != CONNECTION_OK) {
        std::fprintf(stderr, "cannot connect to PostgreSQL\n");
        PQfinish(admin);
        return;
    }
    // Drops the server's notices, such as those of DROP SCHEMA about objects removed by CASCADE,
    // which would clutter the output.
    PQsetNoticeProcessor(
        admin, [](void*, const char*) {}, nullptr);
    const std::string schema = "pawpairs_lbbench";
    // Clears what an interrupted run may have left; otherwise CREATE SCHEMA would fail and old
    // players would remain.
    execPostgres(admin, "DROP SCHEMA IF EXISTS " + schema + " CASCADE", {});
    execPostgres(admin, "CREATE SCHEMA " + schema, {});
    // With this search path, unqualified table names resolve to the benchmark's schema on each
    // connection opened with the string.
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
    // The players are written without triggers (one transaction writing each count row a
    // million times would take long); opening the storage again counts them.
    PGconn* fill = PQconnectdb(connection.c_str());
    // The role setting holds for this session only, so ordinary triggers fire again on later
    // connections. Changing it needs elevated rights on the server; if it is refused, the insert
    // is not tried.
    bool ok = execPostgres(fill, "SET session_replication_role = replica", {}) &&
              execPostgres(fill, kPostgresFill, {std::to_string(players)});
    PQfinish(fill);
    if (ok) {
        server::PostgresStorage count(connection);
        ok = count.open(error);
    }
    fill = PQconnectdb(connection.c_str());
    // VACUUM cannot run inside a transaction block, so it is sent as a statement by itself. It
    // refreshes the planner's statistics after the bulk insert.
    PQclear(PQexec(fill, "VACUUM ANALYZE"));
    PQfinish(fill);
    if (ok) {
        server::PostgresStorage storage(connection);
        if (storage.open(error) && server::ensureApplicationRecord(storage))
            measure("PostgreSQL", players, storage, keys, options);
    }
    execPostgres(admin, "DROP SCHEMA IF EXISTS " + schema + " CASCADE", {});
    PQfinish(admin);
}

// atoi stops at the comma, so "10000,100000" gives 10000 and then 100000. A trailing comma adds
// nothing and an empty text gives an empty list. Sizes must be positive, because measure takes a
// random number modulo the size.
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

}  // namespace

int main(int argc, char** argv) {
    Options options;
    // Options are read in pairs of name and value. A last name without a value is ignored, and an
    // unknown name is skipped along with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--players") == 0)
            options.players = parseList(argv[i + 1]);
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
    for (int players : options.players) {
        runSqlite(players, keys, options);
        // An empty variable counts as unset.
        if (postgres != nullptr && postgres[0] != '\0')
            runPostgres(postgres, players, keys, options);
        else
            std::printf("PostgreSQL %8d players: skipped (set PAWPAIRS_TEST_POSTGRES)\n", players);
    }
    return 0;
}

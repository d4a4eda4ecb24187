// Requests per second over loopback HTTP with 1, 4 and 64 keep-alive clients: the backend's
// record upload ("user/data/set", every request writes a row), record read ("user/data/get"),
// leaderboard (10,000 players) and daily result ("daily/submit", each a new player's first result
// of the day, written and placed), on SQLite, beside a plain hello server of the same HTTP
// library with the same threads in the same run, which bounds what the transport alone allows.
// The clients sign with OpenSSL so that their own work weighs as little as the hello client's.

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <stdlib.h>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>

#include "BenchRecord.h"
#include "BenchSettings.h"
#include "framework/BuildSettings.h"
#include "game/DailyRules.h"
#include "server/core/ApplicationRecord.h"
#include "server/core/BackendApi.h"
#include "server/core/BackendKeys.h"
#include "server/core/EventHttpServer.h"
#include "server/core/Hmac.h"
#include "server/core/HttpServer.h"
#include "server/core/SqliteStorage.h"

namespace {

constexpr int kRankedPlayers = 10000;
// Request threads of both servers, and database connections of the backend.
constexpr int kWorkers = 16;
constexpr int kUploaderBase = 1000000;
constexpr const char* kHelloBody = R"({"error":0,"data":{"status":"ok"}})";
// Players that submit a daily result, one each (ids from kSubmitterBase on), to the board of
// the day the run starts on (the backend's clock is the real one: the players' timed signatures
// are checked against it).
constexpr int kSubmitters = 600000;
constexpr int kSubmitterBase = 2000000;
const int64_t kDay = std::time(nullptr) / 86400;

// Writes the players that submit daily results in one statement, beside the storage's
// connections.
bool addSubmitters(const std::string& path) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK;
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* s = nullptr;
    ok = ok &&
         sqlite3_prepare_v2(
             db,
             "WITH RECURSIVE g(n) AS (SELECT ?1 UNION ALL SELECT n + 1 FROM g WHERE n < ?2) "
             "INSERT INTO users (uid, version, record, has_progress, trophies, games, name, "
             "updated_at) SELECT n, 1, '{}', 0, 0, 0, '', 0 FROM g",
             -1, &s, nullptr) == SQLITE_OK &&
         sqlite3_bind_int(s, 1, kSubmitterBase) == SQLITE_OK &&
         sqlite3_bind_int(s, 2, kSubmitterBase + kSubmitters - 1) == SQLITE_OK &&
         sqlite3_step(s) == SQLITE_DONE;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return ok;
}

// Counters of a finished game of the day's board that the backend accepts, as "moves/bad
// matches/" and "/doubles/triples/quadruples" around the seconds played (worked out once, so
// that the clients do not weigh on the measure).
struct DailyCounters {
    std::string before;
    std::string after;
};

const DailyCounters& dailyCounters() {
    static const DailyCounters counters = [] {
        const int pairs = dailyBoardForDay(kDay).pairs();
        const DailyCombos c = reachableDailyCombos(pairs).front();
        const int bad = std::max(3, c.fewestRuns - 1);
        return DailyCounters{std::to_string(pairs + bad) + "/" + std::to_string(bad) + "/",
                             "/" + std::to_string(c.doubles) + "/" + std::to_string(c.triples) +
                                 "/" + std::to_string(c.quadros)};
    }();
    return counters;
}

// The servers under test, started once for the whole run.
struct Servers {
    Servers() {
        dir = (std::filesystem::temp_directory_path() / "pawpairs-bench-XXXXXX").string();
        if (mkdtemp(dir.data()) == nullptr)
            return;
        std::string error;
        server::makeBackendKeys(benchSettings(), keys, error);
        storage = std::make_unique<server::SqliteStorage>(dir + "/bench.sqlite3", kWorkers);
        if (!storage->open(error) || !server::ensureApplicationRecord(*storage))
            return;
        std::mt19937 random(7);
        for (int uid = 1; uid <= kRankedPlayers; ++uid) {
            server::UserColumns c;
            c.record = benchRecord(0);
            c.hasProgress = true;
            c.trophies = static_cast<int>(random() % 5000);
            c.gamesPlayed = static_cast<int>(random() % 300);
            c.name = "P" + std::to_string(uid);
            storage->insertUser(uid, 1, c);
        }
        if (!addSubmitters(dir + "/bench.sqlite3"))
            return;
        api = std::make_unique<server::BackendApi>(keys, *storage, log);
        api->setDailySubmitLimits(1 << 30, 1 << 30);
        // Every client connects from loopback: the limit per address would take them for one
        // sender.
        server::HttpLimits limits = server::backendHttpLimits(kWorkers);
        limits.maxConnectionsPerAddress = 1000;
        backend = std::make_unique<server::HttpServer>(*api, log, limits);
        backendPort = backend->bind("127.0.0.1", 0);
        if (backendPort <= 0 || !backend->start())
            backendPort = -1;
        hello = std::make_unique<server::EventHttpServer>(
            [](const server::HttpRequest&) {
                server::HttpResponse r;
                r.headers = {{"Content-Type", "application/json; charset=utf-8"}};
                r.body = kHelloBody;
                return r;
            },
            nullptr, limits, log);
        helloPort = hello->bind("127.0.0.1", 0);
        if (helloPort <= 0 || !hello->start())
            helloPort = -1;
    }
    ~Servers() {
        if (hello)
            hello->stop();
        if (backend)
            backend->stop();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    std::string dir;
    server::Logger log{server::LogLevel::Off};
    server::BackendKeys keys;
    std::unique_ptr<server::SqliteStorage> storage;
    std::unique_ptr<server::BackendApi> api;
    std::unique_ptr<server::HttpServer> backend;
    int backendPort = -1;
    std::unique_ptr<server::EventHttpServer> hello;
    int helloPort = -1;
    std::mutex uploaders;
    int nextUploader = kUploaderBase;
    std::atomic<int> nextSubmitter{kSubmitterBase};
};

// The first caller builds the servers while other threads wait, as the language guarantees for a
// local static, so this slow setup happens before the first measured loop.
Servers& servers() {
    static Servers instance;
    return instance;
}

// Each benchmark thread makes its own client, so the thread count is also the connection count.
// Without TCP_NODELAY small writes could wait for an acknowledgement, and that delay would distort
// the measured time.
std::unique_ptr<httplib::Client> keepAliveClient(int port) {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_tcp_nodelay(true);
    client->set_keep_alive(true);
    return client;
}

void BM_HelloServer(benchmark::State& state) {
    Servers& s = servers();
    if (s.helloPort <= 0) {
        state.SkipWithError("hello server did not start");
        return;
    }
    auto client = keepAliveClient(s.helloPort);
    int failures = 0;
    for (auto _ : state) {
        auto res = client->Get("/hello");
        if (!res || res->status != 200)
            ++failures;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["failures"] = failures;
}

void BM_UserDataSet(benchmark::State& state) {
    Servers& s = servers();
    if (s.backendPort <= 0) {
        state.SkipWithError("backend did not start");
        return;
    }
    // Each client uploads for a player of its own, always at the current version.
    int uid = 0;
    {
        std::lock_guard<std::mutex> lock(s.uploaders);
        uid = s.nextUploader++;
        server::UserColumns empty;
        empty.record = "{}";
        s.storage->insertUser(uid, 1, empty);
    }
    auto client = keepAliveClient(s.backendPort);
    const server::BackendKeys& keys = s.keys;
    std::string secret;
    int version = 1;
    int failures = 0;
    const uint64_t passesBefore = s.storage->checkpoints();
    for (auto _ : state) {
        std::string body = benchRecord(version);
        std::string rest = "/" + keys.apiKey + "/3/user/data/set/" + std::to_string(uid) + "/" +
                           std::to_string(version);
        std::string text = keys.signedBaseUrl + rest + body;
        httplib::Headers headers{{"X-Zun-Hash", server::hmacSha1Hex(keys.secretKey, text)}};
        if (!secret.empty()) {
            // The player's timed signature, as the game sends it.
            const std::string t = std::to_string(std::time(nullptr));
            headers.emplace("X-Zun-Player-Hash",
                            t + ":" + server::hmacSha1Hex(secret, "t=" + t + "\n" + text));
        }
        auto res = client->Post(("/v3" + rest).c_str(), headers, body, "application/json");
        if (!res || res->status != 200) {
            ++failures;
            continue;
        }
        // A backend with player secrets hands one out with the first upload.
        size_t at = res->body.find("\"_user_secret\":\"");
        if (at != std::string::npos)
            secret = res->body.substr(at + 16, 40);
        ++version;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["failures"] = failures;
    // Checkpoint passes a second while the uploads ran (counted by the first client only).
    if (state.thread_index() == 0)
        state.counters["checkpoints"] =
            benchmark::Counter(static_cast<double>(s.storage->checkpoints() - passesBefore),
                               benchmark::Counter::kIsRate);
}

// Sends signed GET requests whose path after the API's base `rest` makes for each iteration;
// a request fails unless answered with success.
void signedGets(benchmark::State& state, const std::function<std::string(std::mt19937&)>& rest) {
    Servers& s = servers();
    if (s.backendPort <= 0) {
        state.SkipWithError("backend did not start");
        return;
    }
    auto client = keepAliveClient(s.backendPort);
    const server::BackendKeys& keys = s.keys;
    std::mt19937 random(static_cast<unsigned>(state.thread_index()) + 1);
    int failures = 0;
    for (auto _ : state) {
        std::string path = "/" + keys.apiKey + "/3/" + rest(random);
        httplib::Headers headers{
            {"X-Zun-Hash", server::hmacSha1Hex(keys.secretKey, keys.signedBaseUrl + path)}};
        auto res = client->Get(("/v3" + path).c_str(), headers);
        if (!res || res->status != 200 || res->body.find("\"error\":0") == std::string::npos)
            ++failures;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["failures"] = failures;
}

void BM_Leaderboard(benchmark::State& state) {
    signedGets(state, [](std::mt19937& random) {
        int uid = 1 + static_cast<int>(random() % kRankedPlayers);
        return "leaderboard/get/" + std::to_string(uid) + "/" + std::to_string(random() % 5000) +
               "/" + std::to_string(random() % 300);
    });
}

void BM_UserDataGet(benchmark::State& state) {
    signedGets(state, [](std::mt19937& random) {
        int uid = 1 + static_cast<int>(random() % kRankedPlayers);
        return "user/data/get/" + std::to_string(uid) + "/2";
    });
}

void BM_DailySubmit(benchmark::State& state) {
    const DailyCounters& counters = dailyCounters();
    signedGets(state, [&](std::mt19937&) {
        int uid = servers().nextSubmitter.fetch_add(1);
        return "daily/submit/" + std::to_string(uid) + "/" + std::to_string(kDay) + "/" +
               counters.before + std::to_string(60 + uid % 120) + counters.after;
    });
}

BENCHMARK(BM_HelloServer)->Threads(1)->Threads(4)->Threads(64)->UseRealTime();
BENCHMARK(BM_UserDataSet)->Threads(1)->Threads(4)->Threads(64)->UseRealTime();
BENCHMARK(BM_Leaderboard)->Threads(1)->Threads(4)->Threads(64)->UseRealTime();
BENCHMARK(BM_UserDataGet)->Threads(1)->Threads(4)->Threads(64)->UseRealTime();
BENCHMARK(BM_DailySubmit)->Threads(1)->Threads(4)->Threads(64)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

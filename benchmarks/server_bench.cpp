// Requests per second of the backend's record upload ("user/data/set") over loopback HTTP with
// a keep-alive client, against a fresh SQLite file. Each iteration is one signed upload that
// the backend accepts (its version is the current one), so every request writes a row.

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "framework/BuildSettings.h"
#include "framework/ZunCipher.h"
#include "server/core/ApplicationRecord.h"
#include "server/core/BackendApi.h"
#include "server/core/BackendKeys.h"
#include "server/core/HttpServer.h"
#include "server/core/SqliteStorage.h"

namespace {

BuildSettings benchSettings() {
    BuildSettings s;
    s.appSecretKey = "8a7b6c5d4e3f20118a7b6c5d4e3f2011";
    s.xorKey = "0102030405060708";
    s.apiUrl = "http://127.0.0.1:8765/v3";
    s.apiKey = "fedcba9876543210fedcba9876543210";
    s.appId = 3;
    s.storeType = 1;
    s.releaseVersion = "1.2";
    return s;
}

std::string record(int trophies) {
    std::string values;
    for (int i = 0; i < 71; ++i) {
        if (i)
            values += ',';
        values += std::to_string(i == 20 ? trophies : i);
    }
    return "{\"_user_progress_values\":[" + values +
           "],\"_user_progress_bits\":\"0101010101010101\",\"_gs_name\":\"Bench\"}";
}

void BM_UserDataSet(benchmark::State& state) {
    std::string dirPattern =
        (std::filesystem::temp_directory_path() / "pawpairs-bench-XXXXXX").string();
    if (mkdtemp(dirPattern.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::string error;
    server::BackendKeys keys;
    server::makeBackendKeys(benchSettings(), keys, error);
    server::SqliteStorage storage(dirPattern + "/bench.sqlite3");
    if (!storage.open(error) || !server::ensureApplicationRecord(storage)) {
        state.SkipWithError("storage did not open");
        return;
    }
    server::Logger log(server::LogLevel::Off);
    server::BackendApi api(keys, storage, log);
    server::HttpServer http(api, log);
    int port = http.bind("127.0.0.1", 0);
    if (port <= 0 || !http.start()) {
        state.SkipWithError("server did not start");
        return;
    }
    httplib::Client client("127.0.0.1", port);
    client.set_tcp_nodelay(true);
    client.set_keep_alive(true);

    const int uid = 1000;
    server::UserColumns empty;
    empty.record = "{}";
    storage.insertUser(uid, 1, empty);
    int version = 1;
    int failures = 0;
    for (auto _ : state) {
        std::string body = record(version);
        std::string rest = "/" + keys.apiKey + "/3/user/data/set/" + std::to_string(uid) + "/" +
                           std::to_string(version);
        httplib::Headers headers{
            {"X-Zun-Hash", hmac(keys.secretKey, keys.signedBaseUrl + rest + body)}};
        auto res = client.Post(("/v3" + rest).c_str(), headers, body, "application/json");
        if (!res || res->status != 200)
            ++failures;
        ++version;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["failures"] = failures;
    http.stop();
    std::error_code ignored;
    std::filesystem::remove_all(dirPattern, ignored);
}
BENCHMARK(BM_UserDataSet)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

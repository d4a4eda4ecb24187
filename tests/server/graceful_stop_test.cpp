// A graceful stop of the real server process: SIGTERM under load stops it accepting, answers
// what it was given and exits 0. Behind a simple balancer that retries a request no instance
// answered, stopping one of two instances loses no acknowledged upload and fails no request.

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "PostgresSchema.h"
#include "ServerFixture.h"
#include "ServerProcess.h"
#include "SignedCall.h"
#include "server/core/PostgresStorage.h"

namespace servertest {
namespace {

// Load threads send signed uploads in a closed loop, through Balancer or straight to one server
// process, and note in acked the last version and marker each was told is stored. The tests seed
// the players, start the processes, wait for a number of acknowledged uploads and send SIGTERM
// while the threads still run. Then they join the threads and compare acked with a storage opened
// afresh. The join must come first, because the comparison reads acked without its mutex.
constexpr const char* kSecret = "0123456789abcdef0123456789abcdef01234567";

// Round robin over the backends; a request that got no answer at all (refused, reset, closed
// before an answer) goes to the next backend, as load balancers retry.
class Balancer {
public:
    // The handler runs on several server threads at once, so the counters it changes are atomic,
    // while _ports is only read after construction. It captures this, so the object must stay
    // where it was built.
    explicit Balancer(std::vector<int> ports) : _ports(std::move(ports)) {
        auto forward = [this](const httplib::Request& req, httplib::Response& res) {
            // With two ports, a counter of 5 tries index 1 first, then index 0.
            size_t first = _next.fetch_add(1);
            for (size_t i = 0; i < _ports.size(); ++i) {
                int port = _ports[(first + i) % _ports.size()];
                // A new client for each attempt means no kept-alive connection to a stopped
                // backend is ever reused.
                httplib::Client client("127.0.0.1", port);
                client.set_tcp_nodelay(true);
                httplib::Headers headers;
                for (const char* name : {"X-Zun-Hash", "X-Zun-Player-Hash"}) {
                    if (req.has_header(name))
                        headers.emplace(name, req.get_header_value(name));
                }
                httplib::Result answer =
                    req.method == "POST"
                        ? client.Post(req.path.c_str(), headers, req.body, "application/json")
                        : client.Get(req.path.c_str(), headers);
                // Only a missing answer leads to a retry; an error status is an answer and goes
                // back to the caller. An upload whose answer was lost on the way is therefore sent
                // a second time.
                if (!answer) {
                    ++_retries;
                    continue;
                }
                res.status = answer->status;
                for (const char* name : {"X-Zun-Hash", "X-Zun-Hash-Prefix"})
                    res.set_header(name, answer->get_header_value(name));
                res.set_content(answer->body, "application/json");
                return;
            }
            // Reached after each port was tried once without an answer; there is no second round.
            res.status = 502;
        };
        // The class [\s\S] also matches line breaks, which a dot would not, so no path falls
        // outside the handler.
        _server.Get(R"([\s\S]*)", forward);
        _server.Post(R"([\s\S]*)", forward);
        _port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
        // Callers may connect to port() as soon as the constructor returns.
        while (!_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Balancer() {
        _server.stop();
        _thread.join();
    }
    int port() const { return _port; }
    int retries() const { return _retries.load(); }

private:
    std::vector<int> _ports;
    std::atomic<size_t> _next{0};
    // Counts failed attempts, not requests: a request that both backends leave unanswered adds 2.
    std::atomic<int> _retries{0};
    httplib::Server _server;
    std::thread _thread;
    int _port = 0;
};

// Each thread uploads its own player's record again and again, marking each with its coins.
struct Load {
    static constexpr int kThreads = 6;
    // One player per thread, 8000 to 8005, so no two threads compete for the same record's
    // version.
    static int uidOf(int t) { return 8000 + t; }

    // The threads start here and keep a reference to keys, which must outlive this object.
    Load(const server::BackendKeys& keys, int port) {
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([this, &keys, port, t] {
                httplib::Client client("127.0.0.1", port);
                client.set_keep_alive(true);
                int version = 1;
                // The flag is read only between uploads, so one already sent is finished and
                // recorded before the thread ends.
                for (int i = 1; !stopping; ++i) {
                    // Thread 3's 12th upload carries 300012; markers stay distinct between threads
                    // up to 99999 uploads each.
                    int marker = t * 100000 + i;
                    rapidjson::Document answer = signedCall(
                        client, keys, kSecret,
                        "user/data/set/" + std::to_string(uidOf(t)) + "/" + std::to_string(version),
                        recordJson(1, i, "", marker));
                    // A failed upload ends its thread and leaves acked at the last success.
                    if (!answer.IsObject() || !answer.HasMember("data") ||
                        answer.HasMember("message")) {
                        ++failures;
                        return;
                    }
                    version = answer["data"]["version"].GetInt();
                    // Threads write different keys, but inserting changes the shared map. The
                    // count rises after the entry is written, so it never runs ahead of acked.
                    std::lock_guard<std::mutex> lock(mutex);
                    acked[t] = {version, marker};
                    ++count;
                }
            });
        }
    }
    // Counts from the moment of the call: at 153 uploads, waitFor(150) returns at 303. The first
    // failure also ends the wait, since failed threads no longer add to the count.
    void waitFor(int more) {
        int until = count.load() + more;
        while (count.load() < until && failures.load() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // May be called again: the cleared vector leaves the destructor's call nothing to join.
    void stop() {
        stopping = true;
        for (auto& thread : threads)
            thread.join();
        threads.clear();
    }
    ~Load() { stop(); }

    std::vector<std::thread> threads;
    std::atomic<bool> stopping{false};
    std::atomic<int> count{0};
    std::atomic<int> failures{0};
    std::mutex mutex;
    std::map<int, std::pair<int, int>> acked;  // thread -> (version, marker) acknowledged last
};

void insertPlayers(server::Storage& storage) {
    server::UserColumns empty;
    empty.record = "{}";
    empty.secret = kSecret;
    // Version 1 matches the version each Load thread starts with.
    for (int t = 0; t < Load::kThreads; ++t)
        ASSERT_EQ(storage.insertUser(Load::uidOf(t), 1, empty), server::StorageStatus::Ok);
}

// Every upload acknowledged last is what the storage holds, version and record.
void expectAcknowledgedStored(Load& load, server::Storage& storage) {
    // Equality is strict: a stored upload newer than the last acknowledged one fails too. A thread
    // without any acknowledgement has no entry and is not checked.
    for (const auto& [t, last] : load.acked) {
        server::StoredUser user;
        ASSERT_EQ(storage.readUser(Load::uidOf(t), user), server::StorageStatus::Ok);
        EXPECT_EQ(user.version, last.first) << "thread " << t;
        rapidjson::Document record;
        record.Parse(user.record.c_str());
        ASSERT_TRUE(record.IsObject());
        EXPECT_EQ(record["_user_progress_values"][21].GetInt(), last.second) << "thread " << t;
    }
}

TEST(GracefulStop, StoppingOneOfTwoInstancesUnderLoadLosesAndFailsNothing) {
    // Declared first, so it is destroyed after the instances and storages that use its connection.
    PostgresSchema schema;
    if (!schema.create())
        GTEST_SKIP() << kNoPostgres;
    TempDir dir;
    server::BackendKeys keys;
    std::string error;
    ASSERT_TRUE(server::makeBackendKeys(testSettings(), keys, error)) << error;
    // The instances sign with the development settings' keys (the executable's --config).
    BuildSettings dev;
    ASSERT_TRUE(
        readBuildSettingsFile(std::string(PAWPAIRS_SOURCE_DIR) + "config/dev.json", dev, error))
        << error;
    ASSERT_TRUE(server::makeBackendKeys(dev, keys, error)) << error;
    {
        server::PostgresStorage storage(schema.connection(), 1);
        ASSERT_TRUE(storage.open(error)) << error;
        ASSERT_TRUE(server::ensureApplicationRecord(storage));
        insertPlayers(storage);
    }
    std::string settings = R"({"postgresConnection":")" + schema.connection() +
                           R"(","workerThreads":4,"logLevel":"info"})";
    std::vector<std::unique_ptr<ServerProcess>> instances;
    std::vector<int> ports;
    for (int i = 0; i < 2; ++i) {
        // Each instance has its own folder, but both get the same settings and so share one
        // database.
        std::string folder = dir.path() + "/instance" + std::to_string(i);
        std::filesystem::create_directories(folder);
        instances.push_back(std::make_unique<ServerProcess>(folder, settings));
        ports.push_back(instances.back()->start());
        ASSERT_GT(ports.back(), 0) << readWholeFile(instances.back()->logPath());
    }
    Balancer balancer(ports);
    {
        Load load(keys, balancer.port());
        load.waitFor(150);
        EXPECT_EQ(instances[0]->stop(SIGTERM), 0) << readWholeFile(instances[0]->logPath());
        // These 150 are counted after the first instance has exited, so they show that the
        // remaining one carries the load.
        load.waitFor(150);
        load.stop();
        EXPECT_EQ(load.failures.load(), 0);
        // Requests did meet the stopped instance and were retried.
        EXPECT_GT(balancer.retries(), 0);
        // Read while the second instance still runs, so the result cannot depend on what it writes
        // at exit.
        server::PostgresStorage storage(schema.connection(), 1);
        ASSERT_TRUE(storage.open(error)) << error;
        expectAcknowledgedStored(load, storage);
    }
    EXPECT_EQ(instances[1]->stop(SIGTERM), 0);
}

TEST(GracefulStop, SigtermOnSqliteAnswersCommitsCheckpointsAndExitsZero) {
    TempDir dir;
    std::string data = dir.path() + "/data";
    std::string error;
    {
        std::filesystem::create_directories(data);
        server::SqliteStorage storage(data + "/backend.sqlite3");
        ASSERT_TRUE(storage.open(error)) << error;
        ASSERT_TRUE(server::ensureApplicationRecord(storage));
        insertPlayers(storage);
    }
    BuildSettings dev;
    server::BackendKeys keys;
    ASSERT_TRUE(
        readBuildSettingsFile(std::string(PAWPAIRS_SOURCE_DIR) + "config/dev.json", dev, error));
    ASSERT_TRUE(server::makeBackendKeys(dev, keys, error)) << error;
    ServerProcess process(
        dir.path(),
        R"({"dataDir":")" + data + R"(","databaseFile":"backend.sqlite3","logLevel":"info"})");
    int port = process.start();
    ASSERT_GT(port, 0) << readWholeFile(process.logPath());
    // No balancer here: uploads after the stop have nowhere to go, so failures are expected and
    // not asserted.
    Load load(keys, port);
    load.waitFor(200);
    EXPECT_EQ(process.stop(SIGTERM), 0) << readWholeFile(process.logPath());
    load.stop();
    std::string log = readWholeFile(process.logPath());
    EXPECT_NE(log.find("\"event\":\"stopped\""), std::string::npos) << log;
    // The whole log went into the file.
    std::error_code ec;
    // A missing file and an empty one both pass. This must be measured before the storage below is
    // opened, as SQLite may create the file again.
    EXPECT_EQ(std::filesystem::exists(data + "/backend.sqlite3-wal", ec)
                  ? std::filesystem::file_size(data + "/backend.sqlite3-wal")
                  : 0u,
              0u);
    server::SqliteStorage storage(data + "/backend.sqlite3");
    ASSERT_TRUE(storage.open(error)) << error;
    expectAcknowledgedStored(load, storage);
}

}  // namespace
}  // namespace servertest

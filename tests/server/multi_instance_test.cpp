// Several backend instances on one PostgreSQL database: uploads for one player racing through
// both instances lose nothing, because every write is conditional on the version it read.

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "PostgresSchema.h"
#include "ServerFixture.h"
#include "SignedCall.h"
#include "server/core/PostgresStorage.h"

namespace servertest {
namespace {

constexpr const char* kSecret = "0123456789abcdef0123456789abcdef01234567";

// One backend process's parts: its own connections, handlers and port.
struct Instance {
    Instance(const server::BackendKeys& keys, const std::string& connection, server::Logger& log)
        : storage(connection, 4), api(keys, storage, log), http(api, log) {}
    server::PostgresStorage storage;
    server::BackendApi api;
    server::HttpServer http;
};

class MultiInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!_schema.create())
            GTEST_SKIP() << kNoPostgres;
        std::string error;
        ASSERT_TRUE(server::makeBackendKeys(testSettings(), _keys, error)) << error;
        for (int i = 0; i < 2; ++i) {
            _instances.push_back(std::make_unique<Instance>(_keys, _schema.connection(), _log));
            ASSERT_TRUE(_instances.back()->storage.open(error)) << error;
            ASSERT_GT(_instances.back()->http.bind("127.0.0.1", 0), 0);
            ASSERT_TRUE(_instances.back()->http.start());
        }
        ASSERT_TRUE(server::ensureApplicationRecord(_instances[0]->storage));
    }

    // A signed call as the game makes it; the parsed answer (null document on failure).
    rapidjson::Document call(httplib::Client& client, const std::string& rest,
                             const std::string& body = {}) {
        return signedCall(client, _keys, kSecret, rest, body);
    }

    PostgresSchema _schema;
    server::Logger _log{server::LogLevel::Off};
    server::BackendKeys _keys;
    std::vector<std::unique_ptr<Instance>> _instances;
};

TEST_F(MultiInstanceTest, UploadsRacingThroughTwoInstancesLoseNothing) {
    const int uid = 4242;
    server::UserColumns empty;
    empty.record = "{}";
    empty.secret = kSecret;
    ASSERT_EQ(_instances[0]->storage.insertUser(uid, 1, empty), server::StorageStatus::Ok);

    // Each thread uploads through one of the instances, each upload marked by its coins, and
    // notes every upload the backend acknowledged as written (not answered as stale).
    constexpr int kThreads = 6;
    constexpr int kUploads = 25;
    std::mutex mutex;
    std::map<int, int> markerByVersion;
    std::atomic<int> duplicates{0}, failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            httplib::Client client("127.0.0.1", _instances[t % 2]->http.port());
            client.set_keep_alive(true);
            int version = 1;
            for (int i = 0; i < kUploads; ++i) {
                int marker = t * 1000 + i + 1;
                rapidjson::Document answer = call(
                    client, "user/data/set/" + std::to_string(uid) + "/" + std::to_string(version),
                    recordJson(1, 1, "", marker));
                if (!answer.IsObject() || !answer.HasMember("data")) {
                    ++failures;
                    continue;
                }
                int stored = answer["data"]["version"].GetInt();
                if (!answer.HasMember("message")) {
                    ASSERT_EQ(stored, version + 1);
                    std::lock_guard<std::mutex> lock(mutex);
                    if (!markerByVersion.emplace(stored, marker).second)
                        ++duplicates;
                }
                version = stored;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(duplicates.load(), 0) << "two uploads acknowledged for one version";

    // Every acknowledged version is one step of a single chain, and the stored record is the
    // upload acknowledged last.
    server::StoredUser user;
    ASSERT_EQ(_instances[1]->storage.readUser(uid, user), server::StorageStatus::Ok);
    ASSERT_FALSE(markerByVersion.empty());
    EXPECT_EQ(static_cast<int>(markerByVersion.size()), user.version - 1);
    EXPECT_EQ(markerByVersion.begin()->first, 2);
    EXPECT_EQ(markerByVersion.rbegin()->first, user.version);
    httplib::Client client("127.0.0.1", _instances[0]->http.port());
    rapidjson::Document current = call(client, "user/data/get/" + std::to_string(uid) + "/0");
    ASSERT_TRUE(current.IsObject() && current.HasMember("data"));
    EXPECT_EQ(current["data"]["_user_progress_values"][21].GetInt(),
              markerByVersion.rbegin()->second);
}

}  // namespace
}  // namespace servertest

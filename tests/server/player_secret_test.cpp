// Per-player secrets: user/create hands one out, every call about the player must carry the
// player's hash made with it, players from before the secrets get one at their next bind or
// upload, and one address cannot create users without limit.

#include "ServerFixture.h"

namespace servertest {
namespace {

class PlayerSecretTest : public ServerTest {
protected:
    // The calls that name a player, each once.
    std::vector<std::pair<std::string, std::vector<std::string>>> playerCalls(int uid) {
        return {{"user/data/get", {std::to_string(uid), "0"}},
                {"leaderboard/get", {std::to_string(uid), "0", "0"}},
                {"daily/leaderboard/get", {std::to_string(uid), "20000"}},
                {"user/data/set", {std::to_string(uid), "1"}}};
    }
    Reply callPlayer(const std::string& path, const std::vector<std::string>& params) {
        return call(path, params, path == "user/data/set" ? recordJson(3, 1) : "");
    }
};

TEST_F(PlayerSecretTest, CallsWithoutTheSecretOfTheirPlayerAreRefused) {
    int uid = createUser();
    ASSERT_GT(uid, 0);
    ASSERT_EQ(_secrets[uid].size(), 40u);
    const std::string secret = _secrets[uid];
    int other = createUser();
    ASSERT_GT(other, 0);
    EXPECT_NE(_secrets[other], secret);

    for (const auto& [path, params] : playerCalls(uid)) {
        SCOPED_TRACE(path);
        for (const std::string& wrong : {std::string(), _secrets[other], secret.substr(1) + "0"}) {
            _secrets[uid] = wrong;
            if (wrong.empty())
                _secrets.erase(uid);
            Reply refused = callPlayer(path, params);
            EXPECT_EQ(refused.status, 403) << refused.body;
            EXPECT_EQ(refused.error, server::kErrorBadSignature);
            EXPECT_TRUE(refused.hashVerifies());
        }
        _secrets[uid] = secret;
        Reply accepted = callPlayer(path, params);
        EXPECT_EQ(accepted.status, 200) << accepted.body;
    }
    // Nothing the refused calls sent was stored.
    server::StoredUser stored;
    ASSERT_EQ(_storage->readUser(uid, stored), server::StorageStatus::Ok);
    EXPECT_EQ(stored.version, 2);
}

TEST_F(PlayerSecretTest, PlayersFromBeforeSecretsGetOneAtTheirNextBindOrUpload) {
    server::UserColumns old;
    old.record = "{}";
    for (int uid : {501, 502})
        ASSERT_EQ(_storage->insertUser(uid, 1, old), server::StorageStatus::Ok);

    // Reads work as before and hand out nothing.
    Reply read = call("user/data/get", {"501", "0"});
    ASSERT_EQ(read.status, 200);
    EXPECT_FALSE(read.data().HasMember("_user_secret"));

    Reply upload = call("user/data/set", {"501", "1"}, recordJson(4, 2));
    ASSERT_EQ(upload.status, 200) << upload.body;
    ASSERT_TRUE(upload.data().HasMember("_user_secret"));
    Reply bind = bindAs(502, "old-player");
    ASSERT_EQ(bind.status, 200) << bind.body;
    ASSERT_TRUE(bind.data().HasMember("_user_secret"));

    for (int uid : {501, 502}) {
        SCOPED_TRACE(uid);
        server::StoredUser stored;
        ASSERT_EQ(_storage->readUser(uid, stored), server::StorageStatus::Ok);
        EXPECT_EQ(stored.secret, _secrets[uid]);
        // From now on a call without the secret is refused, one with it is served once more
        // without a new secret.
        std::string secret = _secrets[uid];
        _secrets.erase(uid);
        EXPECT_EQ(call("user/data/get", {std::to_string(uid), "0"}).status, 403);
        _secrets[uid] = secret;
        Reply again = call("user/data/get", {std::to_string(uid), "0"});
        EXPECT_EQ(again.status, 200);
        EXPECT_FALSE(again.data().HasMember("_user_secret"));
    }
}

TEST_F(PlayerSecretTest, SecretIsNeitherStoredInRecordsNorShownToOthers) {
    int uid = createUser();
    ASSERT_GT(uid, 0);
    std::string record = recordJson(9, 1, "Mia");
    record.insert(record.size() - 1, ",\"_user_secret\":\"" + _secrets[uid] + "\"");
    ASSERT_EQ(upload(uid, 1, record).status, 200);
    server::StoredUser stored;
    ASSERT_EQ(_storage->readUser(uid, stored), server::StorageStatus::Ok);
    EXPECT_EQ(stored.record.find("_user_secret"), std::string::npos);
    EXPECT_EQ(stored.record.find(_secrets[uid]), std::string::npos);

    int other = createUser();
    Reply board = call("leaderboard/get", {std::to_string(other), "0", "0"});
    ASSERT_EQ(board.status, 200);
    EXPECT_EQ(board.body.find(_secrets[uid]), std::string::npos);
    // The game-service account of uid moves to another device: that device becomes uid and
    // needs its secret.
    ASSERT_EQ(bindAs(uid, "mia").status, 200);
    std::string ownSecret = _secrets[other];
    Reply handover = bindAs(other, "mia");
    ASSERT_EQ(handover.status, 200);
    EXPECT_EQ(handover.data()["uid"].GetInt(), uid);
    // The player's secret is a new one, stored, and neither device's earlier one.
    const std::string handed = handover.data()["_user_secret"].GetString();
    server::StoredUser after;
    ASSERT_EQ(_storage->readUser(uid, after), server::StorageStatus::Ok);
    EXPECT_EQ(handed, after.secret);
    EXPECT_NE(handed, stored.secret);
    EXPECT_NE(handed, ownSecret);
}

TEST_F(PlayerSecretTest, OneAddressCreatesOnlySoManyUsersAMinute) {
    _api->setUserCreateLimit(server::kUserCreatesPerMinute);
    for (int i = 0; i < server::kUserCreatesPerMinute; ++i)
        ASSERT_GT(createUser(), 0) << i;
    Reply refused = call("user/create", {"0"});
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.error, server::kErrorTooManyRequests);
    EXPECT_TRUE(refused.hashVerifies());

    // Another address is counted on its own (the transport-independent call takes it as given).
    server::ApiRequest request;
    ZUNApiService* api = ZUNApiService::getInstance();
    api->setPath("user/create");
    api->setParams({"0"});
    api->setPostData("");
    request.method = "GET";
    request.target = targetOf(api->buildUrl());
    request.hash = api->getZunHash();
    request.clientAddress = "192.0.2.7";
    EXPECT_EQ(_api->handle(request).status, 200);
    request.clientAddress = "127.0.0.1";
    EXPECT_EQ(_api->handle(request).status, 429);
}

TEST(RateLimiter, CountsPerKeyInWindows) {
    server::RateLimiter limiter(2, std::chrono::seconds(60), 64);
    auto t0 = server::RateLimiter::Clock::time_point{} + std::chrono::hours(1);
    EXPECT_TRUE(limiter.allow("a", t0));
    EXPECT_TRUE(limiter.allow("a", t0));
    EXPECT_FALSE(limiter.allow("a", t0 + std::chrono::seconds(59)));
    EXPECT_TRUE(limiter.allow("a", t0 + std::chrono::seconds(60)));
    EXPECT_TRUE(limiter.allow("b", t0));
}

TEST(RateLimiter, AFloodOfNewAddressesNeverRefusesAnAddressNotYetCounted) {
    // 100,000 addresses in one window through a table of 1,024 slots: every new address is let
    // through (the table fails open for single addresses, never closed for all).
    server::RateLimiter limiter(1, std::chrono::seconds(60), 1024);
    auto t0 = server::RateLimiter::Clock::time_point{} + std::chrono::hours(1);
    for (int i = 0; i < 100000; ++i)
        ASSERT_TRUE(
            limiter.allow("10." + std::to_string(i), t0 + std::chrono::milliseconds(i / 10)))
            << i;
    // A recently counted address is still held to its limit.
    EXPECT_FALSE(limiter.allow("10.99999", t0 + std::chrono::seconds(10)));
}

}  // namespace
}  // namespace servertest

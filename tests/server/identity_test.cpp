// Game-service ids are bound only with the game service's identity token over a nonce of the
// backend; a proven id moves its player to the new device with a new secret. Calls about a
// player are timed, so a captured one cannot be replayed later, and a device whose clock is
// wrong learns the server's time from the refusal.

#include "ServerFixture.h"

namespace servertest {
namespace {

// A second Ed25519 key: a game service the backend does not trust.
constexpr const char* kForeignPrivateKey =
    "86317b359724d86869eae65641986c2fae13afd98328424e7c647c2fb613cf9f";

class IdentityTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        _api->setClock([this] { return _now.load(); });
    }
    // Sends a call at the given client time with the player's timed hash.
    Reply callAt(int64_t clientTime, const std::string& path,
                 const std::vector<std::string>& params, const std::string& body = {}) {
        _clientClockOffset = clientTime - serverClock();
        Reply reply = call(path, params, body);
        _clientClockOffset = 0;
        return reply;
    }
    int64_t serverClock() const override { return _now.load(); }
    std::string nonceFor(int uid, const std::string& id) {
        Reply nonce = call("user/bind/nonce", {std::to_string(uid), "gs", id});
        return nonce.error == 0 ? nonce.data()["nonce"].GetString() : "";
    }
    std::atomic<int64_t> _now{static_cast<int64_t>(std::time(nullptr))};
};

TEST_F(IdentityTest, KnowingAnotherPlayersGameServiceIdTakesNothing) {
    int victim = createUser();
    ASSERT_GT(victim, 0);
    ASSERT_EQ(upload(victim, 1, recordJson(900, 40, "Mia", 5000)).error, 0);
    const std::string victimSecret = _secrets[victim];
    const std::string victimId = "sandbox-00000000000000aa";
    Reply honest = bindAs(victim, victimId);
    ASSERT_EQ(honest.error, 0) << honest.body;
    EXPECT_EQ(honest.data()["uid"].GetInt(), victim);

    int attacker = createUser();
    ASSERT_GT(attacker, 0);
    const std::vector<std::string> params{std::to_string(attacker), "gs", victimId};
    const std::string nonce = nonceFor(attacker, victimId);
    ASSERT_FALSE(nonce.empty());
    struct Attempt {
        const char* what;
        std::string body;
    };
    const std::vector<Attempt> attempts = {
        {"no token", ""},
        {"a token of a service the backend does not trust",
         SandboxGameService::signIdentityToken({victimId, kTestGameId, nonce, _now + 60},
                                               kForeignPrivateKey)},
        {"the attacker's own proven id", identityToken("sandbox-00000000000000bb", nonce)},
        {"a token for another game",
         SandboxGameService::signIdentityToken({victimId, "other.game", nonce, _now + 60},
                                               kTestGameServicePrivateKey)},
        {"an expired token",
         SandboxGameService::signIdentityToken({victimId, kTestGameId, nonce, _now - 1},
                                               kTestGameServicePrivateKey)},
        {"a made-up nonce", identityToken(victimId, "00.9999999999.00")},
        {"a nonce for the victim's uid", identityToken(victimId, nonceFor(victim, victimId))},
    };
    for (const Attempt& attempt : attempts) {
        SCOPED_TRACE(attempt.what);
        Reply refused = call("user/bind", params, attempt.body);
        EXPECT_EQ(refused.status, 401) << refused.body;
        EXPECT_EQ(refused.error, server::kErrorIdentity);
        EXPECT_TRUE(refused.hashVerifies());
        EXPECT_EQ(refused.body.find(victimSecret), std::string::npos);
        EXPECT_EQ(refused.body.find("5000"), std::string::npos);
    }
    // Binding an unbound id first does not pull its later owner into the attacker's account.
    const std::string laterOwnerId = "sandbox-00000000000000cc";
    EXPECT_EQ(call("user/bind", {std::to_string(attacker), "gs", laterOwnerId}).status, 401);
    int owner = createUser();
    Reply later = bindAs(owner, laterOwnerId);
    ASSERT_EQ(later.error, 0);
    EXPECT_EQ(later.data()["uid"].GetInt(), owner);

    // The victim plays on with its record and secret.
    server::StoredUser stored;
    ASSERT_EQ(_storage->readUser(victim, stored), server::StorageStatus::Ok);
    EXPECT_EQ(stored.secret, victimSecret);
    Reply read = call("user/data/get", {std::to_string(victim), "2"});
    ASSERT_EQ(read.error, 0);
    EXPECT_EQ(read.data()["_user_progress_values"][21].GetInt(), 5000);
}

TEST_F(IdentityTest, AProvenIdMovesItsPlayerToTheNewDeviceAndBackAgain) {
    int player = createUser();
    ASSERT_GT(player, 0);
    ASSERT_EQ(upload(player, 1, recordJson(70, 20, "Rex")).error, 0);
    const std::string id = "sandbox-0123456789abcdef";
    ASSERT_EQ(bindAs(player, id).error, 0);
    const std::string firstDevice = _secrets[player];

    // A second device starts with a new user of its own and proves the id.
    int fresh = createUser();
    ASSERT_GT(fresh, 0);
    Reply moved = bindAs(fresh, id);
    ASSERT_EQ(moved.error, 0) << moved.body;
    EXPECT_EQ(moved.data()["uid"].GetInt(), player);
    EXPECT_EQ(moved.data()["_user_progress_values"][20].GetInt(), 70);
    const std::string secondDevice = moved.data()["_user_secret"].GetString();
    EXPECT_NE(secondDevice, firstDevice);

    // The first device is refused on every call, bind included, until it proves the id.
    _secrets[player] = firstDevice;
    for (const auto& [path, params] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"user/data/get", {std::to_string(player), "2"}},
             {"leaderboard/get", {std::to_string(player), "0", "0"}}}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(call(path, params).status, 403);
    }
    EXPECT_EQ(upload(player, 2, recordJson(71, 21)).status, 403);
    Reply back = bindAs(player, id);
    ASSERT_EQ(back.error, 0) << back.body;
    EXPECT_EQ(back.data()["uid"].GetInt(), player);
    EXPECT_EQ(call("user/data/get", {std::to_string(player), "2"}).status, 200);
    // Now the second device is the one refused.
    _secrets[player] = secondDevice;
    EXPECT_EQ(call("user/data/get", {std::to_string(player), "2"}).status, 403);
}

TEST_F(IdentityTest, ANonceServesOneBindAndOnlyWhileItIsFresh) {
    int player = createUser();
    const std::string id = "sandbox-1111111111111111";
    ASSERT_EQ(bindAs(player, id).error, 0);
    int device = createUser();
    const std::vector<std::string> params{std::to_string(device), "gs", id};
    const std::string token = identityToken(id, nonceFor(device, id));
    ASSERT_EQ(call("user/bind", params, token).error, 0);
    // The same token again (a replayed bind): the player's secret moved on, so the nonce is spent.
    EXPECT_EQ(call("user/bind", params, token).error, server::kErrorIdentity);

    const std::string stale = nonceFor(device, id);
    _now += server::kBindNonceSeconds + 1;
    EXPECT_EQ(call("user/bind", params, identityToken(id, stale)).error, server::kErrorIdentity);
}

TEST_F(IdentityTest, PlayersFromBeforeSecretsWithABoundIdGetOneOnlyFromAProvenBind) {
    server::UserColumns old;
    old.record = "{}";
    ASSERT_EQ(_storage->insertUser(601, 1, old), server::StorageStatus::Ok);
    ASSERT_EQ(_storage->insertBinding("gs", "sandbox-old", 601), server::StorageStatus::Ok);
    // Older games keep playing: reads and uploads are served, and none hands out a secret.
    Reply read = call("user/data/get", {"601", "0"});
    ASSERT_EQ(read.status, 200);
    EXPECT_FALSE(read.data().HasMember("_user_secret"));
    Reply upload1 = upload(601, 1, recordJson(3, 1));
    ASSERT_EQ(upload1.status, 200) << upload1.body;
    EXPECT_FALSE(upload1.data().HasMember("_user_secret"));
    Reply bind = bindAs(601, "sandbox-old");
    ASSERT_EQ(bind.error, 0) << bind.body;
    ASSERT_TRUE(bind.data().HasMember("_user_secret"));
    server::StoredUser stored;
    ASSERT_EQ(_storage->readUser(601, stored), server::StorageStatus::Ok);
    EXPECT_EQ(stored.secret, bind.data()["_user_secret"].GetString());
}

TEST_F(IdentityTest, ACapturedUploadReplayedLaterIsRefused) {
    int uid = createUser();
    ASSERT_GT(uid, 0);
    ZUNApiService* api = ZUNApiService::getInstance();
    const std::string body = recordJson(10, 2);
    api->setPath("user/data/set");
    api->setParams({std::to_string(uid), "1"});
    api->setPostData(body);
    const std::string url = api->buildUrl();
    const std::string playerHash = api->getPlayerHash(_secrets[uid], body, _now);
    const std::string hash = api->getZunHash();
    // A third party keeps the signed request and sends it after the player has moved on.
    _now += server::kPlayerClockSkewSeconds + 1;
    Reply replay = send(targetOf(url), hash, body, playerHash);
    EXPECT_EQ(replay.status, 425) << replay.body;
    EXPECT_EQ(replay.error, server::kErrorClockSkew);
    server::StoredUser stored;
    ASSERT_EQ(_storage->readUser(uid, stored), server::StorageStatus::Ok);
    EXPECT_EQ(stored.version, 1);
    // Within the window it is refused by its version once the original was stored.
    _now -= server::kPlayerClockSkewSeconds + 1;
    ASSERT_EQ(send(targetOf(url), hash, body, playerHash).data()["version"].GetInt(), 2);
    Reply early = send(targetOf(url), hash, body, playerHash);
    EXPECT_EQ(early.data()["version"].GetInt(), 2);
    EXPECT_FALSE(early.body.find("stale upload") == std::string::npos);
}

TEST_F(IdentityTest, AWrongDeviceClockLearnsTheServersTimeFromTheRefusal) {
    int uid = createUser();
    ASSERT_GT(uid, 0);
    for (int64_t skew : {int64_t{-3600}, server::kPlayerClockSkewSeconds + 1}) {
        SCOPED_TRACE(skew);
        Reply refused = callAt(_now + skew, "user/data/get", {std::to_string(uid), "1"});
        ASSERT_EQ(refused.status, 425);
        EXPECT_TRUE(refused.hashVerifies());
        // The answer is signed over the request hash and the call's time.
        EXPECT_EQ(refused.prefix, refused.requestHash + ":" + std::to_string(_now + skew));
        ASSERT_TRUE(refused.data()["time"].IsInt64());
        EXPECT_EQ(refused.data()["time"].GetInt64(), _now.load());
        EXPECT_EQ(
            callAt(refused.data()["time"].GetInt64(), "user/data/get", {std::to_string(uid), "1"})
                .status,
            200);
    }
    EXPECT_EQ(
        callAt(_now + server::kPlayerClockSkewSeconds, "user/data/get", {std::to_string(uid), "1"})
            .status,
        200);
}

TEST_F(IdentityTest, UntimedPlayerCallsAreServedUntilTheSettingTurnsThemOff) {
    int uid = createUser();
    ASSERT_GT(uid, 0);
    _untimedPlayerCalls = true;
    EXPECT_EQ(call("user/data/get", {std::to_string(uid), "1"}).status, 200);
    _api->setAcceptUntimedPlayerCalls(false);
    Reply refused = call("user/data/get", {std::to_string(uid), "1"});
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.error, server::kErrorBadSignature);
    _untimedPlayerCalls = false;
    EXPECT_EQ(call("user/data/get", {std::to_string(uid), "1"}).status, 200);
}

}  // namespace
}  // namespace servertest

#pragma once

// A backend started in-process on 127.0.0.1 with a free port and a fresh SQLite file, and a
// client that signs its requests with the game's own ZUNApiService and checks answers the way
// the game's main scene does.

#include <gtest/gtest.h>
#include <httplib.h>
#include <rapidjson/document.h>
#include <stdlib.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/BuildSettings.h"
#include "framework/ZUNApiService.h"
#include "framework/ZunCipher.h"
#include "framework/ZunConfig.h"
#include "platform/desktop/SandboxGameService.h"
#include "server/core/ApplicationRecord.h"
#include "server/core/BackendApi.h"
#include "server/core/BackendKeys.h"
#include "server/core/HttpServer.h"
#include "server/core/Logger.h"
#include "server/core/RequestTarget.h"
#include "server/core/SandboxIdentityVerifier.h"
#include "server/core/SqliteStorage.h"

namespace servertest {

// Test-only settings (never the development file's keys). The base URL is what the game signs
// with; the test server listens on another port, as a backend behind a proxy would.
inline BuildSettings testSettings() {
    BuildSettings s;
    s.features = 117760;
    s.localKey = "1f2e3d4c5b6a7980";
    s.appSecretKey = "8a7b6c5d4e3f20118a7b6c5d4e3f2011";
    s.apiUrl = "http://127.0.0.1:8765/v3";
    s.apiKey = "fedcba9876543210fedcba9876543210";
    s.releaseVersion = "1.2";
    s.socialAppId = "123456789012345";
    s.workDir = "mydir";
    s.storeType = 1;
    s.appId = 3;
    s.appVersion = 1;
    s.conversionId = "987654321";
    s.conversionLabel = "abcDEF0123456789xyz";
    s.conversionValue = 1;
    s.xorKey = "0102030405060708";
    return s;
}

// A fresh temporary folder, removed with the object.
class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "pawpairs-server-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            _path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!_path.empty())
            std::filesystem::remove_all(_path, ignored);
    }
    const std::string& path() const { return _path; }

private:
    std::string _path;
};

// The test game service's key pair and game id (never the development file's).
inline constexpr const char* kTestGameServicePrivateKey =
    "6dc4269b9c9d69bfe589a05cdfc14958e403f8eb34ea267cd169b286c28ffce0";
inline constexpr const char* kTestGameServicePublicKey =
    "6515d7bbf2aeb34ad8795ee861f8a94725ce7b827ce2272ac9baa303e476f484";
inline constexpr const char* kTestGameId = "com.pawpairs.test";

struct Reply {
    int status = 0;
    std::string body;
    std::string hash;    // "X-Zun-Hash"
    std::string prefix;  // "X-Zun-Hash-Prefix"
    std::string requestHash;
    int error = 1;  // ZUNApiService::checkResponseData
    std::shared_ptr<rapidjson::Document> doc = std::make_shared<rapidjson::Document>();

    // The game's check: its hash of prefix + body equals the hash header.
    bool hashVerifies() const {
        return ZUNApiService::getInstance()->getZunHashForData(prefix + body) == hash;
    }
    const rapidjson::Value& data() const { return (*doc)["data"]; }
    bool hasData() const { return doc->IsObject() && doc->HasMember("data"); }
};

// A record as the game uploads it: 71 progress values with trophies and games played set.
inline std::string recordJson(int trophies, int games, const std::string& name = "",
                              int coins = 0) {
    std::string values;
    for (int i = 0; i < 71; ++i) {
        int v = i == 20 ? trophies : i == 19 ? games : i == 21 ? coins : 0;
        values += (i ? "," : "") + std::to_string(v);
    }
    std::string json = "{\"_user_progress_values\":[" + values +
                       "],\"_user_progress_bits\":\"0101\",\"_user_data_language\":2";
    if (!name.empty())
        json += ",\"_gs_name\":\"" + name + "\"";
    return json + "}";
}

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(_dir.path().empty());
        BuildSettings settings = testSettings();
        ZunConfig::getInstance()->setKeys(settings);
        std::string error;
        ASSERT_TRUE(server::makeBackendKeys(settings, _keys, error)) << error;
        _storage = std::make_unique<server::SqliteStorage>(_dir.path() + "/backend.sqlite3", 4);
        ASSERT_TRUE(_storage->open(error)) << error;
        serveFrom(*_storage);
    }

    // Serves the API from `storage` (the SQLite file unless a test gives another), with the
    // limits and the identity check every test starts with.
    void serveFrom(server::Storage& storage) {
        std::string error;
        _client.reset();
        if (_http)
            _http->stop();
        _http.reset();
        ASSERT_TRUE(server::ensureApplicationRecord(storage));
        _api = std::make_unique<server::BackendApi>(_keys, storage, _log);
        // Every test user comes from 127.0.0.1; the limit's own test sets it back.
        _api->setUserCreateLimit(1000000);
        auto verifier =
            server::SandboxIdentityVerifier::create(kTestGameServicePublicKey, kTestGameId, error);
        ASSERT_TRUE(verifier) << error;
        _api->setIdentityVerifier(std::move(verifier));
        _http = std::make_unique<server::HttpServer>(*_api, _log, httpLimits());
        int port = _http->bind("127.0.0.1", 0);
        ASSERT_GT(port, 0);
        ASSERT_TRUE(_http->start());
        _client = std::make_unique<httplib::Client>("127.0.0.1", port);
        _client->set_tcp_nodelay(true);
        _client->set_keep_alive(true);
    }

    // The transport limits the server runs with; tests of the limits make them small.
    virtual server::HttpLimits httpLimits() const { return server::backendHttpLimits(8); }

    void TearDown() override {
        _client.reset();
        if (_http)
            _http->stop();
    }

    // The request target of a signed URL: what follows "http://host:port".
    std::string targetOf(const std::string& url) const {
        return url.substr(std::string("http://127.0.0.1:8765").size());
    }

    // Sends a raw request: GET without a body, POST with one; no hash header when hash is empty,
    // no player hash header when playerHash is empty.
    Reply send(const std::string& target, const std::string& hash, const std::string& body = {},
               const std::string& playerHash = {}) {
        httplib::Headers headers;
        if (!hash.empty())
            headers.emplace("X-Zun-hash", hash);
        if (!playerHash.empty())
            headers.emplace("X-Zun-Player-Hash", playerHash);
        httplib::Result result = body.empty() ? _client->Get(target.c_str(), headers)
                                              : _client->Post(target.c_str(), headers, body,
                                                              "application/json; charset=utf-8");
        Reply reply;
        reply.requestHash = hash;
        if (!result)
            return reply;
        reply.status = result->status;
        reply.body = result->body;
        reply.hash = result->get_header_value("X-Zun-Hash");
        reply.prefix = result->get_header_value("X-Zun-Hash-Prefix");
        reply.error = ZUNApiService::getInstance()->checkResponseData(reply.body, *reply.doc);
        // Like the game, remember every secret the backend hands out.
        if (reply.hasData() && reply.data().IsObject() && reply.data().HasMember("uid") &&
            reply.data()["uid"].IsInt() && reply.data().HasMember("_user_secret"))
            _secrets[reply.data()["uid"].GetInt()] = reply.data()["_user_secret"].GetString();
        return reply;
    }

    // Signs and sends a call exactly as the game's records do: path, parameters, post data,
    // URL, hash, and the player's hash when the first parameter is a user with a known secret.
    Reply call(const std::string& path, const std::vector<std::string>& params,
               const std::string& body = {}) {
        ZUNApiService* api = ZUNApiService::getInstance();
        api->setPath(path);
        api->setParams(params);
        api->setPostData(body);
        std::string url = api->buildUrl();
        std::string playerHash;
        int uid = 0;
        if (!params.empty() && server::parseDecimalInt(params[0], uid) && _secrets.count(uid))
            playerHash = _untimedPlayerCalls
                             ? hmac(_secrets[uid], url + body)
                             : api->getPlayerHash(_secrets[uid], body, clientTime());
        std::string hash = api->getZunHash();
        return send(targetOf(url), hash, body, playerHash);
    }

    // A new backend user; its uid (0 on failure).
    int createUser() {
        Reply reply = call("user/create", {"0"});
        if (reply.error != 0 || !reply.hasData() || !reply.data()["uid"].IsInt())
            return 0;
        return reply.data()["uid"].GetInt();
    }

    // Binds the game service's player to uid as the game does: a nonce from the backend, the
    // service's token over it, the bind with the token.
    // The token is signed with privateKey (the test key unless given).
    Reply bindAs(int uid, const std::string& id,
                 const std::string& privateKey = kTestGameServicePrivateKey) {
        const std::vector<std::string> params{std::to_string(uid), "gs", id};
        Reply nonce = call("user/bind/nonce", params);
        if (nonce.error != 0 || !nonce.hasData() || !nonce.data().HasMember("nonce"))
            return nonce;
        return call("user/bind", params,
                    identityToken(id, nonce.data()["nonce"].GetString(), privateKey));
    }
    // A token of the test game service for id over nonce, valid for five minutes.
    std::string identityToken(const std::string& id, const std::string& nonce,
                              const std::string& privateKey = kTestGameServicePrivateKey) const {
        return SandboxGameService::signIdentityToken({id, kTestGameId, nonce, clientTime() + 300},
                                                     privateKey);
    }

    // Uploads a record for uid at version; the answer.
    Reply upload(int uid, int version, const std::string& record) {
        return call("user/data/set", {std::to_string(uid), std::to_string(version)}, record);
    }

    TempDir _dir;
    server::Logger _log{server::LogLevel::Off};
    server::BackendKeys _keys;
    std::unique_ptr<server::SqliteStorage> _storage;
    std::unique_ptr<server::BackendApi> _api;
    std::unique_ptr<server::HttpServer> _http;
    std::unique_ptr<httplib::Client> _client;
    std::map<int, std::string> _secrets;  // the players' secrets by uid
    // The clock the test gives the backend (the system's unless a test sets one).
    virtual int64_t serverClock() const { return static_cast<int64_t>(std::time(nullptr)); }
    // The client's clock (Unix seconds): the backend's, moved by _clientClockOffset.
    int64_t clientTime() const { return serverClock() + _clientClockOffset; }
    int64_t _clientClockOffset = 0;
    // Player calls signed as games before timed signatures did.
    bool _untimedPlayerCalls = false;
};

}  // namespace servertest

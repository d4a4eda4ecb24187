#pragma once

// The game against the real backend on 127.0.0.1: a backend with its own SQLite file on a free
// port, signing with the URL the game calls, and the desktop platform side installed before the
// loading dialog makes its first request.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

#include "HelloWorld.h"
#include "dialogs/LoadingDialog.h"
#include "economy/CoinsManager.h"
#include "platform/desktop/DesktopPlatformSide.h"
#include "tests/server/ServerFixture.h"
#include "tests/support/GameApp.h"
#include "tests/sync/SyncSupport.h"

namespace synctest {

// A port on 127.0.0.1 that was free a moment ago.
inline int freePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

class BackendIntegrationTest : public testsupport::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        ASSERT_FALSE(_dir.path().empty());
        // The backend must sign with the URL the game really calls, so the port is chosen first.
        for (int attempt = 0; attempt < 5 && _port <= 0; ++attempt) {
            const int port = freePort();
            _settings = servertest::testSettings();
            _settings.apiUrl = "http://127.0.0.1:" + std::to_string(port) + "/v3";
            std::string error;
            ASSERT_TRUE(server::makeBackendKeys(_settings, _keys, error)) << error;
            _storage = std::make_unique<server::SqliteStorage>(_dir.path() + "/backend.sqlite3");
            ASSERT_TRUE(_storage->open(error)) << error;
            ASSERT_TRUE(server::ensureApplicationRecord(*_storage));
            _api = std::make_unique<server::BackendApi>(_keys, *_storage, _log);
            _http = std::make_unique<server::HttpServer>(*_api, _log);
            if (_http->bind("127.0.0.1", port) == port && _http->start())
                _port = port;
        }
        ASSERT_GT(_port, 0);
    }
    // Ends the backend's HTTP server (the game is offline) and starts it again on the same port.
    void stopBackend() {
        if (_http)
            _http->stop();
        _http.reset();
    }
    bool restartBackend() {
        stopBackend();
        _http = std::make_unique<server::HttpServer>(*_api, _log);
        return _http->bind("127.0.0.1", _port) == _port && _http->start();
    }

    void TearDown() override {
        recorder.stop();
        _side.reset();
        if (_http)
            _http->stop();
        GameFixture::TearDown();
    }

    // Boots the game, then gives it the test settings (the backend's URL and keys) and the real
    // HTTP platform side before its loading dialog makes its first request.
    void bootAgainstBackend() {
        boot();
        ZunConfig::getInstance()->setKeys(_settings);
        ZUNUserData::getInstance()->reload();
        ZUNApplicationData::getInstance()->reload();
        DesktopPlatformOptions options;
        options.writablePath = writableDir();
        options.log = [](const std::string&) {};
        _side = std::make_unique<DesktopPlatformSide>(options);
        PlatformSide::install(_side.get());
        ZUNInterface::setNetworkDelegate(mainLayer());
        recorder.start();
    }

    // Creates another backend player with an uploaded record of these trophies and games
    // played, straight over HTTP; returns its id (0 when the backend refused).
    int addRival(const std::string& name, int trophies, int gamesPlayed) {
        httplib::Client client("127.0.0.1", _port);
        ZunConfig::getInstance()->setKeys(_settings);
        // The player's own secret signs every call about the player once user/create gave it.
        std::string secret;
        auto call = [&](const std::string& path, const std::vector<std::string>& params,
                        const std::string& body) {
            ZUNApiService* api = ZUNApiService::getInstance();
            api->setPath(path);
            api->setParams(params);
            api->setPostData(body);
            const std::string url = api->buildUrl();
            httplib::Headers headers{
                {"X-Zun-Player-Hash", api->getPlayerHash(secret, body, std::time(nullptr))}};
            headers.emplace("X-Zun-hash", api->getZunHash());
            const std::string target = url.substr(url.find("/v3"));
            auto result = body.empty() ? client.Get(target.c_str(), headers)
                                       : client.Post(target.c_str(), headers, body,
                                                     "application/json; charset=utf-8");
            rapidjson::Document doc;
            if (result)
                doc.Parse(result->body.c_str());
            return doc;
        };
        rapidjson::Document created = call("user/create", {"0"}, "");
        if (!created.IsObject() || !created.HasMember("data") || !created["data"].IsObject() ||
            !created["data"].HasMember("uid") || !created["data"]["uid"].IsInt())
            return 0;
        const int uid = created["data"]["uid"].GetInt();
        if (created["data"].HasMember("_user_secret") && created["data"]["_user_secret"].IsString())
            secret = created["data"]["_user_secret"].GetString();
        std::string values;
        for (int i = 0; i < 71; ++i)
            values += (i ? "," : "") + std::to_string(i == 20   ? trophies
                                                      : i == 19 ? gamesPlayed
                                                                : 0);
        const std::string record = R"({"_user_progress_values":[)" + values +
                                   R"(],"_user_progress_bits":"0","_gs_name":")" + name + "\"}";
        rapidjson::Document uploaded = call("user/data/set", {std::to_string(uid), "1"}, record);
        if (!uploaded.IsObject() || !uploaded.HasMember("error") || !uploaded["error"].IsInt() ||
            uploaded["error"].GetInt() != 0)
            return 0;
        return uid;
    }

    // Runs frames (sleeping a little, so the HTTP workers get on) until done or 10 s passed.
    bool runUntil(const std::function<bool()>& done) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            testsupport::advanceFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    LoadingDialog* loading() {
        return dynamic_cast<LoadingDialog*>(holder()->getChildByTag(30022));
    }

    synctest::NotificationRecorder recorder;
    servertest::TempDir _dir;
    BuildSettings _settings;
    server::Logger _log{server::LogLevel::Off};
    server::BackendKeys _keys;
    std::unique_ptr<server::SqliteStorage> _storage;
    std::unique_ptr<server::BackendApi> _api;
    std::unique_ptr<server::HttpServer> _http;
    std::unique_ptr<DesktopPlatformSide> _side;
    int _port = -1;
};

}  // namespace synctest

// The backend's settings file and the admin command's refusals.

#include <fstream>
#include <sstream>

#include "ServerFixture.h"
#include "server/core/AdminCommand.h"
#include "server/core/ServerSettings.h"

namespace servertest {
namespace {

// Parses settings from files and from inline JSON, checks the rules that span several settings,
// and runs admin commands against a fresh SQLite storage. Parsing and `checkConsoleExposure` are
// separate steps: settings can parse and still be refused for where they would put the console.
// The admin tests pass arguments as a list and judge the exit code, the printed output and the
// version of the stored application record.
TEST(ServerSettings, DevelopmentFileParses) {
    server::ServerSettings s;
    std::string error;
    ASSERT_TRUE(server::readServerSettingsFile(
        std::string(PAWPAIRS_SOURCE_DIR) + "config/server-dev.json", s, error))
        << error;
    EXPECT_EQ(s.listenAddress, "127.0.0.1");
    EXPECT_EQ(s.port, 8765);
    EXPECT_TRUE(s.postgresConnection.empty());
    EXPECT_EQ(s.consoleAddress, "127.0.0.1");
    EXPECT_EQ(s.consolePort, 8766);
    // The development backend trusts the development sandbox game service's key.
    std::string verifierError;
    // Built from nothing but the parsed settings, so a wrong key or game id in the development
    // file shows up here or in `verify`.
    auto verifier = server::SandboxIdentityVerifier::create(
        s.sandboxGameServicePublicKey, s.sandboxGameServiceGameId, verifierError);
    ASSERT_TRUE(verifier) << verifierError;
    // The private half of the key is in a different configuration file. Signing with it and
    // verifying with the public half proves that the two files belong together.
    std::ifstream in(std::string(PAWPAIRS_SOURCE_DIR) + "config/gameservice-sandbox.json");
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document sandbox;
    sandbox.Parse(text.str().c_str());
    ASSERT_TRUE(sandbox.IsObject() && sandbox["privateKey"].IsString());
    // Signing and verifying use this one reading of the clock, so a slow run cannot use up the
    // token's 60 seconds.
    const int64_t now = std::time(nullptr);
    const std::string token = SandboxGameService::signIdentityToken(
        {"sandbox-1", sandbox["gameId"].GetString(), "n", now + 60},
        sandbox["privateKey"].GetString());
    IdentityClaim claim;
    EXPECT_TRUE(verifier->verify(token, now, claim));
}

TEST(ServerSettings, MissingMembersKeepDefaults) {
    server::ServerSettings s;
    std::string error;
    ASSERT_TRUE(server::parseServerSettings("{}", s, error)) << error;
    EXPECT_EQ(s.listenAddress, "127.0.0.1");
    EXPECT_EQ(s.port, 8765);
    EXPECT_EQ(s.databaseFile, "pawpairs.sqlite3");
    EXPECT_EQ(s.logLevel, server::LogLevel::Info);
    EXPECT_EQ(s.consoleAddress, "127.0.0.1");  // the console stays on loopback unless told
    EXPECT_EQ(s.consolePort, 8766);
    EXPECT_TRUE(s.webOrigin.empty());         // no cross-origin page unless told
    EXPECT_TRUE(s.acceptUntimedPlayerCalls);  // older games keep working until turned off
    EXPECT_TRUE(s.sandboxGameServicePublicKey.empty());
}

TEST(ServerSettings, BadValuesAreRefusedWithoutShowingThem) {
    // Covers numbers outside the range (70000 and 65536 exceed the highest port, 65535), wrong
    // JSON types, empty addresses, paths in the database file name, a certificate without its key
    // and the reverse. The last two rows are valid JSON that is not an object, and text that is
    // not JSON.
    const char* cases[] = {
        R"({"port": 70000})",
        R"({"port": "8765"})",
        R"({"logLevel": "loud"})",
        R"({"databaseFile": "../elsewhere.sqlite3"})",
        R"({"databaseFile": "a/b"})",
        R"({"postgresConnection": 5})",
        R"({"listenAddress": ""})",
        R"({"consolePort": -2})",
        R"({"consolePort": 65536})",
        R"({"consoleAddress": ""})",
        R"({"consoleAddress": 1})",
        R"({"webOrigin": "http://127.0.0.1:8080/"})",
        R"({"webOrigin": "*"})",
        R"({"acceptUntimedPlayerCalls": 1})",
        R"({"consolePrivateKeyFile": "/k.pem"})",
        R"({"consoleCertificateChainFile": "/c.pem"})",
        R"({"consoleCertificateChainFile": 1, "consolePrivateKeyFile": "/k.pem"})",
        R"({"sandboxGameServicePublicKey": 7})",
        R"([1])",
        R"(not json)",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        // New for each case, so a value taken over before an earlier refusal cannot influence the
        // next one.
        server::ServerSettings s;
        std::string error;
        EXPECT_FALSE(server::parseServerSettings(text, s, error));
        EXPECT_FALSE(error.empty());
        // `elsewhere` and `loud` are parts of refused values above. An error may say what is wrong
        // but must not repeat what was written.
        EXPECT_EQ(error.find("elsewhere"), std::string::npos);
        EXPECT_EQ(error.find("loud"), std::string::npos);
    }
}

TEST(ServerSettings, AConsoleBeyondLoopbackNeedsTlsOfItsOwnOrAProxyInFront) {
    struct Case {
        const char* json;
        // The expected result of `checkConsoleExposure`; a refusal must also fill `error`.
        bool allowed;
        // Whether an allowed setup still has to produce a warning.
        bool warned;
    };
    const Case cases[] = {
        {R"({})", true, false},
        {R"({"consoleAddress": "::1"})", true, false},
        {R"({"consoleAddress": "0.0.0.0"})", false, false},
        {R"({"consoleAddress": "192.0.2.10"})", false, false},
        {R"({"consoleAddress": "0.0.0.0", "consolePort": -1})", true, false},
        {R"({"consoleAddress": "0.0.0.0", "consoleBehindTlsProxy": true})", true, true},
        {R"({"consoleAddress": "0.0.0.0", "consoleCertificateChainFile": "/c.pem",
             "consolePrivateKeyFile": "/k.pem"})",
         true, true},
        {R"({"consoleAddress": "0.0.0.0", "consoleCertificateChainFile": "",
             "consolePrivateKeyFile": ""})",
         false, false},
        {R"({"consoleAddress": "localhost"})", false, false},  // not an address
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        server::ServerSettings s;
        std::string error, warning;
        // Each row must parse, which shows that the refusals below come from the combination of
        // settings and not from one malformed value.
        ASSERT_TRUE(server::parseServerSettings(c.json, s, error)) << error;
        EXPECT_EQ(server::checkConsoleExposure(s, error, warning), c.allowed);
        EXPECT_EQ(error.empty(), c.allowed);
        EXPECT_EQ(!warning.empty(), c.warned);
    }
    server::ServerSettings s;
    std::string error;
    EXPECT_FALSE(server::parseServerSettings(R"({"consoleBehindTlsProxy": "yes"})", s, error));
}

TEST(ServerSettings, DataFolderFollowsXdgThenHome) {
    server::ServerSettings s;
    s.dataDir = "/srv/data";
    EXPECT_EQ(server::resolveDataDir(s), "/srv/data");
    s.dataDir.clear();
    // Copied into strings because a later `setenv` may invalidate the pointer from `getenv`. An
    // unset variable becomes an empty string, since a string cannot be built from null.
    std::string savedXdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_DATA_HOME", "/x/share", 1);
    // With both variables available the XDG folder wins, and the program's own folder name is
    // appended to it.
    EXPECT_EQ(server::resolveDataDir(s), "/x/share/pawpairs-server");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/p", 1);
    EXPECT_EQ(server::resolveDataDir(s), "/home/p/.local/share/pawpairs-server");
    // Empty stands for "was not set", in which case the variable simply stays unset as the test
    // left it.
    if (!savedXdg.empty())
        setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    setenv("HOME", savedHome.c_str(), 1);
}

TEST(AdminCommand, RefusesBadUsageAndBadValues) {
    TempDir dir;
    server::SqliteStorage storage(dir.path() + "/a.sqlite3");
    std::string error;
    ASSERT_TRUE(storage.open(error)) << error;
    const struct {
        std::vector<std::string> args;
        // The expected exit code. `set-coins` shows the difference: `lots` is no number, so the
        // arguments cannot be read and the code is 2; `10` can be read, but the command is then
        // refused with 1.
        int code;
    } cases[] = {
        {{}, 2},
        {{"frobnicate"}, 2},
        {{"set-option", "themeId"}, 2},
        {{"set-maintenance", "maybe"}, 2},
        {{"set-release", "one", "1.3"}, 2},
        {{"set-release", "1", "1.3beta"}, 1},
        {{"add-message", "--title", "T"}, 1},
        {{"add-message", "--title", "T", "--text", "M", "--button", "4"}, 1},
        {{"add-message", "--title", "T", "--text", "M", "--colour", "red"}, 2},
        {{"remove-message", "9"}, 1},
        {{"remove-option", "nothing"}, 1},
        {{"set-coins", "5", "10"}, 1},  // no reason; no such player either
        {{"set-coins", "5", "lots", "--reason", "x"}, 2},
        {{"edit-message", "1", "--title", "T", "--text", "M"}, 1},
        {{"set-maintenance", "on", "--reason"}, 2},
        {{"audit", "0"}, 2},
        {{"set-password", "inline-password"}, 2},  // never taken from the command line
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        // The first row has no arguments at all, so the failure message must not index into the
        // empty list.
        EXPECT_EQ(server::runAdminCommand(storage, 1, c.args, out, err), c.code)
            << (c.args.empty() ? "(none)" : c.args[0]);
    }
    // None of the refused edits changed the record.
    std::string record;
    int version = 0;
    ASSERT_EQ(storage.readApplication(record, version), server::StorageStatus::Ok);
    // A fresh record has version 1 and each successful edit raises it, as the next test shows, so
    // 1 means that no edit got through.
    EXPECT_EQ(version, 1);
}

TEST(AdminCommand, ShowPrintsTheRecordAndRemoveUndoesAdd) {
    TempDir dir;
    server::SqliteStorage storage(dir.path() + "/a.sqlite3");
    std::string error;
    ASSERT_TRUE(storage.open(error)) << error;
    std::ostringstream out, err;
    ASSERT_EQ(server::runAdminCommand(
                  storage, 1, {"add-message", "--title", "Hi", "--text", "There"}, out, err),
              0);
    // The first message added to a fresh storage gets id 1.
    ASSERT_EQ(server::runAdminCommand(storage, 1, {"remove-message", "1"}, out, err), 0);
    // A stream of its own, because `out` already holds what the two earlier commands printed and
    // the whole text must parse as one document.
    std::ostringstream shown;
    ASSERT_EQ(server::runAdminCommand(storage, 1, {"show"}, shown, err), 0);
    rapidjson::Document doc;
    doc.Parse(shown.str().c_str());
    ASSERT_TRUE(doc.IsObject());
    // Version 1 at the start, plus one for the add and one for the remove. Removing undoes the
    // content, not the version.
    EXPECT_EQ(doc["version"].GetInt(), 3);
    EXPECT_EQ(doc["messages"].Size(), 0u);
}

}  // namespace
}  // namespace servertest

// The web build played in a real headless Chromium the size of a phone (390 x 844 CSS pixels at
// device scale 3, touch input), served by scripts/web's server and talking to a backend run
// here, which answers the page's origin with CORS headers. Taps are real touch events at the
// places where the page says the game shows its nodes.

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "../server/ServerFixture.h"
#include "WebDriver.h"
#include "dialogs/DialogTags.h"
#include "dialogs/MainDialog.h"
#include "dialogs/ProfileDialog.h"
#include "dialogs/SettingsDialog.h"
#include "platform/desktop/InGameAlert.h"
#include "server/core/Json.h"

extern char** environ;

namespace {

constexpr int kPhoneWidth = 390;
constexpr int kPhoneHeight = 844;
constexpr int kChinese = 14;  // language index of "zh"
constexpr int kKorean = 15;   // language index of "ko"

std::string webBuild() {
    const char* dir = std::getenv("PAWPAIRS_TEST_WEB");
    return dir && *dir ? dir : "";
}

std::string settingsJson(const BuildSettings& s) {
    rapidjson::Document doc;
    doc.SetObject();
    auto& a = doc.GetAllocator();
    auto text = [&](const char* name, const std::string& value) {
        doc.AddMember(rapidjson::StringRef(name), rapidjson::Value(value.c_str(), a), a);
    };
    doc.AddMember("features", s.features, a);
    text("localKey", s.localKey);
    text("appSecretKey", s.appSecretKey);
    text("apiUrl", s.apiUrl);
    text("apiKey", s.apiKey);
    text("releaseVersion", s.releaseVersion);
    text("socialAppId", s.socialAppId);
    text("workDir", s.workDir);
    doc.AddMember("storeType", s.storeType, a);
    doc.AddMember("appId", s.appId, a);
    doc.AddMember("appVersion", s.appVersion, a);
    text("conversionId", s.conversionId);
    text("conversionLabel", s.conversionLabel);
    doc.AddMember("conversionValue", s.conversionValue, a);
    text("xorKey", s.xorKey);
    return server::writeJson(doc);
}

// The profile's tab of the Ranking page.
constexpr int kRankingTab = 20226;

class WebGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (webBuild().empty() ||
            !std::filesystem::exists(std::filesystem::path(webBuild()) / "pawpairs.wasm"))
            GTEST_SKIP() << "no web build (scripts/web; PAWPAIRS_TEST_WEB names its folder)";
        if (!consoletest::WebDriver::missing().empty())
            GTEST_SKIP() << "no Chromium or chromedriver: " << consoletest::WebDriver::missing();
        ASSERT_FALSE(_dir.path().empty());

        // The page's settings: the development keys (the packaged tables are encrypted with its
        // local key), the backend at its own address.
        // The backend signs with its own address, so it is known before the backend starts.
        const int backendPort = consoletest::WebDriver::freePort();
        ASSERT_GT(backendPort, 0);
        BuildSettings settings;
        std::string error;
        ASSERT_TRUE(readBuildSettingsFile(std::string(PAWPAIRS_SOURCE_DIR) + "config/dev.json",
                                          settings, error))
            << error;
        settings.apiUrl = "http://127.0.0.1:" + std::to_string(backendPort) + "/v3";
        const std::string settingsFile = _dir.path() + "/settings.json";
        std::ofstream(settingsFile) << settingsJson(settings);

        startPageServer(settingsFile);
        ASSERT_FALSE(_origin.empty()) << "the page server did not start";

        ASSERT_TRUE(server::makeBackendKeys(settings, _keys, error)) << error;
        _storage = std::make_unique<server::SqliteStorage>(_dir.path() + "/backend.sqlite3", 4);
        ASSERT_TRUE(_storage->open(error)) << error;
        ASSERT_TRUE(server::ensureApplicationRecord(*_storage));
        _api = std::make_unique<server::BackendApi>(_keys, *_storage, _log);
        _http = std::make_unique<server::HttpServer>(*_api, _log, server::backendHttpLimits(4), "",
                                                     _origin);
        ASSERT_EQ(_http->bind("127.0.0.1", backendPort), backendPort);
        ASSERT_TRUE(_http->start());

        _browser.emulatePhone(kPhoneWidth, kPhoneHeight, 3.0);
        ASSERT_TRUE(_browser.start(error)) << error;
    }

    void TearDown() override {
        if (_http)
            _http->stop();
        if (_pageServer > 0) {
            kill(_pageServer, SIGTERM);
            int status = 0;
            waitpid(_pageServer, &status, 0);
        }
    }

    // scripts/web's server on a free port; its first line names the address.
    void startPageServer(const std::string& settingsFile) {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> args = {
            "/usr/bin/python3",
            std::string(PAWPAIRS_SOURCE_DIR) + "scripts/lib/web-serve.py",
            webBuild(),
            "--port",
            "0",
            "--settings",
            settingsFile};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&_pageServer, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        ASSERT_EQ(rc, 0);
        std::string line;
        char c = 0;
        while (read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(out[0]);
        const size_t at = line.find("http://");
        if (at != std::string::npos) {
            _origin = line.substr(at);
            if (!_origin.empty() && _origin.back() == '/')
                _origin.pop_back();
        }
    }

    // Runs a script returning a JSON value of the page.
    rapidjson::Document ask(const std::string& expression) {
        rapidjson::Document doc;
        doc.Parse(_browser.run("return " + expression + ";").c_str());
        if (doc.HasParseError())
            doc.SetNull();
        return doc;
    }

    // Polls a condition of the page until it holds or the seconds pass.
    bool waitUntil(const std::string& condition, double seconds) {
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (std::chrono::steady_clock::now() < end) {
            if (_browser.run("try { return !!(" + condition + "); } catch (e) { return false; }") ==
                "true")
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }

    static std::string dialogOpen(int tag) {
        return "Module.pawpairs.state().dialogs.includes(" + std::to_string(tag) + ")";
    }

    // The menu is up, the loading screen gone.
    bool waitForMenu(double seconds = 60) {
        return waitUntil("Module.calledRun && Module.pawpairs && " +
                             dialogOpen(DialogTag::MainDialog) + " && !" +
                             dialogOpen(DialogTag::LoadingDialog),
                         seconds);
    }

    // ... and takes the player's touches (nothing moving in front of it).
    bool waitForPlayableMenu(double seconds = 60) {
        return waitForMenu(seconds) && waitUntil("Module.pawpairs.state().input", seconds);
    }

    // From the menu: settings, the language page, the language's entry.
    void pickLanguage(int language) {
        tapNode(MainDialog::kSettingsButton);
        ASSERT_TRUE(waitUntil(
            dialogOpen(DialogTag::SettingsDialog) + " && Module.pawpairs.state().input", 10));
        tapNode(SettingsDialog::kLanguageButtonTag);
        pause(0.8);
        tapLanguage(language);
    }

    // The language's entry on the open language page.
    void tapLanguage(int language) {
        const std::string entry = "Module.pawpairs.node(" +
                                  std::to_string(SettingsDialog::kFirstLanguageTag + language) +
                                  ")";
        rapidjson::Document box = ask(entry);
        ASSERT_TRUE(box.IsObject() && box["found"].GetBool());
        // The list scrolls under the finger until the entry is in view.
        for (int i = 0; i < 6 && box["cy"].GetDouble() > kPhoneHeight * 0.85; ++i) {
            _browser.swipe(kPhoneWidth / 2.0, kPhoneHeight * 0.75, kPhoneWidth / 2.0,
                           kPhoneHeight * 0.35);
            pause(0.8);
            box = ask(entry);
        }
        tapBox(box);
    }

    // Taps the centre of a box the page gave ({"found", "cx", "cy", ...}).
    void tapBox(const rapidjson::Value& box) {
        ASSERT_TRUE(box.IsObject() && box.HasMember("found") && box["found"].GetBool());
        _browser.tap(box["cx"].GetDouble(), box["cy"].GetDouble());
    }

    void tapNode(int tag) {
        rapidjson::Document box = ask("Module.pawpairs.node(" + std::to_string(tag) + ")");
        tapBox(box);
    }

    int number(const char* member) {
        rapidjson::Document state = ask("Module.pawpairs.state()");
        return state.IsObject() && state.HasMember(member) ? state[member].GetInt() : -1;
    }

    void pause(double seconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
    }

    // Pictures for people go to docs/screenshots/web/ when PAWPAIRS_WEB_SCREENSHOTS names that
    // folder, otherwise into the test's temporary folder.
    void picture(const std::string& name) {
        const char* dir = std::getenv("PAWPAIRS_WEB_SCREENSHOTS");
        const std::string path = (dir && *dir ? std::string(dir) : _dir.path()) + "/" + name;
        EXPECT_TRUE(_browser.screenshot(path, false)) << path;
    }

    // The first card on the board and another with the same face.
    bool findPair(double& ax, double& ay, double& bx, double& by) {
        rapidjson::Document cards = ask("Module.pawpairs.board()");
        if (!cards.IsArray() || cards.Empty())
            return false;
        const rapidjson::Value& first = cards[0];
        for (rapidjson::SizeType i = 1; i < cards.Size(); ++i) {
            if (std::string(cards[i]["face"].GetString()) == first["face"].GetString()) {
                ax = first["cx"].GetDouble();
                ay = first["cy"].GetDouble();
                bx = cards[i]["cx"].GetDouble();
                by = cards[i]["cy"].GetDouble();
                return true;
            }
        }
        return false;
    }

    servertest::TempDir _dir;
    server::Logger _log{server::LogLevel::Error};
    server::BackendKeys _keys;
    std::unique_ptr<server::SqliteStorage> _storage;
    std::unique_ptr<server::BackendApi> _api;
    std::unique_ptr<server::HttpServer> _http;
    pid_t _pageServer = -1;
    std::string _origin;
    consoletest::WebDriver _browser;
};

TEST_F(WebGameTest, ThePageSyncsWithTheBackendAndKeepsTheRecordOverAReload) {
    _browser.open(_origin + "/");
    ASSERT_TRUE(waitForMenu()) << _browser.browserLog();
    // The signed calls went through the browser (across origins, with the backend's CORS
    // answers): the backend made the player and the page holds its id.
    ASSERT_TRUE(waitUntil("Module.pawpairs.state().uid > 0", 20)) << _browser.browserLog();
    const int uid = number("uid");
    server::StoredUser stored;
    EXPECT_EQ(_storage->readUser(uid, stored), server::StorageStatus::Ok);
    const int coins = number("coins");
    EXPECT_GT(coins, 0) << "a new player's starting coins";
    picture("menu.png");
    ASSERT_TRUE(waitUntil("Module.pawpairs.saved() > 0 && !Module.pawpairsSync.running", 20))
        << "the saves reached IndexedDB";

    // A reload (as after a closed tab) finds the same player with the same record.
    _browser.refresh();
    ASSERT_TRUE(waitForMenu()) << _browser.browserLog();
    EXPECT_EQ(number("uid"), uid);
    EXPECT_EQ(number("coins"), coins);
}

TEST_F(WebGameTest, AWholeGameByTapsIsKeptOverAReload) {
    _browser.open(_origin + "/");
    ASSERT_TRUE(waitForPlayableMenu())
        << _origin << ": "
        << _browser.run(
               "return location.href + ' ' + document.body.innerText + ' ' "
               "+ JSON.stringify(Module.pawpairs.state()) + ' frames ' + "
               "Module.pawpairsFrameCount() + ' ' + document.visibilityState;")
        << "\n"
        << _browser.browserLog();
    picture("menu.png");
    const int coinsAtStart = number("coins");
    ASSERT_GT(coinsAtStart, 0) << "a new player's starting coins";

    // The first set, then plain 3 x 4.
    rapidjson::Document set = ask("Module.pawpairs.menuItem(0, '0')");
    tapBox(set);
    pause(0.8);
    rapidjson::Document mode = ask("Module.pawpairs.menuItem(1, 'dfc11')");
    tapBox(mode);
    ASSERT_TRUE(waitUntil(dialogOpen(DialogTag::GameDialog), 10));
    ASSERT_TRUE(
        waitUntil("Module.pawpairs.board().length == 12 && Module.pawpairs.state().input", 10));
    pause(1.0);
    picture("board.png");

    int pairs = 0;
    double ax = 0, ay = 0, bx = 0, by = 0;
    while (pairs < 6 && findPair(ax, ay, bx, by)) {
        _browser.tap(ax, ay);
        pause(0.6);
        _browser.tap(bx, by);
        pause(1.2);
        ++pairs;
    }
    EXPECT_EQ(pairs, 6);
    ASSERT_TRUE(waitUntil(dialogOpen(DialogTag::WinDialog), 10));
    ASSERT_TRUE(waitUntil("Module.pawpairs.state().stars == 3", 15));
    // The tally counts the bonuses, then lights the stars one after another.
    pause(6.0);
    picture("result.png");
    const int coins = number("coins");
    const int trophies = number("trophies");
    EXPECT_GT(coins, coinsAtStart - 10) << "the game paid coins back";
    EXPECT_GT(trophies, 0);

    tapNode(ButtonTag::BackToMenu);
    ASSERT_TRUE(waitForPlayableMenu(15));
    ASSERT_TRUE(waitUntil("Module.pawpairs.saved() > 0 && !Module.pawpairsSync.running", 10))
        << "the saves reached IndexedDB";

    _browser.refresh();
    ASSERT_TRUE(waitForPlayableMenu());
    EXPECT_EQ(number("coins"), coins);
    EXPECT_EQ(number("trophies"), trophies);
}

TEST_F(WebGameTest, TheRankingComesFromTheBackendAndChineseShowsItsOwnCharacters) {
    // Another player with trophies, so that the ranking has a row from the backend.
    server::UserColumns ahead;
    ahead.record = servertest::recordJson(40, 6, "Ahead");
    ahead.hasProgress = true;
    ahead.trophies = 40;
    ahead.gamesPlayed = 6;
    ahead.name = "Ahead";
    ASSERT_EQ(_storage->insertUser(424242, 1, ahead), server::StorageStatus::Ok);

    _browser.open(_origin + "/");
    ASSERT_TRUE(waitForPlayableMenu());
    ASSERT_TRUE(waitUntil("Module.pawpairs.state().uid > 0", 20)) << _browser.browserLog();

    // The profile's Ranking page shows the backend's leaderboard.
    const std::string profileTexts =
        "Module.pawpairs.texts(" + std::to_string(DialogTag::ProfileDialog) + ")";
    tapNode(MainDialog::kProfileButton);
    ASSERT_TRUE(
        waitUntil(dialogOpen(DialogTag::ProfileDialog) + " && Module.pawpairs.state().input", 10));
    tapNode(kRankingTab);
    EXPECT_TRUE(waitUntil(profileTexts + ".includes('Ahead')", 15))
        << server::writeJson(ask(profileTexts));
    pause(1.0);
    picture("ranking.png");
    tapNode(ButtonTag::BackToMenu);
    ASSERT_TRUE(waitUntil("!" + dialogOpen(DialogTag::ProfileDialog), 10));
    ASSERT_TRUE(waitForPlayableMenu(10));

    // The page has not fetched any Chinese or Korean font file since the menu answered (the
    // ranking took seconds): they come only when a player picks the language.
    const std::string fetched =
        "performance.getEntriesByType('resource').map(function (e) { "
        "return e.name; }).filter(function (n) { return /";
    const std::string chineseFiles = fetched + "_zh_|NotoSansCJKsc/.test(n); })";
    const std::string koreanFiles = fetched + "_ko_|NotoSansCJKkr/.test(n); })";
    EXPECT_EQ(ask(chineseFiles + ".length").GetInt(), 0) << server::writeJson(ask(chineseFiles));
    EXPECT_EQ(ask(koreanFiles + ".length").GetInt(), 0) << server::writeJson(ask(koreanFiles));

    ASSERT_NO_FATAL_FAILURE(pickLanguage(kChinese));
    ASSERT_TRUE(waitUntil("Module.pawpairs.state().language == " + std::to_string(kChinese), 20));
    // The switch waited for the Chinese files, fetched on demand; the Korean ones stay away.
    EXPECT_TRUE(
        ask(chineseFiles + ".some(function (n) { return /store_zh_0.png$/.test(n); })").IsTrue())
        << server::writeJson(ask(chineseFiles));
    EXPECT_EQ(ask(koreanFiles + ".length").GetInt(), 0) << server::writeJson(ask(koreanFiles));
    // A label of the settings in Chinese characters (CJK ideographs).
    EXPECT_TRUE(waitUntil("Module.pawpairs.texts(" + std::to_string(DialogTag::SettingsDialog) +
                              ").some(function (t) { return /[\\u4e00-\\u9fff]/.test(t); })",
                          10));
    picture("settings-zh.png");

    // The Chinese font pages are not in the package: reloaded with Chinese saved, the page
    // fetches them before the game starts.
    pause(1.0);
    ASSERT_TRUE(waitUntil("!Module.pawpairsSync.running", 10)) << "the language reached IndexedDB";
    _browser.refresh();
    ASSERT_TRUE(waitUntil("window.Module && Module.calledRun", 30)) << _browser.browserLog();
    const std::string early = "(Module.pawpairsEarlyFiles || [])";
    EXPECT_TRUE(ask(early + ".includes('/Resources/d4/fonts/store_zh_0.png')").IsTrue())
        << server::writeJson(ask(early));
    EXPECT_TRUE(ask(early + ".includes('/Resources/d4/fonts/store_ko_0.png')").IsFalse());
    ASSERT_TRUE(waitForMenu()) << _browser.browserLog();
    EXPECT_EQ(number("language"), kChinese);
}

TEST_F(WebGameTest, ALanguageWhoseFilesCannotBeFetchedIsNotShown) {
    _browser.open(_origin + "/");
    ASSERT_TRUE(waitForPlayableMenu()) << _browser.browserLog();
    // The Korean files fail to arrive.
    _browser.run(
        "window.plainFetch = window.fetch; window.fetch = function (name) {"
        " return /_ko_|NotoSansCJKkr/.test(String(name)) ? Promise.reject(new Error('offline'))"
        " : plainFetch.apply(this, arguments); };");
    ASSERT_NO_FATAL_FAILURE(pickLanguage(kKorean));
    // The player is told, the busy indicator goes and the settings take touches again, in the
    // language shown before.
    const std::string alert = "Module.pawpairs.texts(" + std::to_string(InGameAlert::kTag) + ")";
    ASSERT_TRUE(waitUntil(alert + ".length > 0", 10)) << _browser.browserLog();
    EXPECT_EQ(number("language"), 0);
    tapNode(InGameAlert::kButtonTagBase);
    EXPECT_TRUE(waitUntil(alert + ".length == 0", 10));
    EXPECT_TRUE(waitUntil(
        "!" + dialogOpen(DialogTag::ActivityIndicatorDialog) + " && Module.pawpairs.state().input",
        10));
    EXPECT_EQ(number("language"), 0);

    // Once the files can be fetched, the same choice changes the language.
    _browser.run("window.fetch = window.plainFetch;");
    ASSERT_NO_FATAL_FAILURE(tapLanguage(kKorean));
    ASSERT_TRUE(waitUntil("Module.pawpairs.state().language == " + std::to_string(kKorean), 20));
    EXPECT_TRUE(waitUntil("Module.pawpairs.texts(" + std::to_string(DialogTag::SettingsDialog) +
                              ").some(function (t) { return /[\\uac00-\\ud7a3]/.test(t); })",
                          10));
    EXPECT_TRUE(waitUntil(
        "!" + dialogOpen(DialogTag::ActivityIndicatorDialog) + " && Module.pawpairs.state().input",
        10));
}

// Browsers start sound only after a touch, a click or a key of the player, and phones suspend it
// in the background. Headless Chromium does neither by itself, so the test suspends the page's
// audio as a phone's browser does: the player's next touch brings it back, each time.
TEST_F(WebGameTest, SoundStartsWithThePlayersTouch) {
    _browser.open(_origin + "/");
    ASSERT_TRUE(waitForPlayableMenu()) << _browser.browserLog();
    ASSERT_TRUE(waitUntil("Module.SDL2 && Module.SDL2.audioContext", 10))
        << "the game opened no sound device";
    ASSERT_EQ(_browser.run("return navigator.userActivation.hasBeenActive;"), "false");
    const std::string audio = "Module.SDL2.audioContext.state";
    _browser.run("Module.SDL2.audioContext.suspend();");
    ASSERT_TRUE(waitUntil(audio + " == 'suspended'", 10));
    // A touch on the logo, where nothing answers it.
    _browser.tap(kPhoneWidth / 2.0, kPhoneHeight * 0.25);
    EXPECT_TRUE(waitUntil(audio + " == 'running'", 10)) << server::writeJson(ask(audio));
    // Suspended again (the page was in the background): the next touch resumes it too.
    _browser.run("Module.SDL2.audioContext.suspend();");
    ASSERT_TRUE(waitUntil(audio + " == 'suspended'", 10));
    _browser.tap(kPhoneWidth / 2.0, kPhoneHeight * 0.25);
    EXPECT_TRUE(waitUntil(audio + " == 'running'", 10)) << server::writeJson(ask(audio));
}

// The daily board played by taps against the backend; "Share" puts the result's text on the
// browser's clipboard, where another page or app reads it.
TEST_F(WebGameTest, TheDailyResultsShareTextReachesTheBrowsersClipboard) {
    _browser.open(_origin + "/");
    ASSERT_TRUE(waitForPlayableMenu()) << _browser.browserLog();
    ASSERT_TRUE(waitUntil("Module.pawpairs.state().uid > 0", 20)) << _browser.browserLog();
    ASSERT_TRUE(_browser.grantPermission("clipboard-read"));

    tapNode(MainDialog::kDailyButton);
    ASSERT_TRUE(waitUntil(dialogOpen(DialogTag::GameDialog), 15)) << _browser.browserLog();
    ASSERT_TRUE(
        waitUntil("Module.pawpairs.board().length >= 12 && Module.pawpairs.state().input", 10));
    double ax = 0, ay = 0, bx = 0, by = 0;
    // Cards that fall or swap after a pair may move under a tap: a try that misses is tried again.
    for (int tries = 0;
         tries < 40 && !_browser.run("return " + dialogOpen(DialogTag::DailyResultDialog) + ";")
                            .starts_with("true");
         ++tries) {
        ASSERT_TRUE(findPair(ax, ay, bx, by));
        _browser.tap(ax, ay);
        pause(0.6);
        _browser.tap(bx, by);
        pause(1.2);
    }
    ASSERT_TRUE(waitUntil(dialogOpen(DialogTag::DailyResultDialog), 10))
        << server::writeJson(ask("Module.pawpairs.board()"));
    ASSERT_TRUE(waitUntil("Module.pawpairs.state().input", 10));
    pause(2.0);
    tapNode(ButtonTag::Share);
    const std::string read =
        "var done = arguments[arguments.length - 1];"
        "navigator.clipboard.readText().then(done, function (e) { done('refused: ' + e); });";
    std::string copied;
    for (int i = 0; i < 20 && copied.find("Paw Pairs ") == std::string::npos; ++i) {
        pause(0.3);
        copied = _browser.runAsync(read);
    }
    EXPECT_EQ(copied.rfind("\"Paw Pairs ", 0), 0u) << copied;
}

}  // namespace

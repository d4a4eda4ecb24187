// The operator console in a real headless Chromium, against a backend and its console served on
// loopback: signing in, maintenance reaching the game, messages reaching the game, finding a
// player, a change without the CSRF token, wrong passwords slowed down, and every page loading
// its data. With PAWPAIRS_CONSOLE_SCREENSHOTS set to a folder, the pages are saved there as PNG.

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "../server/ServerFixture.h"
#include "WebDriver.h"
#include "server/core/Json.h"
#include "server/core/OperatorActions.h"
#include "server/core/OperatorPassword.h"
#include "server/core/console/Console.h"
#include "server/core/console/ConsoleServer.h"

namespace consoletest {
namespace {

// SetUp stores the hash of this text and signIn types it by default, so both have to use the same
// constant.
const char* const kPassword = "a long operator secret";

// Puts the console and a browser on top of the game backend of the base fixture. Console and tests
// share _storage, so a change made in a page can be checked through a game call or the audit log,
// and data written directly can be looked for in a page. GoogleTest builds a new fixture for each
// test, so each also gets its own browser profile and starts signed out.
class ConsoleBrowserTest : public servertest::ServerTest {
protected:
    void SetUp() override {
        // Checked before the base fixture starts, so a machine without the browser skips the test
        // without setting up a backend.
        std::string missing = WebDriver::missing();
        if (!missing.empty())
            GTEST_SKIP() << "Chromium not found (" << missing
                         << "): the console's browser tests are skipped";
        ServerTest::SetUp();
        // Few iterations keep sign-in quick in tests; the stored form carries the count.
        ASSERT_EQ(_storage->writeOperatorPassword(server::hashPassword(kPassword, 1000)),
                  server::StorageStatus::Ok);
        server::ConsoleOptions options;
        // Resources is appended directly, so the source folder's macro has to end with a slash.
        options.resourceRoot = std::string(PAWPAIRS_SOURCE_DIR) + "Resources";
        _console = std::make_unique<server::Console>(*_storage, _api->metrics(), _log, options);
        _consoleServer = std::make_unique<server::ConsoleServer>(*_console, _log);
        // Port 0 leaves the choice to the system. The real port comes back from bind and is needed
        // for _base, the start of the page addresses.
        int port = _consoleServer->bind("127.0.0.1", 0);
        ASSERT_GT(port, 0);
        ASSERT_TRUE(_consoleServer->start());
        _base = "http://127.0.0.1:" + std::to_string(port);
        std::string error;
        ASSERT_TRUE(_browser.start(error)) << error;
    }

    void TearDown() override {
        // GoogleTest calls TearDown after a skipped or failed SetUp too, when there may be no
        // console server yet. It stops before the base fixture because the console works on that
        // fixture's storage.
        if (_consoleServer)
            _consoleServer->stop();
        ServerTest::TearDown();
    }

    // Only sends the form and does not wait for the outcome, so the same helper serves right and
    // wrong passwords; each caller waits for the result it expects. An ASSERT that fails in here
    // ends this helper, not the test that called it.
    void signIn(const std::string& password = kPassword) {
        _browser.open(_base + "/signin");
        ASSERT_TRUE(_browser.waitFor("document.getElementById('signin-name')"));
        _browser.type("#signin-name", "Dana");
        _browser.type("#signin-password", password);
        _browser.click("#signin-button");
    }

    // A successful sign-in leads to the application page, so that page's ready mark is awaited
    // first, whatever page is wanted. The browser then keeps the session while it opens the other
    // page.
    void signedInAt(const std::string& page) {
        signIn();
        ASSERT_TRUE(_browser.waitFor("document.body.dataset.ready === 'application'"))
            << _browser.currentUrl();
        // For other pages the wait treats a missing mark as 'session', so both no mark and
        // 'session' mean not yet. Any other mark, such as 'messages', ends it.
        if (page != "/application") {
            _browser.open(_base + page);
            // The page has its session, then its data.
            ASSERT_TRUE(
                _browser.waitFor("(document.body.dataset.ready || 'session') !== 'session'"))
                << page;
        }
    }

    // Sets a form field the way a person's choice would, and lets the page hear of it.
    void choose(const std::string& css, const std::string& value) {
        // Setting a value from a script fires no event by itself, so the change event is sent by
        // hand; it bubbles to reach listeners on parent elements too. Selector and value travel as
        // arguments, which keeps their quotes out of the script text.
        _browser.run(
            "const e = document.querySelector(arguments[0]); e.value = arguments[1];"
            "e.dispatchEvent(new Event('change', {bubbles: true}));",
            "[" + quoted(css) + "," + quoted(value) + "]");
    }

    // The helper of the same name in WebDriver.cpp is private to that file, so the tests need
    // their own to build argument lists.
    static std::string quoted(const std::string& s) {
        rapidjson::Value v(rapidjson::StringRef(s.data(), s.size()));
        return server::writeJson(v);
    }

    std::string noticeShown() { return _browser.text("#signin-error"); }

    // Does nothing unless the folder variable is set, so an ordinary run writes no files. A
    // picture that fails is an EXPECT and lets the rest of the test go on.
    void saveScreenshot(const std::string& name, bool wholePage = true) {
        const char* folder = std::getenv("PAWPAIRS_CONSOLE_SCREENSHOTS");
        if (folder == nullptr || folder[0] == '\0')
            return;
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(_browser.screenshot(std::string(folder) + "/" + name + ".png", wholePage))
            << name;
    }

    // Members are destroyed in reverse order: the browser goes first, then the server, and last
    // the console that the server was built on. Keep this order when adding members.
    std::unique_ptr<server::Console> _console;
    std::unique_ptr<server::ConsoleServer> _consoleServer;
    std::string _base;
    WebDriver _browser;
};

TEST_F(ConsoleBrowserTest, SignInAndSwitchMaintenanceOnTheGameGets503) {
    // The call succeeds before the switch, so the 503 further down can only be put down to
    // maintenance.
    ASSERT_EQ(call("user/create", {"0"}).status, 200);
    signedInAt("/application");
    EXPECT_EQ(_browser.text("#operator-name"), "Dana");
    EXPECT_EQ(_browser.text("#maintenance-state"), "open to players");
    _browser.type("#maintenance-reason", "database upgrade");
    _browser.click("#maintenance-toggle");
    // The button opens a dialog first; its title can be read and its yes button clicked only once
    // it is open.
    ASSERT_TRUE(_browser.waitFor("document.getElementById('confirm').open"));
    EXPECT_EQ(_browser.text("#confirm-title"), "Switch maintenance on?");
    saveScreenshot("application-maintenance-confirm", false);  // the backdrop covers the window
    _browser.click("#confirm-yes");
    // Waits until the page shows the new state, so that the game call below does not run ahead of
    // the change.
    ASSERT_TRUE(_browser.waitFor(
        "document.getElementById('maintenance-state').textContent === 'in maintenance'"));

    servertest::Reply reply = call("user/create", {"0"});
    // The refusal shows twice, as the HTTP status 503 and as error -503 in the body, and the reply
    // must still carry a hash that verifies.
    EXPECT_EQ(reply.status, 503);
    EXPECT_EQ(reply.error, -503);
    EXPECT_TRUE(reply.hashVerifies());
    std::vector<server::AuditEntry> entries;
    ASSERT_EQ(_storage->readAudit(1, entries), server::StorageStatus::Ok);
    // An ASSERT rather than an EXPECT, because entries[0] is read next and must exist.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].operatorName, "Dana");
    EXPECT_EQ(entries[0].action, "set-maintenance");
    EXPECT_EQ(entries[0].reason, "database upgrade");
}

// Before a release is announced the console says whom it blocks (phones of that store type) and
// whom it only tells (the desktop and the web); cancelling saves nothing.
TEST_F(ConsoleBrowserTest, AReleaseNoticeSaysWhichPlayersItBlocksBeforeItIsSaved) {
    signedInAt("/application");
    ASSERT_TRUE(_browser.waitFor("document.body.dataset.ready === 'application'"));
    _browser.type("#release-version", "1.3");
    _browser.click("#release-save");
    ASSERT_TRUE(_browser.waitFor("document.getElementById('confirm').open"));
    EXPECT_EQ(_browser.text("#confirm-title"), "Announce release 1.3 for store type 1?");
    // Read while the dialog is open and kept, so that both checks can also print the whole text
    // when they fail.
    const std::string reach = _browser.text("#confirm-text");
    EXPECT_NE(reach.find("Blocks: phone players of store type 1"), std::string::npos) << reach;
    EXPECT_NE(reach.find("desktop and web players"), std::string::npos) << reach;
    saveScreenshot("application-release-confirm", false);
    // Closes the dialog from a script, without its yes button, as the cancelled case.
    _browser.run("document.getElementById('confirm').close('');");
    ASSERT_TRUE(_browser.waitFor("!document.getElementById('confirm').open"));
    servertest::Reply before = call("application/data/get", {"1", "0"});
    // Either no new_release at all or one without store type 1 counts as nothing saved. The first
    // half guards the second, since reading a missing member is an error in RapidJSON.
    EXPECT_FALSE(before.data().HasMember("new_release") &&
                 before.data()["new_release"].HasMember("1"));

    _browser.click("#release-save");
    ASSERT_TRUE(_browser.waitFor("document.getElementById('confirm').open"));
    _browser.click("#confirm-yes");
    ASSERT_TRUE(
        _browser.waitFor("document.getElementById('release-list').textContent.includes('1.3')"));
    servertest::Reply after = call("application/data/get", {"1", "0"});
    ASSERT_TRUE(after.data().HasMember("new_release"));
    // The version typed as the text 1.3 reaches the game as a number, stored under the store type
    // as a string key.
    EXPECT_DOUBLE_EQ(after.data()["new_release"]["1"].GetDouble(), 1.3);
}

TEST_F(ConsoleBrowserTest, AddedMessageIsInTheGamesMessagesAnswer) {
    signedInAt("/messages");
    ASSERT_TRUE(_browser.waitFor("document.body.dataset.ready === 'messages'"));
    _browser.type("#message-title", "Winter pets");
    _browser.type("#message-text", "Twelve new pets are waiting.");
    choose("#message-image", "logo_winter.png");
    choose("#message-button", "2");
    _browser.type("#message-url", "https://example.org/winter");
    // The preview follows the form, so waiting for its title shows that the page has taken in the
    // typed text before the button label is checked.
    ASSERT_TRUE(_browser.waitFor(
        "document.querySelector('#message-preview .title').textContent === 'Winter pets'"));
    // Choice 2 in the form is labelled Play here and arrives in the game's answer below as b equal
    // to 2.
    EXPECT_EQ(_browser.text("#message-preview .game-button"), "Play");
    _browser.click("#message-save");
    // The list marks its rows with the message's number; this is the first message in a fresh
    // storage, hence 1.
    ASSERT_TRUE(_browser.waitFor("document.querySelector('#messages-list [data-message=\"1\"]')"));

    servertest::Reply reply = call("application/data/get", {"1", "0"});
    ASSERT_EQ(reply.error, 0) << reply.body;
    const auto& messages = reply.data()["messages"];
    ASSERT_EQ(messages.Size(), 1u);
    EXPECT_STREQ(messages[0]["t"].GetString(), "Winter pets");
    EXPECT_STREQ(messages[0]["m"].GetString(), "Twelve new pets are waiting.");
    EXPECT_STREQ(messages[0]["i"].GetString(), "logo_winter.png");
    EXPECT_EQ(messages[0]["b"].GetInt(), 2);
    EXPECT_EQ(messages[0]["p"].GetInt(), 1);
    EXPECT_STREQ(messages[0]["u"]["1"].GetString(), "https://example.org/winter");
}

TEST_F(ConsoleBrowserTest, FindPlayerByUidAndByGameServiceIdAndChangeCoinsWithAReason) {
    int uid = createUser();
    ASSERT_GT(uid, 0);
    // The 42 and the 1234 come back below as the trophies and the coins on the player's page.
    ASSERT_EQ(upload(uid, 1, servertest::recordJson(42, 7, "Rex", 1234)).error, 0);
    ASSERT_EQ(bindAs(uid, "G:1234567").error, 0);
    signedInAt("/players");
    _browser.type("#player-uid", std::to_string(uid));
    _browser.click("#player-find");
    ASSERT_TRUE(_browser.waitFor("document.body.dataset.ready === 'player'"));
    EXPECT_EQ(_browser.text("#player-title"), std::to_string(uid));
    EXPECT_EQ(_browser.text("#player-coins"), "1234");
    EXPECT_EQ(_browser.text("#player-trophies"), "42");
    // Scripts give their result as JSON text, so the row count is compared with a string. It is 2
    // here and 3 after the coin change, which adds a row of its own.
    EXPECT_EQ(_browser.run("return document.querySelectorAll('#player-history tr').length;"), "2");

    // A change of coins asks for a reason and a confirmation, reaches the record and the log.
    _browser.type("#coins-value", "2000");
    _browser.type("#coins-reason", "refund for ticket 77");
    _browser.click("#coins-save");
    ASSERT_TRUE(_browser.waitFor("document.getElementById('confirm').open"));
    _browser.click("#confirm-yes");
    ASSERT_TRUE(_browser.waitFor("document.getElementById('player-coins').textContent === '2000'"));
    EXPECT_EQ(_browser.run("return document.querySelectorAll('#player-history tr').length;"), "3");
    servertest::Reply record = call("user/data/get", {std::to_string(uid), "2"});
    // Position 21 of the progress values holds the coins, so this reads the change the way the
    // game would receive it.
    EXPECT_EQ(record.data()["_user_progress_values"][21].GetInt(), 2000);
    std::vector<server::AuditEntry> entries;
    ASSERT_EQ(_storage->readAudit(1, entries), server::StorageStatus::Ok);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].operatorName, "Dana");
    // The log names the old and the new amount, which ties the entry to exactly this change.
    EXPECT_EQ(entries[0].detail, "uid " + std::to_string(uid) + ": 1234 -> 2000");
    EXPECT_EQ(entries[0].reason, "refund for ticket 77");

    // Opening the page anew resets its ready mark to 'players'. Without that the mark would still
    // read 'player' from the first search, and the next wait would end before the second search
    // had answered.
    _browser.open(_base + "/players");
    ASSERT_TRUE(_browser.waitFor("document.body.dataset.ready === 'players'"));
    _browser.type("#player-gs", "G:1234567");
    _browser.click("#player-find");
    ASSERT_TRUE(_browser.waitFor("document.body.dataset.ready === 'player'"));
    EXPECT_EQ(_browser.text("#player-title"), std::to_string(uid));
    EXPECT_EQ(_browser.text("#player-coins"), "2000");

    _browser.type("#player-gs", "G:nobody");
    _browser.click("#player-find");
    // The ready mark already reads 'player' from the search before, so it cannot tell when this
    // one is done; the error notice can.
    ASSERT_TRUE(_browser.waitFor("document.querySelector('#toast .error')"));
    EXPECT_EQ(_browser.text("#toast .error"), "No player is bound to that game-service id.");
}

// Sends the request from inside the signed-in page, so that the session cookie is right and only
// the token is missing. The script hands back status and error as one pair, which arrives as a
// JSON array.
TEST_F(ConsoleBrowserTest, ChangeWithoutTheCsrfTokenIsRefused) {
    signedInAt("/application");
    // The page's own script sends the token; a request made without it, with the session
    // cookie attached, is what a forged change would look like.
    std::string status = _browser.runAsync(
        "const done = arguments[arguments.length - 1];"
        "fetch('/api/application/maintenance', {method: 'POST', credentials: 'same-origin',"
        " headers: {'Content-Type': 'application/json'}, body: JSON.stringify({on: true})})"
        ".then(r => r.json().then(j => done([r.status, j.error])));");
    EXPECT_EQ(status, "[403,\"Change refused: missing or wrong CSRF token.\"]");
    // The refusal must also leave the state alone: maintenance still reads 0 and the game can
    // still create a user.
    EXPECT_EQ(call("application/data/get", {"1", "0"}).data()["maintenance"].GetInt(), 0);
    EXPECT_EQ(call("user/create", {"0"}).status, 200);
}

// Attempts one to four get the plain wrong-password notice, and the fifth gets status 429 with a
// waiting time. The correct password sent straight afterwards is held back in the same way.
TEST_F(ConsoleBrowserTest, FiveWrongPasswordsAreSlowedDown) {
    for (int attempt = 1; attempt <= 4; ++attempt) {
        signIn("not the password");
        ASSERT_TRUE(_browser.waitFor("document.getElementById('signin-error').dataset.status"));
        EXPECT_EQ(noticeShown(), "Wrong password.") << attempt;
        // Clears the mark, so that the next wait can end only on a new answer and not on this one.
        _browser.run("document.getElementById('signin-error').dataset.status = '';");
    }
    signIn("not the password");
    ASSERT_TRUE(_browser.waitFor("document.getElementById('signin-error').dataset.status"));
    EXPECT_EQ(noticeShown(), "Too many wrong passwords. Try again in 30 seconds.");
    EXPECT_EQ(_browser.run("return document.getElementById('signin-error').dataset.status;"),
              "\"429\"");
    saveScreenshot("signin-slowed-down");
    _browser.run("document.getElementById('signin-error').dataset.status = '';");
    signIn(kPassword);  // the right password waits too
    ASSERT_TRUE(_browser.waitFor("document.getElementById('signin-error').dataset.status"));
    // Data attributes are strings, and run returns JSON, so the expected text is 429 inside
    // quotes.
    EXPECT_EQ(_browser.run("return document.getElementById('signin-error').dataset.status;"),
              "\"429\"");
    // Still on the sign-in page, so the correct password has not opened a session during the
    // waiting time.
    EXPECT_EQ(_browser.currentUrl(), _base + "/signin");
}

// A console with data on every page: each page loads it without an error notice.
TEST_F(ConsoleBrowserTest, EveryPageLoadsItsData) {
    // The data is written through the server's own operator functions instead of the pages, which
    // is quicker and leaves entries for the audit page to show.
    server::Operator ops{"Dana", "127.0.0.1"};
    ASSERT_TRUE(server::setOption(*_storage, ops, "themeId", "2", "winter season").ok);
    ASSERT_TRUE(server::setOption(*_storage, ops, "enabledSets", "[1,2,3,5,8]", "").ok);
    ASSERT_TRUE(server::setRelease(*_storage, ops, 1, "1.3", "store review passed").ok);
    ASSERT_TRUE(server::setOption(*_storage, ops, "winterEvent", "true", "").ok);
    ASSERT_TRUE(server::setOption(*_storage, ops, "eventTimes", "{\"start\":1766534400}", "").ok);
    server::MessageFields welcome;
    welcome.title = "Welcome to Paw Pairs!";
    welcome.text = "Match the pets, collect coins and climb the leaderboard.";
    welcome.image = "logo_default.png";
    ASSERT_TRUE(server::addMessage(*_storage, ops, welcome, "launch").ok);
    server::MessageFields sale;
    sale.title = "Weekend coin sale";
    sale.text = "Every coin pack gives 50% more until Sunday.";
    sale.image = "coinmini";
    sale.button = 1;
    sale.url = "https://example.org/sale";
    ASSERT_TRUE(server::addMessage(*_storage, ops, sale, "weekend").ok);
    const char* names[] = {"Rex",  "Misty", "Biscuit", "Luna",  "Pepper", "Milo",
                           "Nala", "Ziggy", "Coco",    "Olive", "Bruno",  "Daisy"};
    int chosen = 0;
    // The numbers move in fixed steps so that no two players are equal: trophies run from 400 down
    // to 103 and coins from 800 up to 1185 in the first uploads.
    for (int i = 0; i < 12; ++i) {
        int uid = createUser();
        ASSERT_GT(uid, 0);
        ASSERT_EQ(
            upload(uid, 1, servertest::recordJson(400 - i * 27, 90 - i * 5, names[i], 800 + i * 35))
                .error,
            0);
        // Player 6, Nala, gets a second upload, a game-service id and a coin change, so the player
        // page opened later has more than one record to show.
        if (i == 6) {
            // As the game uploads after signing in to its game service: with the id.
            std::string record = servertest::recordJson(400 - i * 27, 91 - i * 5, names[i], 950);
            // Puts the member in front of the closing brace, so {"a":1} becomes
            // {"a":1,"_gs_id":"G:8815204"}. The record has to end with that brace and nothing
            // after it.
            record.insert(record.size() - 1, ",\"_gs_id\":\"G:8815204\"");
            ASSERT_EQ(bindAs(uid, "G:8815204").error, 0);
            ASSERT_EQ(upload(uid, 2, record).error, 0);
            ASSERT_TRUE(
                server::setPlayerCoins(*_storage, ops, uid, 1500, "refund for ticket 2291").ok);
            chosen = uid;
        }
    }
    // Game traffic while the pages are visited, one request in ten refused, for the live view.
    // Signed here once (the same call gives the same hash), sent from the thread's own client.
    ZUNApiService* api = ZUNApiService::getInstance();
    // The service is one shared instance, so path, parameters and post data are all set to leave
    // nothing from an earlier call in the address. Address and hash are copied out before the
    // thread starts, and the thread never touches the instance.
    api->setPath("application/time/get");
    api->setParams({});
    api->setPostData("");
    const std::string target = targetOf(api->buildUrl());
    const httplib::Headers signedCall = {{"X-Zun-Hash", api->getZunHash()}};
    std::atomic<bool> stop{false};
    std::thread traffic([&] {
        httplib::Client client("127.0.0.1", _http->port());
        for (int i = 0; !stop; ++i) {
            if (i % 10 == 9)
                client.Get("/v3/not-signed");
            else
                client.Get(target.c_str(), signedCall);
            // Pauses vary between 30 and 79 ms but are the same in every run: 30, 67, 54, 41 and
            // so on.
            std::this_thread::sleep_for(std::chrono::milliseconds(30 + (i * 37) % 50));
        }
    });
    // Ends the traffic on every way out of the test, including an ASSERT that returns early.
    // Destroying a thread that was not joined would end the whole program. It is declared after
    // stop and traffic, so it is destroyed before them.
    struct Join {
        std::atomic<bool>& stop;
        std::thread& thread;
        ~Join() {
            stop = true;
            thread.join();
        }
    } join{stop, traffic};
    signedInAt("/application");
    // The four rows are the four setOption calls above; the release set between them is not listed
    // as an option.
    ASSERT_TRUE(_browser.waitFor("document.querySelectorAll('#options-list tr').length === 4"));
    EXPECT_EQ(_browser.text("#options-list tr:nth-child(2) td:nth-child(2)"), "JSON");
    saveScreenshot("application");

    // One visit: the address to open, the ready mark to wait for, and the name of the saved
    // picture. Address and mark can differ, as the players page with a uid reports 'player'.
    struct Page {
        std::string path;
        std::string ready;
        const char* shot;
    } pages[] = {
        {"/messages", "messages", "messages"},
        {"/players?uid=" + std::to_string(chosen), "player", "players"},
        {"/leaderboard", "leaderboard", "leaderboard"},
        {"/live", "live", "live"},
        {"/audit", "audit", "audit"},
    };
    for (const Page& page : pages) {
        _browser.open(_base + page.path);
        ASSERT_TRUE(_browser.waitFor("document.body.dataset.ready === '" + page.ready + "'"))
            << page.path;
        // Checked after the ready mark, when the page has loaded its data and any failure notice
        // would be showing.
        EXPECT_EQ(_browser.run("return document.querySelectorAll('#toast .error').length;"), "0")
            << page.path << ": " << _browser.text("#toast");
        // Fills in the form but does not save it; the point is the preview, which draws this
        // card-set image on a canvas.
        if (page.ready == "messages") {
            _browser.type("#message-title", "New pets in the shop");
            _browser.type("#message-text", "Three new card sets are waiting for you.");
            choose("#message-image", "set3");
            choose("#message-button", "2");
            _browser.type("#message-url", "https://example.org/shop");
            _browser.type("#message-reason", "new sets released");
            ASSERT_TRUE(_browser.waitFor("document.querySelector('#message-preview canvas')"));
        }
        // A longer stretch of traffic only for the saved picture of the plot.
        if (page.ready == "live")
            std::this_thread::sleep_for(std::chrono::seconds(
                std::getenv("PAWPAIRS_CONSOLE_SCREENSHOTS") != nullptr ? 25 : 2));
        if (page.ready == "leaderboard") {
            _browser.type("#board-uid", std::to_string(chosen));
            // Unlike submit(), requestSubmit() runs the form's checks and fires its submit event,
            // so the page's own handler does the search.
            _browser.run("document.getElementById('board-form').requestSubmit();");
            ASSERT_TRUE(_browser.waitFor("document.body.dataset.ready === 'around'"));
            // The highlighted row has to be the player that was asked for: chosen was set at index
            // 6, which is Nala in the list of names.
            EXPECT_EQ(_browser.text("#board-around tr.highlight td:nth-child(2)"), "Nala");
        }
        // Taken after the steps for each page, so the pictures show the filled-in form and the
        // search result.
        saveScreenshot(page.shot);
    }
    _browser.run("document.getElementById('signout').click();");
    // Signing out has to lead back to the sign-in page, which is then also the last picture.
    ASSERT_TRUE(_browser.waitFor("location.pathname === '/signin'"));
    saveScreenshot("signin");
}

}  // namespace
}  // namespace consoletest

// The console's handler without a browser: sign-in and its slowing down, the session cookie, the
// CSRF token every change needs, the type checks of the forms and the player and ranking views.

#include <filesystem>
#include <fstream>
#include <sstream>

#include "RawConnection.h"
#include "ServerFixture.h"
#include "server/core/Json.h"
#include "server/core/OperatorActions.h"
#include "server/core/OperatorPassword.h"
#include "server/core/console/Console.h"
#include "server/core/console/ConsoleServer.h"
#include "server/core/console/SignInThrottle.h"

namespace servertest {
namespace {

const char* const kPassword = "a long operator secret";

// Calls the console's handler directly, with requests built in memory. The console shares its
// storage and metrics with the game API of the base fixture, so a test can make a change through
// the console and read the effect as the game would. signIn() keeps the cookie and CSRF token that
// send() and change() then use.
class ConsoleTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // Few iterations keep the tests quick; the stored form tells the check how many.
        ASSERT_EQ(_storage->writeOperatorPassword(server::hashPassword(kPassword, 1000)),
                  server::StorageStatus::Ok);
        std::filesystem::create_directories(_dir.path() + "/res/d3/images");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the console looks for it. Its place under the resource root makes it
        // /pictures/images/news.png.
        std::ofstream(_dir.path() + "/res/d3/images/news.png") << "png bytes";
        server::ConsoleOptions options;
        options.resourceRoot = _dir.path() + "/res";
        _console = std::make_unique<server::Console>(*_storage, _api->metrics(), _log, options);
        // _now is a plain integer here. The tests that run the console behind its HTTP server
        // leave it alone, since there other threads may read it.
        _console->setClock([this] { return _now; });
    }

    // Builds a request as the HTTP server would hand it over: path and query split at the first
    // question mark, the query cut at each & and =. Nothing is percent-decoded here, so values
    // arrive just as the test wrote them.
    server::ConsoleResponse send(const std::string& method, const std::string& path,
                                 const std::string& body = {},
                                 std::map<std::string, std::string> headers = {}) {
        server::ConsoleRequest request;
        request.method = method;
        size_t question = path.find('?');
        request.path = path.substr(0, question);
        std::stringstream query(question == std::string::npos ? "" : path.substr(question + 1));
        for (std::string pair; std::getline(query, pair, '&');) {
            size_t equals = pair.find('=');
            request.query[pair.substr(0, equals)] = pair.substr(equals + 1);
        }
        request.body = body;
        request.peer = "127.0.0.1";
        request.headers = std::move(headers);
        // emplace leaves an existing entry alone, so a test that passes its own host, even an
        // empty one, keeps it.
        request.headers.emplace("host", "127.0.0.1:9000");
        // The session cookie is sent behind an unrelated one, so the console has to pick its own
        // out of a list.
        if (!_cookie.empty())
            request.headers["cookie"] = "other=1; " + _cookie;
        return _console->handle(request);
    }

    // Name and password are put into the JSON unescaped, so they must not contain quotes or
    // backslashes. A failed attempt leaves an earlier cookie and token in place, which is why some
    // tests clear _cookie themselves.
    server::ConsoleResponse signIn(const std::string& password, const std::string& name = "Dana") {
        server::ConsoleResponse r = send(
            "POST", "/api/signin", "{\"name\":\"" + name + "\",\"password\":\"" + password + "\"}");
        std::string cookie = r.header("Set-Cookie");
        if (r.status == 200) {
            // Cuts the header at the first semicolon: a browser sends back the name and value, not
            // attributes such as HttpOnly.
            _cookie = cookie.substr(0, cookie.find(';'));
            rapidjson::Document doc;
            doc.Parse(r.body.c_str());
            _csrf = doc["csrf"].GetString();
        }
        return r;
    }

    // Sends the token of the last successful sign-in; before one it is empty.
    server::ConsoleResponse change(const std::string& path, const std::string& body) {
        return send("POST", path, body, {{"x-csrf-token", _csrf}});
    }

    rapidjson::Document parse(const server::ConsoleResponse& r) {
        rapidjson::Document doc;
        doc.Parse(r.body.c_str());
        return doc;
    }

    // Asks the game's API and not the console, so the answer shows what players would get.
    int maintenance() {
        return call("application/data/get", {"1", "0"}).data()["maintenance"].GetInt();
    }

    std::unique_ptr<server::Console> _console;
    int64_t _now = 1'800'000'000;
    std::string _cookie;
    std::string _csrf;
};

TEST_F(ConsoleTest, PagesAndCallsNeedASession) {
    // A page without a session redirects to the sign-in page, whereas an API call gets a plain 401
    // that a script can act on. The sign-in page and its stylesheet must work without a session,
    // or nobody could sign in.
    EXPECT_EQ(send("GET", "/application").status, 303);
    EXPECT_EQ(send("GET", "/application").header("Location"), "/signin");
    EXPECT_EQ(send("GET", "/api/application").status, 401);
    EXPECT_EQ(send("GET", "/pictures/images/news.png").status, 303);
    EXPECT_EQ(send("GET", "/signin").status, 200);
    EXPECT_EQ(send("GET", "/assets/console.css").status, 200);

    ASSERT_EQ(signIn(kPassword).status, 200);
    server::ConsoleResponse page = send("GET", "/application");
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.header("Content-Type").find("text/html"), std::string::npos);
    EXPECT_NE(page.header("Content-Security-Policy").find("script-src 'self'"), std::string::npos);
    EXPECT_EQ(send("GET", "/signin").status, 303);
    EXPECT_EQ(send("GET", "/pictures/images/news.png").body, "png bytes");
    // The path climbs out of the picture folder and is answered like a picture that does not
    // exist.
    EXPECT_EQ(send("GET", "/pictures/images/../../secret").status, 404);
    EXPECT_EQ(send("GET", "/nowhere").status, 404);
}

TEST_F(ConsoleTest, OnlyRequestsForThisMachinesNamesAreServed) {
    ASSERT_EQ(signIn(kPassword).status, 200);
    // The port and the case of the name do not matter, but the whole name must match:
    // 127.0.0.1.evil.example merely begins with an accepted one. A page from another site whose
    // name resolves to this machine still sends its own name as Host, which is how it is told
    // apart.
    struct Case {
        const char* host;
        int status;
    } cases[] = {
        {"127.0.0.1:9000", 200},
        {"localhost:9000", 200},
        {"LocalHost:9000", 200},
        {"localhost", 200},
        // Address literals the console does not listen on, and bracketed text.
        {"[::1]:9000", 421},
        {"10.1.2.3:9000", 421},
        {"127.0.0.2", 421},
        {"[evil.example]:9000", 421},
        {"[]", 421},
        {"evil.example:9000", 421},
        {"127.0.0.1.evil.example", 421},
        {"", 421},
        {"localhost.evil.example", 421},
    };
    // The session is valid throughout, so the status depends on the host alone.
    for (const Case& c : cases)
        EXPECT_EQ(send("GET", "/api/session", "", {{"host", c.host}}).status, c.status) << c.host;
    EXPECT_EQ(send("POST", "/api/signin", "{}", {{"host", "evil.example"}}).status, 421);
}

TEST(ConsoleHostNames, TheListenAddressesLocalhostAndTheConfiguredName) {
    auto has = [](const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    std::vector<std::string> names = server::consoleHostNames("127.0.0.1", "Console.Example.org");
    EXPECT_TRUE(has(names, "localhost"));
    EXPECT_TRUE(has(names, "127.0.0.1"));
    // The configured name is kept in lower case, so a Host header has to be lowered before it is
    // compared.
    EXPECT_TRUE(has(names, "console.example.org"));
    EXPECT_FALSE(has(names, "[::1]"));
    // An IPv6 address is listed in brackets, the form it has in a Host header. It is there when
    // the console listens on it, and missing above where it listens on 127.0.0.1.
    EXPECT_TRUE(has(server::consoleHostNames("::1", ""), "[::1]"));
    // A wildcard address listens on every interface: loopback's address is one of them.
    EXPECT_TRUE(has(server::consoleHostNames("0.0.0.0", ""), "127.0.0.1"));
    EXPECT_FALSE(has(server::consoleHostNames("0.0.0.0", ""), "0.0.0.0"));
}

TEST_F(ConsoleTest, SessionCookieIsHttpOnlyStrictAndEndsAtSignOut) {
    server::ConsoleResponse r = signIn(kPassword);
    ASSERT_EQ(r.status, 200) << r.body;
    std::string cookie = r.header("Set-Cookie");
    // rfind with position 0 tests for a prefix: it gives 0 when the text starts with it and npos
    // otherwise.
    EXPECT_EQ(cookie.rfind("pawpairs_console=", 0), 0u);
    EXPECT_NE(cookie.find("; HttpOnly"), std::string::npos);
    EXPECT_NE(cookie.find("; SameSite=Strict"), std::string::npos);
    EXPECT_EQ(parse(send("GET", "/api/session"))["operator"].GetString(), std::string("Dana"));

    EXPECT_EQ(send("POST", "/api/signout", "{}").status, 403);  // a change: needs the token
    EXPECT_EQ(change("/api/signout", "{}").status, 200);
    // send() still presents the old cookie, so the 401 shows that the session ended on the server
    // and was not merely forgotten by the browser.
    EXPECT_EQ(send("GET", "/api/session").status, 401);
}

TEST_F(ConsoleTest, SessionExpiresWhenIdle) {
    ASSERT_EQ(signIn(kPassword).status, 200);
    _now += server::kSessionIdleSeconds - 1;
    EXPECT_EQ(send("GET", "/api/session").status, 200);
    // This jump is longer than the idle limit even when counted from the request just made, so the
    // session is over whether or not that request renewed it.
    _now += server::kSessionIdleSeconds + 1;
    EXPECT_EQ(send("GET", "/api/session").status, 401);
}

TEST_F(ConsoleTest, ChangesWithoutTheRightCsrfTokenAreRefused) {
    ASSERT_EQ(signIn(kPassword).status, 200);
    const std::string on = "{\"on\":true,\"reason\":\"test\"}";
    // Built after the sign-in because the last case copies the real _csrf: a foreign origin is
    // refused even with the right token.
    struct Case {
        const char* what;
        std::map<std::string, std::string> headers;
    } refused[] = {
        {"no token", {}},
        {"wrong token", {{"x-csrf-token", std::string(40, 'a')}}},
        {"empty token", {{"x-csrf-token", ""}}},
        {"foreign origin", {{"x-csrf-token", _csrf}, {"origin", "http://evil.example"}}},
    };
    for (const Case& c : refused) {
        server::ConsoleResponse r = send("POST", "/api/application/maintenance", on, c.headers);
        EXPECT_EQ(r.status, 403) << c.what;
        EXPECT_EQ(maintenance(), 0) << c.what;
    }
    std::vector<server::AuditEntry> entries;
    ASSERT_EQ(_storage->readAudit(10, entries), server::StorageStatus::Ok);
    // Refused changes leave no audit entry either, so the log holds changes that took place.
    EXPECT_TRUE(entries.empty());

    // The same body with the right token goes through, so the refusals above were due to the
    // headers.
    server::ConsoleResponse r = change("/api/application/maintenance", on);
    EXPECT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(maintenance(), 1);
    ASSERT_EQ(_storage->readAudit(10, entries), server::StorageStatus::Ok);
    // The operator's name in the audit comes from the session; the request carries just the
    // reason.
    EXPECT_EQ(entries[0].operatorName, "Dana");
    EXPECT_EQ(entries[0].reason, "test");
}

TEST_F(ConsoleTest, FiveWrongPasswordsSlowSignInDown) {
    // Runs one short of the free attempts, all answered with a plain 401. The next failure uses up
    // the last free one and is itself answered with 429 and the time to wait.
    for (int i = 1; i < server::kFreeSignInAttempts; ++i)
        EXPECT_EQ(signIn("wrong").status, 401) << i;
    server::ConsoleResponse fifth = signIn("wrong");
    EXPECT_EQ(fifth.status, 429);
    EXPECT_EQ(fifth.header("Retry-After"), std::to_string(server::kSignInWaitSeconds));
    // While slowed down even the right password is not checked.
    EXPECT_EQ(signIn(kPassword).status, 429);
    // Once the wait is over one password is checked again. It is wrong, so a new full wait starts
    // from this moment.
    _now += server::kSignInWaitSeconds;
    EXPECT_EQ(signIn("wrong").status, 429);  // one guess a step
    _now += server::kSignInWaitSeconds - 1;
    // One second too early. This refused try must not restart the wait, or the sign-in a second
    // later would fail as well.
    EXPECT_EQ(signIn(kPassword).status, 429);
    _now += 1;
    EXPECT_EQ(signIn(kPassword).status, 200);
    _cookie.clear();
    EXPECT_EQ(signIn("wrong").status, 401);  // a success clears the count
}

TEST_F(ConsoleTest, AGuesserNeverLocksTheOperatorOutForLong) {
    // Someone at the operator's own address guesses for an hour, under the operator's name and
    // under other names, every five seconds.
    const std::vector<std::string> names = {"Dana", "root", "admin"};
    const int64_t start = _now;
    // Guesses come far faster than the wait runs out, so most of them are refused unchecked. If
    // refused tries extended the wait, the operator would never get in.
    for (; _now < start + 3600; _now += 5) {
        for (const std::string& name : names)
            EXPECT_NE(signIn("guess", name).status, 200);
        // The operator comes back every ten minutes and is in within one wait.
        if ((_now - start) % 600 == 0) {
            const int64_t tried = _now;
            while (signIn(kPassword, "Dana").status != 200) {
                ++_now;
                // Bounds the operator's delay by one wait and also ends the loop, which would
                // otherwise spin forever if the sign-in stayed closed.
                ASSERT_LE(_now - tried, server::kSignInWaitSeconds);
            }
            _cookie.clear();
        }
    }
}

// Tests the counting without a console, with the time passed in as an argument.
TEST(SignInThrottle, CountsPerNameAndAddress) {
    server::SignInThrottle throttle;
    int64_t now = 1000;
    for (int i = 0; i < server::kFreeSignInAttempts - 1; ++i)
        throttle.recordFailure("Dana", "a", now);
    EXPECT_EQ(throttle.waitSeconds("Dana", "a", now), 0);
    throttle.recordFailure("Dana", "a", now);
    EXPECT_EQ(throttle.waitSeconds("Dana", "a", now), server::kSignInWaitSeconds);
    // Another address under the same name, or another name from the same address, has a count of
    // its own and does not wait.
    EXPECT_EQ(throttle.waitSeconds("Dana", "b", now), 0);
    EXPECT_EQ(throttle.waitSeconds("Eve", "a", now), 0);
    EXPECT_EQ(throttle.waitSeconds("Dana", "a", now + server::kSignInWaitSeconds), 0);
    // However many failures, the wait after the last one stays one step.
    for (int i = 0; i < 50; ++i)
        throttle.recordFailure("Dana", "a", now += server::kSignInWaitSeconds);
    EXPECT_EQ(throttle.waitSeconds("Dana", "a", now), server::kSignInWaitSeconds);
    throttle.recordSuccess("Dana", "a");
    throttle.recordFailure("Dana", "a", now);
    // One failure after a success costs nothing, so the count of more than fifty was cleared and
    // not just lowered.
    EXPECT_EQ(throttle.waitSeconds("Dana", "a", now), 0);
}

TEST_F(ConsoleTest, SignInNeedsANameAndASetPassword) {
    EXPECT_EQ(signIn(kPassword, "").status, 400);
    EXPECT_EQ(signIn(kPassword, std::string(41, 'x')).status, 400);
    EXPECT_EQ(send("POST", "/api/signin", "not json").status, 400);
    // Declared before the database inside it, so the folder outlives the open storage.
    TempDir other;
    server::SqliteStorage empty(other.path() + "/e.sqlite3");
    std::string error;
    ASSERT_TRUE(empty.open(error));
    server::Console fresh(empty, _api->metrics(), _log, {});
    // Built by hand because send() talks to the fixture's console, whose storage has a password.
    // The host has to be set here, or the request would be refused before the sign-in is looked
    // at.
    server::ConsoleRequest request;
    request.method = "POST";
    request.path = "/api/signin";
    request.body = "{\"name\":\"Dana\",\"password\":\"anything\"}";
    request.headers["host"] = "localhost:9000";
    server::ConsoleResponse r = fresh.handle(request);
    // With no password stored, no input can be right, so the answer is a conflict that names the
    // set-password step instead of a 401.
    EXPECT_EQ(r.status, 409);
    EXPECT_NE(r.body.find("set-password"), std::string::npos);
}

TEST_F(ConsoleTest, OptionValuesAreCheckedAgainstTheirType) {
    ASSERT_EQ(signIn(kPassword).status, 200);
    // The form sends each value as text, and the type decides how it is read and what JSON is
    // stored: 7 becomes a number as "number" but the string "7" as "text". Spaces around numbers
    // are dropped, an empty list is allowed, and an unknown type is refused.
    struct Case {
        const char* type;
        const char* value;
        const char* stored;  // null: refused
    } cases[] = {
        {"number", "7", "7"},
        {"number", " 12 ", "12"},
        {"number", "abc", nullptr},
        {"number", "2.5", nullptr},
        {"numbers", "1, 4,7", "[1,4,7]"},
        {"numbers", "", "[]"},
        {"numbers", "1,x", nullptr},
        {"text", "7", "\"7\""},
        {"texts", "a, b", "[\"a\",\"b\"]"},
        {"switch", "true", "true"},
        {"switch", "maybe", nullptr},
        {"json", "{\\\"a\\\": [1, 2.5]}", "{\"a\":[1,2.5]}"},
        {"json", "{broken", nullptr},
        {"other", "1", nullptr},
    };
    for (const Case& c : cases) {
        // The value is pasted into the JSON body as it stands, so the "json" cases in the table
        // escape their quotes twice, once for C++ and once for this body.
        std::string body = std::string("{\"name\":\"opt\",\"type\":\"") + c.type +
                           "\",\"value\":\"" + c.value + "\"}";
        server::ConsoleResponse r = change("/api/application/option", body);
        Reply game = call("application/data/get", {"1", "0"});
        if (c.stored == nullptr) {
            EXPECT_EQ(r.status, 400) << c.type << " " << c.value;
            continue;
        }
        ASSERT_EQ(r.status, 200) << c.type << " " << c.value << ": " << r.body;
        // Compares the option as the game receives it. The cases reuse the name "opt", so each
        // accepted value replaces the one before.
        EXPECT_EQ(server::writeJson(game.data()["options"]["opt"]), c.stored) << c.type;
    }
    EXPECT_EQ(change("/api/application/option",
                     "{\"name\":\"bad name\",\"type\":\"number\",\"value\":\"1\"}")
                  .status,
              400);
}

TEST_F(ConsoleTest, MessagesTakeOnlyPackagedPicturesAndWebLinks) {
    ASSERT_EQ(signIn(kPassword).status, 200);
    EXPECT_EQ(
        change("/api/messages/add", "{\"title\":\"T\",\"text\":\"M\",\"image\":\"../etc/passwd\"}")
            .status,
        400);
    EXPECT_EQ(change("/api/messages/add",
                     "{\"title\":\"T\",\"text\":\"M\",\"url\":\"javascript:alert(1)\"}")
                  .status,
              400);
    server::ConsoleResponse r =
        change("/api/messages/add",
               "{\"title\":\"Sale\",\"text\":\"Coins\",\"image\":\"news.png\",\"button\":2,"
               "\"url\":\"https://example.org\",\"reason\":\"weekend\"}");
    ASSERT_EQ(r.status, 200) << r.body;
    // The accepted message has id 1 although two were refused before it. An edit replaces the
    // whole message: this one names no picture, so the "i" field is gone afterwards.
    r = change("/api/messages/edit", "{\"id\":1,\"title\":\"Big sale\",\"text\":\"Coins\"}");
    ASSERT_EQ(r.status, 200) << r.body;
    Reply game = call("application/data/get", {"1", "0"});
    const auto& message = game.data()["messages"][0];
    EXPECT_STREQ(message["t"].GetString(), "Big sale");
    EXPECT_FALSE(message.HasMember("i"));
    rapidjson::Document pictures = parse(send("GET", "/api/pictures"));
    // Lists what lies in the picture folder, which here is the one file made in SetUp.
    ASSERT_EQ(pictures["pictures"].Size(), 1u);
    EXPECT_STREQ(pictures["pictures"][0]["name"].GetString(), "news.png");
}

TEST_F(ConsoleTest, PlayerIsFoundByUidOrGameServiceIdWithItsHistory) {
    int uid = createUser();
    ASSERT_GT(uid, 0);
    ASSERT_EQ(upload(uid, 1, recordJson(10, 3, "Rex", 50)).error, 0);
    ASSERT_EQ(bindAs(uid, "G:abc").error, 0);
    ASSERT_EQ(signIn(kPassword).status, 200);
    // Each change of the record adds a version: 1 when the player is created, 2 with the upload of
    // 50 coins, 3 with this change to 90.
    ASSERT_EQ(change("/api/players/coins",
                     "{\"uid\":" + std::to_string(uid) + ",\"coins\":90,\"reason\":\"refund\"}")
                  .status,
              200);
    // Refused for want of a reason, and it must leave no version behind: the history below still
    // has three.
    EXPECT_EQ(
        change("/api/players/coins", "{\"uid\":" + std::to_string(uid) + ",\"coins\":1}").status,
        400);  // no reason

    for (const std::string& query : {"uid=" + std::to_string(uid), std::string("gs=G:abc")}) {
        server::ConsoleResponse r = send("GET", "/api/players/find?" + query);
        ASSERT_EQ(r.status, 200) << query << ": " << r.body;
        rapidjson::Document player = parse(r);
        EXPECT_EQ(player["uid"].GetInt(), uid);
        EXPECT_EQ(player["coins"].GetInt(), 90);
        EXPECT_EQ(player["trophies"].GetInt(), 10);
        const auto& history = player["history"];
        ASSERT_EQ(history.Size(), 3u);  // created, uploaded, coins changed
        // The history runs from newest to oldest, so index 0 is the console's change and index 1
        // the upload.
        EXPECT_EQ(history[0]["version"].GetInt(), 3);
        EXPECT_EQ(history[0]["coins"].GetInt(), 90);
        EXPECT_EQ(history[1]["coins"].GetInt(), 50);
    }
    EXPECT_EQ(send("GET", "/api/players/find?gs=nobody").status, 404);
    EXPECT_EQ(send("GET", "/api/players/find?uid=x").status, 400);
    rapidjson::Document old =
        parse(send("GET", "/api/players/version?uid=" + std::to_string(uid) + "&version=2"));
    // Version 2 can still be read in full and shows the 50 coins from before the console's change.
    EXPECT_EQ(old["record"]["_user_progress_values"][21].GetInt(), 50);
}

TEST_F(ConsoleTest, LeaderboardShowsTheTopAndThePlayersNeighbours) {
    std::vector<int> uids;
    for (int i = 1; i <= 12; ++i) {
        int uid = createUser();
        ASSERT_GT(uid, 0);
        // Trophies rise with the number, from 10 for p1 to 120 for p12, so the ranking is the
        // reverse of the order of creation.
        ASSERT_EQ(upload(uid, 1, recordJson(i * 10, 1, "p" + std::to_string(i))).error, 0);
        uids.push_back(uid);
    }
    ASSERT_EQ(signIn(kPassword).status, 200);
    // p3 (30 trophies) ranks 10th of 12.
    server::ConsoleResponse r = send("GET", "/api/leaderboard?uid=" + std::to_string(uids[2]));
    ASSERT_EQ(r.status, 200) << r.body;
    rapidjson::Document board = parse(r);
    ASSERT_EQ(board["top"].Size(), 10u);
    EXPECT_STREQ(board["top"][0]["name"].GetString(), "p12");
    EXPECT_EQ(board["top"][0]["rank"].GetInt(), 1);
    const auto& around = board["around"];
    // Holds ranks 5 to 12. The player is at index 5, after five better ones, and just ranks 11 and
    // 12 are left below.
    ASSERT_EQ(around.Size(), 8u);  // five above, the player, two below
    EXPECT_STREQ(around[5]["name"].GetString(), "p3");
    EXPECT_EQ(around[5]["rank"].GetInt(), 10);
    EXPECT_EQ(around[0]["rank"].GetInt(), 5);
    EXPECT_EQ(around[7]["rank"].GetInt(), 12);
}

TEST_F(ConsoleTest, LiveViewCountsTheGamesRequests) {
    ASSERT_EQ(signIn(kPassword).status, 200);
    call("application/time/get", {});
    call("application/time/get", {});
    // An unknown path makes the one error among the three requests. The console's own calls go
    // straight to its handler and are not counted.
    _client->Get("/nowhere");
    // The game's requests carry the real time, while _now is a fixed value far from it, so the
    // console's clock has to be moved for its live view to cover them.
    _now = std::time(nullptr) + 1;  // the requests above fall into the last full seconds
    rapidjson::Document live = parse(send("GET", "/api/live"));
    EXPECT_EQ(live["requests"].GetInt(), 3);
    EXPECT_EQ(live["errors"].GetInt(), 1);
    EXPECT_GT(live["p99Ms"].GetDouble(), 0);
    // One entry for each second of the last minute, quiet ones included.
    EXPECT_EQ(live["seconds"].Size(), 60u);
}

// The console over its HTTP server: what slow or oversized requests cannot do.
class ConsoleHttpTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        _consoleServer = std::make_unique<server::ConsoleServer>(*_console, _log);
        // Port 0 lets the system pick a free port, so parallel runs do not collide; signInPage()
        // and the tests ask port() for it.
        ASSERT_GT(_consoleServer->bind("127.0.0.1", 0), 0);
        ASSERT_TRUE(_consoleServer->start());
    }
    void TearDown() override {
        // The server stops before the base class tears down, so no request can reach a console
        // whose storage is being taken away.
        _consoleServer->stop();
        ConsoleTest::TearDown();
    }

    // Opens a new connection for each call, as an operator's browser would, so it depends on the
    // server still accepting and answering new ones.
    std::string signInPage() {
        RawConnection c(_consoleServer->port(), 3000);
        c.sendAll("GET /signin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        return c.readResponse();
    }

    // Declared in the derived class, so it is destroyed before the _console it refers to.
    std::unique_ptr<server::ConsoleServer> _consoleServer;
};

TEST_F(ConsoleHttpTest, SlowConnectionsNeverBlockTheOperator) {
    // Twenty senders half way through a request, adding a line now and then: more than the
    // console has threads.
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 20; ++i) {
        slow.push_back(std::make_unique<RawConnection>(_consoleServer->port()));
        // The blank line that ends the headers is left out, so the server keeps waiting for the
        // rest of each request. The vector holds the connections open for the whole test.
        ASSERT_TRUE(slow.back()->sendAll("GET /signin HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    }
    // Each round adds a header line to the twenty connections, so they do not look idle, and then
    // the page must still load on a fresh one.
    for (int round = 0; round < 3; ++round) {
        for (auto& c : slow)
            c->sendAll("X-Slow: " + std::to_string(round) + "\r\n");
        std::string page = signInPage();
        EXPECT_EQ(statusOf(page), 200) << round;
        EXPECT_NE(headerOf(page, "Content-Security-Policy").find("default-src 'none'"),
                  std::string::npos);
    }
}

TEST_F(ConsoleHttpTest, AClaimedHugeBodyIsRefusedBeforeItIsRead) {
    RawConnection c(_consoleServer->port(), 3000);
    // Claims a body of 10 GiB (10 x 2^30 bytes) but sends a few bytes of it, so an answer can come
    // only from the length in the header.
    ASSERT_TRUE(c.sendAll(
        "POST /api/signin HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
        "Content-Length: 10737418240\r\n\r\n{\"name\":"));
    const auto start = std::chrono::steady_clock::now();
    std::string response = c.readResponse();
    EXPECT_EQ(statusOf(response), 413) << response;
    // The unread body would be taken for the next request, so the connection cannot be used again
    // and is closed.
    EXPECT_TRUE(c.closedByPeer());
    // Answered at once, not after a read deadline.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(statusOf(signInPage()), 200);
}

TEST_F(ConsoleHttpTest, QueryParametersAndEscapesReachTheConsoleDecoded) {
    const int uid = createUser();
    ASSERT_GT(uid, 0);
    ASSERT_EQ(signIn(kPassword).status, 200);
    std::string encoded;
    // Writes each digit as its escape: the character 7 is 0x37, so a uid of 12 is sent as %31%32.
    for (char digit : std::to_string(uid))
        encoded += "%3" + std::string(1, digit);
    RawConnection c(_consoleServer->port(), 3000);
    // The + at the end of the uid decodes to a space, which the console has to trim. The cookie
    // from signIn() is valid here because the server wraps the same console object.
    c.sendAll("GET /api/players/find?x=1&uid=" + encoded +
              "+ HTTP/1.1\r\nHost: localhost\r\nCookie: " + _cookie + "\r\n\r\n");
    std::string response = c.readResponse();
    EXPECT_EQ(statusOf(response), 200) << response;
    EXPECT_NE(bodyOf(response).find(std::to_string(uid)), std::string::npos) << response;
    RawConnection bad(_consoleServer->port(), 3000);
    // zz is not a hexadecimal number. The request has no cookie, so a 400 instead of a 401 shows
    // that the broken escape is refused before the session is checked.
    bad.sendAll("GET /api/session?q=%zz HTTP/1.1\r\nHost: localhost\r\n\r\n");
    EXPECT_EQ(statusOf(bad.readResponse()), 400);
}

}  // namespace
}  // namespace servertest

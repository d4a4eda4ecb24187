// The console's own HTTPS: sign-in and pages through a real TLS client that trusts only the
// certificate made for the test, what plain HTTP, old TLS and stalled handshakes get, and the
// settings the server refuses to start with.

#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "RawConnection.h"
#include "ServerFixture.h"
#include "ServerProcess.h"
#include "TlsTestFiles.h"
#include "server/core/OperatorPassword.h"
#include "server/core/ServerSettings.h"
#include "server/core/TlsServerContext.h"
#include "server/core/console/Console.h"
#include "server/core/console/ConsoleServer.h"

namespace servertest {
namespace {

// The fixture stores this as a hash and the sign-in test posts it as it stands, so both need the
// one value. It is pasted into a JSON body unescaped and so must hold no quote or backslash.
const char* const kPassword = "a long operator secret";

// Runs a console server inside the test process, on top of the storage, metrics and log that
// ServerTest provides. SetUp stores the operator password, makes and loads a certificate and
// starts the server on a free port; the tests then connect to that port, the TLS clients taking
// the same certificate file as their trust.
class ConsoleTlsTest : public ServerTest {
protected:
    void SetUp() override {
        // The base goes first: the storage, API and log used below must exist before the console
        // is built on them.
        ServerTest::SetUp();
        ASSERT_EQ(_storage->writeOperatorPassword(server::hashPassword(kPassword, 1000)),
                  server::StorageStatus::Ok);
        ASSERT_TRUE(writeSelfSignedCertificate(certificate(), key()));
        std::string error;
        auto tls = server::loadTlsServerContext(certificate(), key(), error);
        ASSERT_TRUE(tls) << error;
        server::ConsoleOptions options;
        options.secureCookie = true;
        _console = std::make_unique<server::Console>(*_storage, _api->metrics(), _log, options);
        // A short deadline, so that the stalled handshakes' end is seen quickly.
        server::HttpLimits limits = server::consoleHttpLimits();
        // The other limits stay the console's own. Two tests lean on this value: the huge-body
        // answer must come within 1400 ms, and the stalled handshakes must be closed within 4 s. A
        // change here has to keep both in step.
        limits.requestDeadline = std::chrono::milliseconds(1500);
        _consoleServer = std::make_unique<server::ConsoleServer>(*_console, _log, limits);
        ASSERT_TRUE(_consoleServer->serveTls(tls));
        // Port 0 lets the system pick a free port, so that test runs side by side do not collide.
        // The tests ask for the chosen one through port().
        ASSERT_GT(_consoleServer->bind("127.0.0.1", 0), 0);
        ASSERT_TRUE(_consoleServer->start());
    }
    void TearDown() override {
        // Stopped before the base tears down, because the console behind this server was built on
        // the base's storage, metrics and log.
        _consoleServer->stop();
        ServerTest::TearDown();
    }

    std::string certificate() const { return _dir.path() + "/console.crt"; }
    std::string key() const { return _dir.path() + "/console.key"; }

    // One request over a new TLS connection; its whole answer, empty when none came.
    std::string overTls(const std::string& request) {
        // The certificate path given here is what the client trusts. The check below is an EXPECT
        // because a fatal assertion cannot be used in a function that returns a value.
        TlsConnection c(_consoleServer->port(), certificate());
        EXPECT_TRUE(c.secure());
        c.sendAll(request);
        return c.readResponse();
    }

    std::unique_ptr<server::Console> _console;
    // Declared after _console and so destroyed before it, as the server was built on that console.
    std::unique_ptr<server::ConsoleServer> _consoleServer;
};

TEST_F(ConsoleTlsTest, SignInAndConsolePagesWorkOverHttps) {
    std::string page = overTls("GET /signin HTTP/1.1\r\nHost: localhost\r\n\r\n");
    EXPECT_EQ(statusOf(page), 200) << page;
    EXPECT_NE(bodyOf(page).find("<form"), std::string::npos);

    const std::string body = std::string("{\"name\":\"Dana\",\"password\":\"") + kPassword + "\"}";
    // Content-Length is counted from the body, so it stays right if the password changes. Origin
    // names the same host as Host, under https.
    std::string signIn = overTls(
        "POST /api/signin HTTP/1.1\r\nHost: localhost\r\nOrigin: https://localhost\r\n"
        "Content-Type: application/json\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body);
    ASSERT_EQ(statusOf(signIn), 200) << signIn;
    std::string cookie = headerOf(signIn, "Set-Cookie");
    EXPECT_NE(cookie.find("; Secure"), std::string::npos) << cookie;
    // Keeps the name and value and drops the attributes, which a client does not send back:
    // "id=abc; Path=/; Secure" would become "id=abc".
    cookie = cookie.substr(0, cookie.find(';'));

    // Several requests on one kept-alive TLS connection, as a browser sends them.
    TlsConnection c(_consoleServer->port(), certificate());
    ASSERT_TRUE(c.secure());
    for (const char* path : {"/api/session", "/application", "/api/leaderboard"}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(c.sendAll(std::string("GET ") + path +
                              " HTTP/1.1\r\nHost: localhost\r\nCookie: " + cookie + "\r\n\r\n"));
        std::string answer = c.readResponse();
        EXPECT_EQ(statusOf(answer), 200) << answer;
    }
}

// A plain request to the TLS port may get no bytes or some non-HTTP bytes; both pass, as long as
// neither a status line nor the sign-in form comes back.
TEST_F(ConsoleTlsTest, PlainHttpAndOldTlsGetNoPage) {
    RawConnection plain(_consoleServer->port(), 3000);
    ASSERT_TRUE(plain.sendAll("GET /signin HTTP/1.1\r\nHost: localhost\r\n\r\n"));
    std::string answer = plain.readResponse();
    EXPECT_EQ(answer.find("HTTP/1.1"), std::string::npos) << answer;
    EXPECT_EQ(answer.find("<form"), std::string::npos) << answer;

    for (int version : {TLS1_VERSION, TLS1_1_VERSION}) {
        SCOPED_TRACE(version);
        TlsConnection old(_consoleServer->port(), certificate(), version);
        EXPECT_FALSE(old.secure());
    }
    // The counter-check: the same client with the same certificate succeeds at TLS 1.2, so the two
    // refusals above come from the protocol version and not from a wrong port or an untrusted
    // certificate.
    TlsConnection current(_consoleServer->port(), certificate(), TLS1_2_VERSION);
    EXPECT_TRUE(current.secure());
}

TEST_F(ConsoleTlsTest, StalledHandshakesHoldNoWorkerAndAreClosedAtTheDeadline) {
    // More stalled peers than the console has threads: some send nothing, some the first bytes
    // of a client hello and then nothing more.
    std::vector<std::unique_ptr<RawConnection>> stalled;
    for (int i = 0; i < 20; ++i) {
        stalled.push_back(std::make_unique<RawConnection>(_consoleServer->port(), 4000));
        ASSERT_TRUE(stalled.back()->connected());
        // Odd indexes send the partial hello and even ones stay silent, ten of each.
        if (i % 2 == 1) {
            // The length is given because the literal contains a zero byte; without it the string
            // would end there, after four bytes instead of six.
            ASSERT_TRUE(stalled.back()->sendAll(std::string("\x16\x03\x01\x02\x00\x01", 6)));
        }
    }
    // Asked while the twenty connections are still open. If each of them held a worker, this
    // request would find none free to answer it.
    EXPECT_EQ(statusOf(overTls("GET /signin HTTP/1.1\r\nHost: localhost\r\n\r\n")), 200);
    const auto start = std::chrono::steady_clock::now();
    // The time is measured over the whole loop. Deadlines that run side by side end together after
    // about 1.5 s, while twenty waited out one after another would take 30 s.
    for (auto& c : stalled)
        EXPECT_TRUE(c->closedByPeer());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

TEST_F(ConsoleTlsTest, AClaimedHugeBodyIsRefusedBeforeItIsRead) {
    TlsConnection c(_consoleServer->port(), certificate());
    ASSERT_TRUE(c.secure());
    // Claims 10 GiB, more than 32 bits can count, and sends just eight bytes of it. A server that
    // waited for the rest would run into its deadline.
    ASSERT_TRUE(c.sendAll(
        "POST /api/signin HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n"
        "Content-Length: 10737418240\r\n\r\n{\"name\":"));
    const auto start = std::chrono::steady_clock::now();
    std::string answer = c.readResponse();
    EXPECT_EQ(statusOf(answer), 413) << answer;
    // Answered from the header alone, before the fixture's 1.5 s deadline (a request cut off by
    // its deadline gets no answer at all).
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1400));
    EXPECT_EQ(statusOf(overTls("GET /signin HTTP/1.1\r\nHost: localhost\r\n\r\n")), 200);
}

// The real server executable started with console settings.
class ConsoleTlsStart : public ::testing::Test {
protected:
    // Two unrelated pairs, so that one certificate can be combined with the other's key. The
    // directory is checked first because an empty path would put the files in the root directory.
    void SetUp() override {
        ASSERT_FALSE(_dir.path().empty());
        ASSERT_TRUE(writeSelfSignedCertificate(path("console.crt"), path("console.key")));
        ASSERT_TRUE(writeSelfSignedCertificate(path("other.crt"), path("other.key")));
    }

    std::string path(const std::string& name) const { return _dir.path() + "/" + name; }

    // Starts the server with the settings; waits up to 20 s for it to end or to print the
    // console's address. Its exit code, or -1 while it runs (then *consolePort is set).
    int start(const std::string& settingsJson, int* consolePort = nullptr) {
        // The temporary stream is closed at the end of this statement, so the settings are fully
        // on disk before the server starts.
        std::ofstream(path("server.json")) << settingsJson;
        std::vector<std::string> args = {
            "--config",       std::string(PAWPAIRS_SOURCE_DIR) + "config/dev.json",
            "--server",       path("server.json"),
            "--data-dir",     path("data"),
            "--port",         "0",
            "--console-port", "0"};
        // -2 means the process could not be started and -3, below, that a signal ended it. Both
        // differ from 1, the exit code the refusal test expects.
        if (!spawnServer(args, 2, path("server.log"), _pid))
            return -2;
        // The server picks its own console port, so the log is the one place to learn it. The
        // https prefix matters too: a console announced under plain HTTP would not match and
        // *consolePort would stay unset.
        const std::string marker = "console on https://127.0.0.1:";
        for (int i = 0; i < 2000; ++i) {
            int status = 0;
            // WNOHANG returns at once while the server runs. After it has been reaped its id may
            // be reused by another process, so _pid is cleared to keep TearDown from killing a
            // stranger.
            if (waitpid(_pid, &status, WNOHANG) == _pid) {
                _pid = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
            }
            std::string log = readWholeFile(path("server.log"));
            size_t at = log.find(marker);
            // Without consolePort the address is ignored and the loop waits for an exit. A server
            // that should have refused but stays up therefore costs the full 2000 x 10 ms and
            // yields -1.
            if (at != std::string::npos && consolePort != nullptr) {
                *consolePort = std::atoi(log.c_str() + at + marker.size());
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
    void TearDown() override {
        if (_pid > 0) {
            kill(_pid, SIGKILL);
            // Waiting after the kill reaps the process, so it is gone before _dir is destroyed.
            waitpid(_pid, nullptr, 0);
        }
    }

    TempDir _dir;
    pid_t _pid = 0;
};

TEST_F(ConsoleTlsStart, WithACertificateTheConsoleServesHttpsOnly) {
    int consolePort = 0;
    ASSERT_EQ(start("{\"consoleCertificateChainFile\": \"" + path("console.crt") +
                        "\", \"consolePrivateKeyFile\": \"" + path("console.key") + "\"}",
                    &consolePort),
              -1)
        << readWholeFile(path("server.log"));
    ASSERT_GT(consolePort, 0);
    TlsConnection c(consolePort, path("console.crt"));
    ASSERT_TRUE(c.secure());
    c.sendAll("GET /signin HTTP/1.1\r\nHost: localhost\r\n\r\n");
    EXPECT_EQ(statusOf(c.readResponse()), 200);
}

TEST_F(ConsoleTlsStart, SettingsThatCannotServeSafelyStopTheStart) {
    std::ofstream(path("empty.crt")) << "";
    struct Case {
        const char* what;
        std::string certificate;
        std::string key;
        const char* address;
        const char* logSays;
    };
    const Case cases[] = {
        {"no certificate file", path("missing.crt"), path("console.key"), "127.0.0.1",
         "cannot read the certificate chain file"},
        {"no key file", path("console.crt"), path("missing.key"), "127.0.0.1",
         "cannot read the private key file"},
        {"another certificate's key", path("console.crt"), path("other.key"), "127.0.0.1",
         "does not belong to the certificate"},
        {"a key where the certificate belongs", path("console.key"), path("console.key"),
         "127.0.0.1", "holds no usable certificate"},
        {"an empty certificate file", path("empty.crt"), path("console.key"), "127.0.0.1",
         "holds no usable certificate"},
        {"a certificate where the key belongs", path("console.crt"), path("console.crt"),
         "127.0.0.1", "holds no usable unencrypted key"},
        {"every address, no TLS, no proxy", "", "", "0.0.0.0", "reachable from other machines"},
        {"a certificate without its key", path("console.crt"), "", "127.0.0.1",
         "consolePrivateKeyFile"},
    };
    const std::string keyText = readWholeFile(path("console.key"));
    // Skips the PEM header line and takes 40 characters of the encoded key, fewer than one PEM
    // line holds. Finding them in the log would show key material even where the header was
    // dropped.
    const std::string keyBody = keyText.substr(keyText.find('\n') + 1, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the previous case's log, whose text could otherwise satisfy this case's search.
        std::remove(path("server.log").c_str());
        std::string settings = std::string("{\"consoleAddress\": \"") + c.address + "\"";
        if (!c.certificate.empty())
            settings += ", \"consoleCertificateChainFile\": \"" + c.certificate + "\"";
        if (!c.key.empty())
            settings += ", \"consolePrivateKeyFile\": \"" + c.key + "\"";
        settings += "}";
        // Exactly 1 means the server ended by itself with an error; -1 would mean it was still
        // running.
        EXPECT_EQ(start(settings), 1);
        const std::string log = readWholeFile(path("server.log"));
        EXPECT_NE(log.find(c.logSays), std::string::npos) << log;
        EXPECT_EQ(log.find("PRIVATE KEY"), std::string::npos) << log;
        EXPECT_EQ(log.find(keyBody), std::string::npos) << log;
    }
}

TEST(ConsoleTlsSettings, PackagedSettingsFileParsesWithItsComments) {
    server::ServerSettings s;
    std::string error;
    ASSERT_TRUE(server::readServerSettingsFile(
        std::string(PAWPAIRS_SOURCE_DIR) + "server/package/server.json", s, error))
        << error;
    EXPECT_EQ(s.consoleAddress, "127.0.0.1");
    EXPECT_TRUE(s.consoleCertificateChainFile.empty());
    EXPECT_FALSE(s.consoleBehindTlsProxy);
}

}  // namespace
}  // namespace servertest

/*
 * Sends requests through ZUNInterface to a small server on the loopback address and compares what
 * the server saw with what the delegate was told. The platform side's worker threads do the
 * transfers, and their answers wait until the test thread runs a frame, so a test that stops
 * pumping holds back delivery. The server's handlers run on threads of their own, which is why its
 * record is locked and its release flag atomic. Options such as timeouts must be set before
 * make().
 */
#include <httplib.h>
#include <netinet/in.h>
#include <rapidjson/document.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

#include "framework/ZUNInterface.h"
#include "platform/desktop/HttpCodes.h"
#include "tests/platform/PlatformTestSupport.h"

using platformtest::Callback;
using platformtest::DesktopFixture;
using platformtest::pumpFor;
using platformtest::pumpUntil;
using platformtest::RecordingDelegate;

namespace {

// Copies of the parts the tests compare, since the request object belongs to the server. The field
// order must match the braces in LocalServer's keep. A header that was not sent is stored as an
// empty string.
struct SeenRequest {
    std::string method;
    std::string path;
    std::string hashHeader;
    std::string contentType;
    std::string body;
};

// A cpp-httplib server on 127.0.0.1 at a free port, for one test.
class LocalServer {
public:
    LocalServer() {
        _server.set_tcp_nodelay(true);
        // Handlers run on the server's pool threads, possibly several at once, so the record is
        // locked. The handlers capture this lambda by value because the local variable ends with
        // the constructor.
        auto keep = [this](const httplib::Request& req) {
            std::lock_guard<std::mutex> lock(_mutex);
            _seen.push_back({req.method, req.path, req.get_header_value("X-Zun-hash"),
                             req.get_header_value("Content-Type"), req.body});
        };
        _server.Get("/v3/k/3/user/data/get/1",
                    [keep](const httplib::Request& req, httplib::Response& res) {
                        keep(req);
                        res.set_header("X-Zun-Hash", "0123456789abcdef0123456789abcdef01234567");
                        res.set_header("X-Zun-Hash-Prefix", "1700000000");
                        res.set_content("{\"error\":0,\"data\":{}}", "application/json");
                    });
        _server.Post("/v3/k/3/user/data/set/1",
                     [keep](const httplib::Request& req, httplib::Response& res) {
                         keep(req);
                         res.set_content("{\"error\":0}", "application/json");
                     });
        _server.Get(R"(/status/(\d+))",
                    [keep](const httplib::Request& req, httplib::Response& res) {
                        keep(req);
                        res.status = std::stoi(req.matches[1]);
                        res.set_content("status body", "text/plain");
                    });
        _server.Get("/v3/hello", [keep](const httplib::Request& req, httplib::Response& res) {
            keep(req);
            res.set_content("{\"error\":0}", "application/json");
        });
        // Records the request first, so a test can see it arrive, then holds the answer for up to
        // 300 x 10 ms = 3 s, or until release() or the destructor sets the flag.
        _server.Get("/slow", [this, keep](const httplib::Request& req, httplib::Response& res) {
            keep(req);
            for (int i = 0; i < 300 && !_release.load(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.set_content("late", "text/plain");
        });
        // Does not record its requests. The number in the path comes back as the body, so /echo/17
        // answers "17" and an answer can be matched to its request.
        _server.Get(R"(/echo/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            res.set_content(req.matches[1], "text/plain");
        });
        // Binding comes before the thread starts, so the port is known to url() and connections
        // can already queue. listen_after_bind() blocks until stop(), hence the separate thread.
        // The wait below makes sure stop() meets a running server.
        _port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
        while (!_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalServer() {
        // Released first, because a /slow handler still sleeping would keep the server's threads,
        // and so the join, waiting for up to 3 s.
        _release.store(true);
        _server.stop();
        _thread.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(_port) + path;
    }
    std::vector<SeenRequest> seen() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _seen;
    }
    void release() { _release.store(true); }

private:
    httplib::Server _server;
    int _port = 0;
    std::thread _thread;
    std::mutex _mutex;
    std::vector<SeenRequest> _seen;
    std::atomic<bool> _release{false};
};

// A port on 127.0.0.1 where nothing listens.
int closedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname reads back in network byte
    // order. The socket is bound but never listens, and it is closed before the number is
    // returned, so a connection there is refused.
    addr.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

// The threads of this process with that name: the platform side's HTTP workers carry one of
// their own (threads they might start would inherit it), unlike the test server's.
int threadsNamed(const std::string& name) {
    int n = 0;
    // Linux lists one directory per thread here, with the thread's name in comm. The kernel keeps
    // at most 15 characters, so a longer name would never match. A thread that ends during the
    // walk has no readable comm and is not counted.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name)
            ++n;
    }
    return n;
}

class HttpTest : public DesktopFixture {
protected:
    Callback waitForOneAnswer(RecordingDelegate& d) {
        // Waits for the first answer, then runs frames for another 0.1 s so that a second one
        // would show up in the size check. The checks are EXPECT because gtest's ASSERT macros
        // cannot be used in a function that returns a value.
        EXPECT_TRUE(pumpUntil([&] { return d.count("onNetworkRequestResponse") >= 1; }));
        pumpFor(0.1);
        auto answers = d.of("onNetworkRequestResponse");
        EXPECT_EQ(answers.size(), 1u);
        return answers.empty() ? Callback{} : answers[0];
    }

    // As a member it is running before SetUp() and outlives TearDown(), so the platform side and
    // its workers are gone before the server stops.
    LocalServer server;
};

TEST_F(HttpTest, GetArrivesWithHeaderAndAnswerReachesDelegateOnMainThread) {
    make();
    RecordingDelegate d;
    ZUNInterface::setNetworkDelegate(&d);
    std::string hash(40, 'c');
    // request() takes no method: with an empty body the server sees a GET, with a body, as in the
    // next test, a POST.
    ZUNInterface::request("_user_data_get", server.url("/v3/k/3/user/data/get/1").c_str(),
                          ZUNRequest::hashHeader(hash).c_str(), "", "", "", 0);
    Callback answer = waitForOneAnswer(d);

    auto seen = server.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].path, "/v3/k/3/user/data/get/1");
    EXPECT_EQ(seen[0].hashHeader, hash);
    EXPECT_EQ(seen[0].body, "");

    EXPECT_EQ(answer.thread, std::this_thread::get_id());
    EXPECT_EQ(answer.texts[0], "_user_data_get");
    EXPECT_EQ(answer.numbers[0], 0);
    EXPECT_EQ(answer.texts[1], "{\"error\":0,\"data\":{}}");
    rapidjson::Document headers;
    headers.Parse(answer.texts[2].c_str());
    ASSERT_TRUE(headers.IsObject()) << answer.texts[2];
    for (const auto& m : headers.GetObject())
        EXPECT_TRUE(m.value.IsString()) << m.name.GetString();
    // Member lookup in the JSON is case-sensitive, so the header name has to arrive spelled as the
    // server sent it.
    ASSERT_TRUE(headers.HasMember("X-Zun-Hash"));
    EXPECT_STREQ(headers["X-Zun-Hash"].GetString(), "0123456789abcdef0123456789abcdef01234567");
    EXPECT_EQ(answer.texts[3], "1700000000");
}

TEST_F(HttpTest, PostCarriesBodyAndTheContentTypeBetweenTheBars) {
    make();
    RecordingDelegate d;
    ZUNInterface::setNetworkDelegate(&d);
    ZUNInterface::request("_user_data_sync", server.url("/v3/k/3/user/data/set/1").c_str(),
                          ZUNRequest::hashHeader("h").c_str(), "", "{\"coins\":5}",
                          ZUNRequest::kJsonContentType, 0);
    Callback answer = waitForOneAnswer(d);
    auto seen = server.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].contentType, "application/json; charset=utf-8");
    EXPECT_EQ(seen[0].body, "{\"coins\":5}");
    EXPECT_EQ(answer.numbers[0], 0);
    // No prefix header: empty prefix.
    EXPECT_EQ(answer.texts[3], "");
}

TEST_F(HttpTest, StatusCodesMapToTheirResults) {
    make();
    RecordingDelegate d;
    ZUNInterface::setNetworkDelegate(&d);
    // Any 2xx counts as success, 503 has a code of its own, and the others share the general one.
    // The 302 is sent without a Location header, so there is nothing to follow.
    const std::map<int, int> expected = {{200, 0},
                                         {201, 0},
                                         {204, 0},
                                         {503, HttpCodes::kMaintenance},
                                         {404, HttpCodes::kHttpStatus},
                                         {500, HttpCodes::kHttpStatus},
                                         {302, HttpCodes::kHttpStatus}};
    for (const auto& [status, code] : expected) {
        std::string tag = "s" + std::to_string(status);
        ZUNInterface::request(tag.c_str(), server.url("/status/" + std::to_string(status)).c_str(),
                              "", "", "", "", 0);
    }
    ASSERT_TRUE(pumpUntil([&] { return d.count("onNetworkRequestResponse") == 7; }));
    for (const Callback& c : d.of("onNetworkRequestResponse")) {
        // The seven requests are in flight together and may finish in any order, so the tag
        // carries the status: "s503" gives 503.
        int status = std::stoi(c.texts[0].substr(1));
        EXPECT_EQ(c.numbers[0], expected.at(status)) << status;
    }
}

TEST_F(HttpTest, RefusedConnectionGivesItsCodeOnceAndReportsOffline) {
    make();
    RecordingDelegate d;
    ZUNInterface::setNetworkDelegate(&d);
    std::string url = "http://127.0.0.1:" + std::to_string(closedPort()) + "/v3/hello";
    ZUNInterface::request("_net_check_urlmain", url.c_str(), "", "", "", "", 8);
    Callback answer = waitForOneAnswer(d);
    EXPECT_EQ(answer.numbers[0], HttpCodes::kConnectFailed);
    EXPECT_EQ(answer.texts[0], "_net_check_urlmain");
    EXPECT_EQ(answer.texts[2], "{}");
    auto states = d.of("onNetworkStateChange");
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].numbers[0], 0);
}

TEST_F(HttpTest, TimeoutGivesItsCodeOnce) {
    // Must come before make(). The 300 ms limit is a tenth of the 3 s that /slow can hold its
    // answer, so the limit is reached first.
    options.timeouts.totalMs = 300;
    make();
    RecordingDelegate d;
    ZUNInterface::setNetworkDelegate(&d);
    ZUNInterface::request("slow", server.url("/slow").c_str(), "", "", "", "", 0);
    Callback answer = waitForOneAnswer(d);
    EXPECT_EQ(answer.numbers[0], HttpCodes::kTimedOut);
    server.release();
}

TEST_F(HttpTest, ReachabilityCheckIsAPlainGetAndReportsOnline) {
    make();
    RecordingDelegate d;
    ZUNInterface::setNetworkDelegate(&d);
    ZUNInterface::request("_net_check_urlloading", server.url("/v3/hello").c_str(), "", "", "", "",
                          ZUNRequest::kOptionReachability);
    Callback answer = waitForOneAnswer(d);
    EXPECT_EQ(answer.numbers[0], 0);
    EXPECT_EQ(server.seen().at(0).method, "GET");
    ASSERT_EQ(d.count("onNetworkStateChange"), 1);
    EXPECT_EQ(d.of("onNetworkStateChange")[0].numbers[0], 1);
    // The state is reported before the answer.
    EXPECT_EQ(d.calls[0].slot, "onNetworkStateChange");
}

TEST_F(HttpTest, ArgumentsThatCannotBeSentAreRefusedWithoutReachingTheNetwork) {
    make();
    RecordingDelegate d;
    ZUNInterface::setNetworkDelegate(&d);
    struct Case {
        std::string url;
        std::string headers;
    };
    // The first two have a scheme other than HTTP and no headers, so only the URL can be the
    // reason. The last two have a working URL: one header value contains a line break that would
    // start a second header, the other lacks the @ between name and value.
    const Case cases[] = {
        {"file:///etc/passwd", ""},
        {"ftp://127.0.0.1/x", ""},
        {server.url("/v3/hello"), "X-Zun-hash@abc\r\nX-Other: 1"},
        {server.url("/v3/hello"), "no-at-sign"},
    };
    for (const Case& c : cases)
        ZUNInterface::request("bad", c.url.c_str(), c.headers.c_str(), "", "", "", 0);
    ASSERT_TRUE(pumpUntil([&] { return d.count("onNetworkRequestResponse") == 4; }));
    for (const Callback& c : d.of("onNetworkRequestResponse"))
        EXPECT_EQ(c.numbers[0], HttpCodes::kBadRequest);
    EXPECT_TRUE(server.seen().empty());
    // Backend paths carry the API key: log lines show the origin only.
    EXPECT_TRUE(logMentions("refused"));
    for (const std::string& line : logLines)
        EXPECT_EQ(line.find("/v3/hello"), std::string::npos) << line;
}

TEST_F(HttpTest, AnswerGoesToTheDelegateRegisteredWhenItArrives) {
    make();
    RecordingDelegate first;
    RecordingDelegate second;
    ZUNInterface::setNetworkDelegate(&first);
    ZUNInterface::request("t", server.url("/v3/hello").c_str(), "", "", "", "", 0);
    // No frame has run since the request, so the answer cannot have gone to the first delegate
    // yet. The choice has to be made at delivery.
    ZUNInterface::setNetworkDelegate(&second);
    ASSERT_TRUE(pumpUntil([&] { return second.count("onNetworkRequestResponse") == 1; }));
    EXPECT_EQ(first.count("onNetworkRequestResponse"), 0);
}

TEST_F(HttpTest, NothingIsDeliveredOnceTheDelegateIsUnregistered) {
    make();
    RecordingDelegate d;
    ZUNInterface::setNetworkDelegate(&d);
    ZUNInterface::request("t", server.url("/v3/hello").c_str(), "", "", "", "", 0);
    ZUNInterface::setNetworkDelegate(nullptr);
    // Shows that the request really went out; the frames after it give the answer time to come
    // back and be dropped.
    ASSERT_TRUE(pumpUntil([&] { return server.seen().size() == 1; }));
    pumpFor(0.3);
    EXPECT_TRUE(d.calls.empty());
}

TEST_F(HttpTest, NothingIsDeliveredAfterThePlatformSideIsGone) {
    make();
    RecordingDelegate d;
    ZUNInterface::setNetworkDelegate(&d);
    ZUNInterface::request("done", server.url("/v3/hello").c_str(), "", "", "", "", 0);
    ZUNInterface::request("slow", server.url("/slow").c_str(), "", "", "", "", 0);
    // Let the fast answer be queued for the main thread without running a frame.
    for (int i = 0; i < 500 && server.seen().size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The loop above sleeps instead of pumping, as a frame would deliver the fast answer. It ends
    // once the server has seen both requests, or after about 1 s; this pause lets the fast answer
    // travel back.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto started = std::chrono::steady_clock::now();
    side.reset();  // joins the workers: the slow transfer is cut short
    auto took = std::chrono::steady_clock::now() - started;
    // Waiting for /slow to finish by itself could take about 3 s, so a shorter time shows that the
    // transfer was cut off.
    EXPECT_LT(took, std::chrono::seconds(3));
    EXPECT_EQ(PlatformSide::installed(), nullptr);
    pumpFor(0.2);
    EXPECT_TRUE(d.calls.empty());
}

TEST_F(HttpTest, AThousandRequestsInFlightUseTheFixedWorkers) {
    DesktopPlatformSide& platform = make();
    RecordingDelegate d;
    ZUNInterface::setNetworkDelegate(&d);
    // The workers name themselves once they run; on a busy machine that can come a moment after
    // the platform side is made.
    ASSERT_TRUE(pumpUntil([] { return threadsNamed(DesktopPlatformSide::kHttpThreadName) == 3; }));
    constexpr int kRequests = 1000;
    for (int i = 0; i < kRequests; ++i) {
        std::string tag = "r" + std::to_string(i);
        ZUNInterface::request(tag.c_str(), server.url("/echo/" + std::to_string(i)).c_str(), "", "",
                              "", "", 0);
    }
    // First sample with all requests handed over; the predicate below takes another before each
    // frame. Each echo takes at least 2 ms, so three workers need some 0.67 s for 1000 requests,
    // which leaves many samples.
    int least = threadsNamed(DesktopPlatformSide::kHttpThreadName);
    int most = least;
    ASSERT_TRUE(pumpUntil(
        [&] {
            const int now = threadsNamed(DesktopPlatformSide::kHttpThreadName);
            least = std::min(least, now);
            most = std::max(most, now);
            return d.count("onNetworkRequestResponse") == kRequests;
        },
        60.0));
    EXPECT_EQ(platform.httpThreadCount(), 3u);
    // The three workers carry every request; no thread is added per request.
    EXPECT_EQ(least, 3);
    EXPECT_EQ(most, 3);
    // The count alone could hide a lost answer behind a duplicate. 1000 answers with 1000
    // different tags mean exactly one for each request.
    std::set<std::string> tags;
    for (const Callback& c : d.of("onNetworkRequestResponse")) {
        EXPECT_EQ(c.numbers[0], 0);
        EXPECT_EQ("r" + c.texts[1], c.texts[0]);
        tags.insert(c.texts[0]);
    }
    EXPECT_EQ(tags.size(), static_cast<std::size_t>(kRequests));
}

}  // namespace

// The metrics page: read back with Prometheus' own parser (python3-prometheus-client), its
// counts follow the game's traffic, and it is served on the console's port only.

#include <cstdio>
#include <fstream>
#include <map>

#include "ServerFixture.h"
#include "server/core/MetricsPage.h"
#include "server/core/console/Console.h"

namespace servertest {
namespace {

// Parses the text with prometheus_client's parser (which refuses text that breaks the format)
// into "name{label="value",...}" -> value, labels in the order written.
bool parseWithPrometheus(const std::string& text, const std::string& dir,
                         std::map<std::string, double>& out) {
    std::string file = dir + "/metrics.txt";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Python opens it.
    std::ofstream(file) << text;
    // The script sits between single quotes for the shell, so it must not contain one itself. It
    // prints one sample a line, and 2>&1 brings a Python traceback into the same pipe.
    std::string command =
        "/usr/bin/python3 -c '"
        "import sys\n"
        "from prometheus_client.parser import text_string_to_metric_families\n"
        "for family in text_string_to_metric_families(open(sys.argv[1]).read()):\n"
        "    for s in family.samples:\n"
        "        labels = \",\".join(\"%s=\\\"%s\\\"\" % kv for kv in s.labels.items())\n"
        "        print(\"%s{%s} %r\" % (s.name, labels, s.value))\n"
        "' " +
        file + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    char line[4096];
    std::string all;
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        all += line;
        std::string entry(line);
        // Split at the last space, as label values may hold spaces themselves. The line
        // "pawpairs_players{} 3.0" gives the key "pawpairs_players{}" and the value 3; a sample
        // without labels keeps its empty braces.
        size_t space = entry.rfind(' ');
        if (space != std::string::npos)
            out[entry.substr(0, space)] = std::atof(entry.c_str() + space + 1);
    }
    // A parser exception ends Python with a nonzero status, so refused text fails here and the
    // collected output shows why.
    bool ok = pclose(pipe) == 0;
    EXPECT_TRUE(ok) << all;
    return ok;
}

// Requests go straight to the console's handle, without a socket, while the game traffic being
// counted uses the fixture's server.
class MetricsTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        server::ConsoleOptions options;
        // The page is built when this function is called, not at setup, so a later scrape sees the
        // traffic in between.
        options.metrics = [this] {
            return server::metricsPage(_api->counters(), *_http, *_storage);
        };
        _console = std::make_unique<server::Console>(*_storage, _api->metrics(), _log, options);
    }

    server::ConsoleResponse get(const std::string& path, const std::string& host = "127.0.0.1",
                                const std::string& authorization = {}) {
        server::ConsoleRequest request;
        // An empty value means that no header is sent at all, which differs from sending an empty
        // one.
        if (!authorization.empty())
            request.headers.emplace("authorization", authorization);
        request.method = "GET";
        request.path = path;
        request.peer = "127.0.0.1";
        request.headers.emplace("host", host + ":9000");
        return _console->handle(request);
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a
    // failure the caller still gets whatever samples were read.
    std::map<std::string, double> scrape() {
        server::ConsoleResponse page = get("/metrics");
        EXPECT_EQ(page.status, 200);
        EXPECT_EQ(page.header("Content-Type"), "text/plain; version=0.0.4; charset=utf-8");
        std::map<std::string, double> samples;
        EXPECT_TRUE(parseWithPrometheus(page.body, _dir.path(), samples));
        return samples;
    }

    std::unique_ptr<server::Console> _console;
};

TEST_F(MetricsTest, CountsFollowTheTrafficAndParseAsPrometheusText) {
    // A baseline, since the batch and wait totals below are compared as differences and need not
    // start at zero.
    std::map<std::string, double> before = scrape();
    // Uses count because operator[] would add the missing name with value 0. The series must not
    // exist before its first request.
    EXPECT_EQ(before.count("pawpairs_http_requests_total{endpoint=\"user/create\",code=\"200\"}"),
              0u);
    EXPECT_EQ(before["pawpairs_players{}"], 0);

    constexpr int kUsers = 3;
    for (int i = 0; i < kUsers; ++i) {
        int uid = createUser();
        ASSERT_GT(uid, 0);
        ASSERT_EQ(upload(uid, 1, recordJson(10 + i, 2)).error, 0);
    }
    // A request with a bad signature: counted under its own status.
    EXPECT_EQ(
        send(targetOf(_keys.signedBaseUrl) + "/" + _keys.apiKey + "/3/user/create/0", "00").status,
        403);

    std::map<std::string, double> after = scrape();
    EXPECT_EQ(after["pawpairs_http_requests_total{endpoint=\"user/create\",code=\"200\"}"], kUsers);
    EXPECT_EQ(after["pawpairs_http_requests_total{endpoint=\"user/data/set\",code=\"200\"}"],
              kUsers);
    // The refused request is counted as "unknown" although its path names user/create, so the
    // successful creations above stay at exactly three.
    EXPECT_EQ(after["pawpairs_http_requests_total{endpoint=\"unknown\",code=\"403\"}"], 1);
    EXPECT_EQ(after["pawpairs_http_request_duration_seconds_count{endpoint=\"user/data/set\"}"],
              kUsers);
    // Histogram buckets are cumulative, so the +Inf bucket must equal the count of all
    // observations.
    EXPECT_EQ(after["pawpairs_http_request_duration_seconds_bucket{endpoint=\"user/data/"
                    "set\",le=\"+Inf\"}"],
              kUsers);
    EXPECT_GT(after["pawpairs_http_request_duration_seconds_sum{endpoint=\"user/data/set\"}"], 0);
    EXPECT_EQ(after["pawpairs_players{}"], kUsers);
    EXPECT_EQ(after["pawpairs_storage_errors_total{}"], 0);
    // Six writes (three new users, three uploads), however they were batched.
    EXPECT_EQ(after["pawpairs_sqlite_commit_batch_writes_sum{}"] -
                  before["pawpairs_sqlite_commit_batch_writes_sum{}"],
              2 * kUsers);
    // Each write records its own wait, even when several share a commit: 2 * 3 = 6 waits, whatever
    // the number of batches.
    EXPECT_EQ(after["pawpairs_sqlite_commit_wait_seconds_count{}"] -
                  before["pawpairs_sqlite_commit_wait_seconds_count{}"],
              2 * kUsers);
    EXPECT_GT(after["pawpairs_sqlite_wal_bytes{}"], 0);
    EXPECT_EQ(after["pawpairs_http_connections_open{}"], 1);  // the test's keep-alive client
    // For these three only presence is checked, as the test does not fix their values.
    EXPECT_EQ(after.count("pawpairs_http_connections_refused_total{}"), 1u);
    EXPECT_EQ(after.count("pawpairs_sqlite_checkpoints_total{}"), 1u);
    EXPECT_EQ(after.count("pawpairs_daily_submissions_total{}"), 1u);
}

TEST_F(MetricsTest, ServedOnTheConsolesPortOnlyAndOnlyToItsOwnNames) {
    // The game's port knows no such path.
    httplib::Result game = _client->Get("/metrics");
    // The result is empty when no answer came, so it must be tested before it is dereferenced.
    ASSERT_TRUE(game);
    EXPECT_NE(game->status, 200);
    EXPECT_EQ(game->body.find("pawpairs_"), std::string::npos);
    // Needs no sign-in (a scraper has none), but the console's Host check holds.
    EXPECT_EQ(get("/metrics").status, 200);
    // The peer is still the loopback address and only the Host name differs, so the 421 comes from
    // the name alone.
    EXPECT_EQ(get("/metrics", "attacker.example").status, 421);
}

TEST_F(MetricsTest, WithATokenSetOnlyItsBearerIsServed) {
    server::ConsoleOptions options;
    // A fixed page replaces the real one, so finding its text in an answer shows that the page was
    // handed out.
    options.metrics = [] { return std::string("pawpairs_players 1\n"); };
    options.metricsToken = "scrape-token-7f3a";
    _console = std::make_unique<server::Console>(*_storage, _api->metrics(), _log, options);
    struct Case {
        const char* authorization;
        int status;
    };
    // No header, a wrong token and the right token without its "Bearer " scheme are each refused
    // with 401; only scheme and token together give 200.
    for (const Case& c : {Case{"", 401}, Case{"Bearer wrong", 401}, Case{"scrape-token-7f3a", 401},
                          Case{"Bearer scrape-token-7f3a", 200}}) {
        server::ConsoleResponse page = get("/metrics", "127.0.0.1", c.authorization);
        EXPECT_EQ(page.status, c.status) << c.authorization;
        // The page's text must appear exactly when the status is 200, so a refusal that still
        // carried the metrics would fail.
        EXPECT_EQ(page.body.find("pawpairs_players") != std::string::npos, c.status == 200);
    }
}

}  // namespace
}  // namespace servertest

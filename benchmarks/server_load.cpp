// A load program for a running backend: honest clients playing (uploads, leaderboard, reads,
// the application record) with think time between requests, while slow connections trickle a
// header line every few seconds and are reopened whenever the backend closes them. Reports the
// latency of the honest requests and whether every one of them was answered. The slow
// connections come from an address of their own (--slow-from, a loopback address: one hostile
// sender beside the honest ones). The honest clients connect from 127.0.0.1, or spread over
// --client-addresses loopback addresses (127.1.x.y), as players on many machines would be seen
// by the backend's limit per address.
//
//   server_load --port N [--config config/dev.json] [--clients 500] [--seconds 60]
//               [--slow 1000] [--think-ms 200] [--slow-from 127.0.0.2] [--client-addresses 1]
//   server_load --port N --busy [--seconds 60]
//
// --busy is the busy case: 500 clients without think time, each from an address of its own,
// beside 2,000 slow connections.
//
// The backend must allow the clients' user/create calls ("userCreatesPerMinute").

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "framework/BuildSettings.h"
#include "framework/ZunCipher.h"
#include "server/core/BackendKeys.h"

namespace {

struct Options {
    int port = 0;
    std::string config = "config/dev.json";
    int clients = 500;
    int seconds = 60;
    int slow = 1000;
    int thinkMs = 200;
    std::string slowFrom = "127.0.0.2";
    int clientAddresses = 1;
};

// The loopback address honest client c connects from.
std::string clientAddress(int c, int addresses) {
    if (addresses <= 1)
        return "127.0.0.1";
    int index = c % addresses;
    // Appended in turn (prepending to a temporary trips gcc's -Wrestrict).
    std::string address = "127.1.";
    address += std::to_string(index / 250);
    address += '.';
    address += std::to_string(index % 250 + 1);
    return address;
}

using Clock = std::chrono::steady_clock;

// One honest player: its own keep-alive connection, user and secret.
class Player {
public:
    Player(const server::BackendKeys& keys, int port, const std::string& from)
        : _keys(keys), _client("127.0.0.1", port) {
        if (from != "127.0.0.1") {
            // Bound before the client connects.
            _client.set_socket_options([from](int fd) {
                sockaddr_in local{};
                local.sin_family = AF_INET;
                inet_pton(AF_INET, from.c_str(), &local.sin_addr);
                ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
            });
        }
        _client.set_keep_alive(true);
        _client.set_tcp_nodelay(true);
        _client.set_connection_timeout(30, 0);
        _client.set_read_timeout(30, 0);
        _client.set_write_timeout(30, 0);
    }

    // Sends one signed call; true when answered with status 200. latencyMs is always set.
    bool call(const std::string& path, const std::string& body, double& latencyMs) {
        std::string rest = "/" + _keys.apiKey + "/" + std::to_string(_keys.appId) + "/" + path;
        std::string text = _keys.signedBaseUrl + rest + body;
        httplib::Headers headers{{"X-Zun-Hash", hmac(_keys.secretKey, text)}};
        if (!_secret.empty())
            headers.emplace("X-Zun-Player-Hash", hmac(_secret, text));
        std::string target = _keys.basePath + rest;
        // Timing starts after signing, so the client's own HMAC work stays out of the latency.
        auto start = Clock::now();
        auto res = body.empty() ? _client.Get(target.c_str(), headers)
                                : _client.Post(target.c_str(), headers, body, "application/json");
        latencyMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (!res || res->status != 200)
            return false;
        // Only a 200 answer replaces _last, so lastInt reads from the latest successful call and
        // not from an error answer.
        _last = res->body;
        size_t at = _last.find("\"_user_secret\":\"");
        if (at != std::string::npos)
            _secret = _last.substr(at + 16, 40);
        return true;
    }

    // The integer member name of the last answer's data; 0 when absent.
    int lastInt(const char* name) const {
        // A plain text search for the first match: with "uid":42, in the answer, atoi starts after
        // the colon and stops at the comma, giving 42.
        std::string key = std::string("\"") + name + "\":";
        size_t at = _last.find(key);
        return at == std::string::npos ? 0 : std::atoi(_last.c_str() + at + key.size());
    }

private:
    const server::BackendKeys& _keys;
    httplib::Client _client;
    std::string _secret;
    std::string _last;
};

// Value 19 holds the games and value 20 the trophies; the others equal their index, so record(30,
// 2) contains ...,18,2,30,21,...
std::string record(int trophies, int games) {
    std::string values;
    for (int i = 0; i < 71; ++i)
        values += (i ? "," : "") + std::to_string(i == 20 ? trophies : i == 19 ? games : i);
    return "{\"_user_progress_values\":[" + values + "],\"_user_progress_bits\":\"01\"}";
}

int connectTo(int port, const std::string& from) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    if (inet_pton(AF_INET, from.c_str(), &local.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        ::close(fd);
        return -1;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    const char start[] = "POST /v3/hello HTTP/1.1\r\nHost: load\r\n";
    ssize_t ignored = ::send(fd, start, sizeof start - 1, MSG_NOSIGNAL);
    (void)ignored;
    return fd;
}

// Keeps count slow connections open, each adding a header line every 4 s.
void runSlowConnections(int port, int count, const std::string& from, const std::atomic<bool>& stop,
                        std::atomic<long>& reopened) {
    std::vector<int> fds(static_cast<size_t>(count), -1);
    for (auto& fd : fds)
        fd = connectTo(port, from);
    int line = 0;
    while (!stop) {
        for (auto& fd : fds) {
            char buffer[4096];
            bool closed = fd < 0;
            if (!closed) {
                ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                closed = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) || n > 0;
            }
            if (!closed) {
                std::string header = "X-Slow-" + std::to_string(line) + ": 1\r\n";
                closed =
                    ::send(fd, header.data(), header.size(), MSG_NOSIGNAL) < 0 && errno != EAGAIN;
            }
            if (closed) {
                if (fd >= 0)
                    ::close(fd);
                fd = connectTo(port, from);
                ++reopened;
            }
        }
        ++line;
        for (int i = 0; i < 40 && !stop; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (int fd : fds) {
        if (fd >= 0)
            ::close(fd);
    }
}

// Takes the nearest rank; the input must be sorted ascending. With 10 values, p = 0.5 gives 0.5 *
// 9 + 0.5 = 5, the sixth smallest, and p = 0.99 gives 9.41, cut to index 9, the largest.
double percentile(std::vector<double>& sorted, double p) {
    if (sorted.empty())
        return 0;
    size_t index = static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(index, sorted.size() - 1)];
}

bool parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; i += 2) {
        std::string name = argv[i];
        if (name == "--busy") {
            o.clients = 500;
            o.thinkMs = 0;
            o.slow = 2000;
            o.clientAddresses = 500;
            --i;  // a switch without a value
            continue;
        }
        if (i + 1 >= argc)
            return false;
        const char* value = argv[i + 1];
        if (name == "--port")
            o.port = std::atoi(value);
        else if (name == "--config")
            o.config = value;
        else if (name == "--clients")
            o.clients = std::atoi(value);
        else if (name == "--seconds")
            o.seconds = std::atoi(value);
        else if (name == "--slow")
            o.slow = std::atoi(value);
        else if (name == "--slow-from")
            o.slowFrom = value;
        else if (name == "--think-ms")
            o.thinkMs = std::atoi(value);
        else if (name == "--client-addresses")
            o.clientAddresses = std::atoi(value);
        else
            return false;
    }
    return o.port > 0 && o.clients > 0 && o.seconds > 0 && o.slow >= 0 && o.thinkMs >= 0 &&
           o.clientAddresses >= 1 && o.clientAddresses <= 60000;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: server_load --port N [--config FILE] [--clients N] [--seconds N] "
                     "[--slow N] [--think-ms N] [--slow-from ADDRESS] [--client-addresses N] "
                     "[--busy]\n");
        return 2;
    }
    BuildSettings build;
    server::BackendKeys keys;
    std::string error;
    if (!readBuildSettingsFile(options.config, build, error) ||
        !server::makeBackendKeys(build, keys, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    std::atomic<bool> stopSlow{false};
    std::atomic<long> reopened{0};
    std::thread slow([&] {
        runSlowConnections(options.port, options.slow, options.slowFrom, stopSlow, reopened);
    });
    std::this_thread::sleep_for(std::chrono::seconds(1));

    std::mutex mutex;
    std::vector<double> latencies;
    long answered = 0, unanswered = 0, setupFailures = 0;
    const auto end = Clock::now() + std::chrono::seconds(options.seconds);
    std::vector<std::thread> clients;
    for (int c = 0; c < options.clients; ++c) {
        clients.emplace_back([&, c] {
            Player player(keys, options.port, clientAddress(c, options.clientAddresses));
            std::mt19937 random(static_cast<unsigned>(c) * 7919u + 1u);
            std::vector<double> mine;
            long ok = 0, failed = 0;
            double ms = 0;
            bool created = player.call("user/create/0", "", ms);
            int uid = created ? player.lastInt("uid") : 0;
            int version = created ? player.lastInt("version") : 0;
            int trophies = 0, games = 0;
            while (created && Clock::now() < end) {
                std::this_thread::sleep_for(std::chrono::milliseconds(
                    options.thinkMs ? random() % static_cast<unsigned>(options.thinkMs) : 0));
                unsigned pick = random() % 10;
                bool answer;
                if (pick < 4) {
                    trophies += static_cast<int>(random() % 30);
                    ++games;
                    answer = player.call(
                        "user/data/set/" + std::to_string(uid) + "/" + std::to_string(version),
                        record(trophies, games), ms);
                    if (answer)
                        version = player.lastInt("version");
                } else if (pick < 7) {
                    answer = player.call("leaderboard/get/" + std::to_string(uid) + "/" +
                                             std::to_string(trophies) + "/" + std::to_string(games),
                                         "", ms);
                } else if (pick < 9) {
                    answer = player.call(
                        "user/data/get/" + std::to_string(uid) + "/" + std::to_string(version), "",
                        ms);
                } else {
                    answer = player.call("application/data/get/1/0", "", ms);
                }
                mine.push_back(ms);
                (answer ? ok : failed) += 1;
            }
            std::lock_guard<std::mutex> lock(mutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
            answered += ok;
            unanswered += failed;
            if (!created)
                ++setupFailures;
        });
    }
    for (auto& t : clients)
        t.join();
    stopSlow = true;
    slow.join();

    std::sort(latencies.begin(), latencies.end());
    std::printf(
        "%d clients from %d addresses, think time up to %d ms, %d s, %d slow connections "
        "(reopened %ld times after the server closed them)\n",
        options.clients, options.clientAddresses, options.thinkMs, options.seconds, options.slow,
        reopened.load());
    std::printf(
        "honest requests: %zu, answered 200: %ld, not answered or failed: %ld, "
        "clients that could not create a user: %ld\n",
        latencies.size(), answered, unanswered, setupFailures);
    std::printf("latency ms: p50 %.2f  p90 %.2f  p99 %.2f  max %.2f  (%.0f requests/s)\n",
                percentile(latencies, 0.50), percentile(latencies, 0.90),
                percentile(latencies, 0.99), latencies.empty() ? 0.0 : latencies.back(),
                static_cast<double>(latencies.size()) / options.seconds);
    return unanswered == 0 && setupFailures == 0 ? 0 : 1;
}

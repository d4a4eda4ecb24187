// An independent load program for a running backend: keep-alive clients on plain sockets that
// sign their requests with OpenSSL alone (none of the backend's own HTTP or signing code; only
// the benchmarks' record to upload), each
// as its own player. For every call and number of clients it reports requests per second over
// a window, in rounds whose cases run in a random order, beside the backend's unsigned hello
// through the same HTTP layer; medians and ranges of the rounds, and each call's share of the
// hello's rate.
//
//   signed_load --port N [--config config/dev.json] [--clients 1,4,64] [--seconds 3]
//               [--rounds 5] [--calls hello,set,get,leaderboard]
//
// The backend must allow one user/create per client ("userCreatesPerMinute").

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/hmac.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "BenchRecord.h"

namespace {

struct Keys {
    std::string secret;  // the 16-byte request key
    std::string apiKey;
    std::string baseUrl;   // what is signed before the path, e.g. http://127.0.0.1:8765/v3
    std::string basePath;  // the path part of it, e.g. /v3
    std::string appId;
};

// The value of "name": "value" in the configuration's JSON text.
std::string configValue(const std::string& text, const std::string& name) {
    size_t at = text.find("\"" + name + "\"");
    if (at == std::string::npos)
        return "";
    size_t open = text.find('"', text.find(':', at) + 1);
    size_t close = text.find('"', open + 1);
    return open == std::string::npos || close == std::string::npos
               ? ""
               : text.substr(open + 1, close - open - 1);
}

// The number after "name": in the configuration's JSON text.
std::string configNumber(const std::string& text, const std::string& name) {
    size_t at = text.find("\"" + name + "\"");
    if (at == std::string::npos)
        return "";
    size_t start = text.find_first_of("0123456789", text.find(':', at));
    size_t end = text.find_first_not_of("0123456789", start);
    return start == std::string::npos ? "" : text.substr(start, end - start);
}

std::string fromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

bool readKeys(const std::string& file, Keys& keys) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string json = text.str();
    std::string secret = fromHex(configValue(json, "appSecretKey"));
    std::string scramble = fromHex(configValue(json, "xorKey"));
    if (secret.empty() || scramble.empty())
        return false;
    for (size_t i = 0; i < secret.size(); ++i)
        secret[i] = static_cast<char>(secret[i] ^ scramble[i % scramble.size()]);
    keys.secret = secret;
    keys.apiKey = configValue(json, "apiKey");
    keys.appId = configNumber(json, "appId");
    keys.baseUrl = configValue(json, "apiUrl");
    size_t scheme = keys.baseUrl.find("://");
    size_t path =
        scheme == std::string::npos ? std::string::npos : keys.baseUrl.find('/', scheme + 3);
    keys.basePath = path == std::string::npos ? "" : keys.baseUrl.substr(path);
    return !keys.apiKey.empty() && !keys.baseUrl.empty() && !keys.appId.empty();
}

std::string hmacHex(const std::string& key, const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest, &length);
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(digits[digest[i] >> 4]);
        out.push_back(digits[digest[i] & 15]);
    }
    return out;
}

// One keep-alive HTTP/1.1 connection; answers are read by their Content-Length.
class Connection {
public:
    explicit Connection(int port) : _port(port) {}
    ~Connection() { closeSocket(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Sends one request and reads its answer; false when the connection failed.
    bool exchange(const std::string& request, int& status, std::string& body) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (_fd < 0 && !connectSocket())
                return false;
            if (sendAll(request) && readAnswer(status, body))
                return true;
            closeSocket();
        }
        return false;
    }

private:
    bool connectSocket() {
        _fd = socket(AF_INET, SOCK_STREAM, 0);
        if (_fd < 0)
            return false;
        int one = 1;
        setsockopt(_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(_port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            closeSocket();
            return false;
        }
        _buffer.clear();
        return true;
    }
    void closeSocket() {
        if (_fd >= 0)
            close(_fd);
        _fd = -1;
    }
    bool sendAll(const std::string& data) {
        size_t sent = 0;
        while (sent < data.size()) {
            ssize_t n = send(_fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }
    bool fill() {
        char chunk[16384];
        ssize_t n = recv(_fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        _buffer.append(chunk, static_cast<size_t>(n));
        return true;
    }
    bool readAnswer(int& status, std::string& body) {
        size_t end;
        while ((end = _buffer.find("\r\n\r\n")) == std::string::npos) {
            if (!fill())
                return false;
        }
        const std::string head = _buffer.substr(0, end);
        status = head.size() > 12 ? std::atoi(head.c_str() + 9) : 0;
        size_t length = 0;
        std::string lower = head;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        size_t at = lower.find("\r\ncontent-length:");
        if (at != std::string::npos)
            length = std::strtoul(head.c_str() + at + 17, nullptr, 10);
        while (_buffer.size() < end + 4 + length) {
            if (!fill())
                return false;
        }
        body = _buffer.substr(end + 4, length);
        _buffer.erase(0, end + 4 + length);
        return true;
    }

    int _port;
    int _fd = -1;
    std::string _buffer;
};

// One client: its connection and its own player.
struct Client {
    explicit Client(int port) : connection(port) {}
    Connection connection;
    int uid = 0;
    std::string secret;
    int version = 1;
};

std::string request(const Keys& keys, const std::string& rest, const std::string& body,
                    const std::string& playerSecret) {
    const std::string text = keys.baseUrl + rest + body;
    std::string out = (body.empty() ? "GET " : "POST ") + keys.basePath + rest +
                      " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Zun-Hash: " + hmacHex(keys.secret, text) +
                      "\r\n";
    if (!playerSecret.empty()) {
        const std::string t = std::to_string(std::time(nullptr));
        out += "X-Zun-Player-Hash: " + t + ":" + hmacHex(playerSecret, "t=" + t + "\n" + text) +
               "\r\n";
    }
    if (!body.empty())
        out += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\n";
    return out + "\r\n" + body;
}

// The value after "name": in an answer (a number or a string's text).
std::string answerValue(const std::string& body, const std::string& name) {
    size_t at = body.find("\"" + name + "\":");
    if (at == std::string::npos)
        return "";
    at += name.size() + 3;
    if (body[at] == '"')
        return body.substr(at + 1, body.find('"', at + 1) - at - 1);
    return body.substr(at, body.find_first_of(",}", at) - at);
}

// One call of the client; false when it was not answered with success.
bool call(const Keys& keys, Client& client, const std::string& name, std::mt19937& random) {
    int status = 0;
    std::string body;
    if (name == "hello") {
        std::string r = "GET " + keys.basePath + "/hello HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        return client.connection.exchange(r, status, body) && status == 200;
    }
    const std::string uid = std::to_string(client.uid);
    std::string rest = "/" + keys.apiKey + "/" + keys.appId + "/";
    std::string data;
    if (name == "set") {
        rest += "user/data/set/" + uid + "/" + std::to_string(client.version);
        data = benchRecord(client.version);
    } else if (name == "get") {
        rest += "user/data/get/" + uid + "/2";
    } else {
        rest += "leaderboard/get/" + uid + "/" + std::to_string(random() % 5000) + "/" +
                std::to_string(random() % 300);
    }
    if (!client.connection.exchange(request(keys, rest, data, client.secret), status, body) ||
        status != 200 || body.find("\"error\":0") == std::string::npos)
        return false;
    if (name == "set")
        ++client.version;
    return true;
}

std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        out.push_back(item);
    return out;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    std::string config = "config/dev.json";
    std::vector<int> clientCounts{1, 4, 64};
    std::vector<std::string> calls{"hello", "set", "get", "leaderboard"};
    double seconds = 3;
    int rounds = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string arg = argv[i];
        if (arg == "--port")
            port = std::atoi(argv[i + 1]);
        else if (arg == "--config")
            config = argv[i + 1];
        else if (arg == "--clients") {
            clientCounts.clear();
            for (const std::string& c : split(argv[i + 1]))
                clientCounts.push_back(std::atoi(c.c_str()));
        } else if (arg == "--calls")
            calls = split(argv[i + 1]);
        else if (arg == "--seconds")
            seconds = std::atof(argv[i + 1]);
        else if (arg == "--rounds")
            rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    Keys keys;
    if (port <= 0 || !readKeys(config, keys)) {
        std::fprintf(stderr, "usage: signed_load --port N [--config FILE] ...\n");
        return 2;
    }
    // One player per client of the largest count, made through user/create.
    const int most = *std::max_element(clientCounts.begin(), clientCounts.end());
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < most; ++i) {
        auto client = std::make_unique<Client>(port);
        int status = 0;
        std::string body;
        std::string rest = "/" + keys.apiKey + "/" + keys.appId + "/user/create/0";
        if (!client->connection.exchange(request(keys, rest, "", ""), status, body) ||
            status != 200 || answerValue(body, "uid").empty()) {
            std::fprintf(stderr, "user/create failed (%d): %s\n", status, body.c_str());
            return 1;
        }
        client->uid = std::atoi(answerValue(body, "uid").c_str());
        client->secret = answerValue(body, "_user_secret");
        clients.push_back(std::move(client));
    }
    struct CaseKey {
        std::string call;
        int clients;
        bool operator<(const CaseKey& o) const {
            return std::tie(call, clients) < std::tie(o.call, o.clients);
        }
    };
    std::vector<CaseKey> cases;
    for (const std::string& c : calls)
        for (int n : clientCounts)
            cases.push_back({c, n});
    std::map<CaseKey, std::vector<double>> rates;
    std::map<CaseKey, long> failures;
    std::mt19937 shuffle(42);
    for (int round = 0; round < rounds; ++round) {
        std::shuffle(cases.begin(), cases.end(), shuffle);
        for (const CaseKey& c : cases) {
            std::atomic<long> done{0}, failed{0};
            std::atomic<bool> stop{false};
            std::vector<std::thread> threads;
            for (int t = 0; t < c.clients; ++t) {
                threads.emplace_back([&, t] {
                    std::mt19937 random(static_cast<unsigned>(t + 1));
                    while (!stop.load(std::memory_order_relaxed)) {
                        if (call(keys, *clients[t], c.call, random))
                            ++done;
                        else
                            ++failed;
                    }
                });
            }
            auto start = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
            long count = done.load();
            double elapsed =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            stop = true;
            for (auto& thread : threads)
                thread.join();
            rates[c].push_back(static_cast<double>(count) / elapsed);
            failures[c] += failed.load();
        }
    }
    std::printf("%-12s %7s %12s %12s %12s %8s %8s\n", "call", "clients", "median/s", "min/s",
                "max/s", "x hello", "failed");
    for (const std::string& name : calls) {
        for (int n : clientCounts) {
            const std::vector<double>& r = rates[{name, n}];
            auto hello = rates.find({"hello", n});
            double ratio = hello == rates.end() ? 0 : median(r) / median(hello->second);
            std::printf("%-12s %7d %12.0f %12.0f %12.0f %8.2f %8ld\n", name.c_str(), n, median(r),
                        *std::min_element(r.begin(), r.end()),
                        *std::max_element(r.begin(), r.end()), ratio, failures[{name, n}]);
        }
    }
    return 0;
}

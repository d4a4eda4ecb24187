// The transport's limits: slow senders, oversized bodies in every encoding, oversized headers,
// the connection cap, and the signed form of every refusal. Raw sockets send exactly the bytes
// each case needs.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "ServerFixture.h"

namespace servertest {
namespace {

// A plain TCP connection to the test server with a receive timeout.
class RawConnection {
public:
    explicit RawConnection(int port, int receiveTimeoutMs = 5000) {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        timeval tv{receiveTimeoutMs / 1000, (receiveTimeoutMs % 1000) * 1000};
        ::setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        _connected = ::connect(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~RawConnection() {
        if (_fd >= 0)
            ::close(_fd);
    }
    bool connected() const { return _connected; }

    // False once the peer has closed or reset the connection.
    bool sendAll(const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            ssize_t n = ::send(_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    // Reads until the header and the Content-Length body have arrived, the peer closes, or the
    // receive timeout passes; what arrived.
    std::string readResponse() {
        std::string in;
        char chunk[4096];
        while (true) {
            size_t end = in.find("\r\n\r\n");
            if (end != std::string::npos) {
                size_t at = in.find("Content-Length: ");
                size_t length = at == std::string::npos ? 0 : std::stoul(in.substr(at + 16));
                if (in.size() >= end + 4 + length)
                    return in;
            }
            ssize_t n = ::recv(_fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                return in;
            in.append(chunk, static_cast<size_t>(n));
        }
    }

    // True when the peer closes within the receive timeout (reads end or fail).
    bool closedByPeer() {
        char chunk[4096];
        while (true) {
            ssize_t n = ::recv(_fd, chunk, sizeof chunk, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                return true;
            if (n < 0)
                return false;
        }
    }

private:
    int _fd = -1;
    bool _connected = false;
};

int statusOf(const std::string& response) {
    if (response.rfind("HTTP/1.1 ", 0) != 0 || response.size() < 12)
        return 0;
    return std::stoi(response.substr(9, 3));
}

std::string bodyOf(const std::string& response) {
    size_t end = response.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : response.substr(end + 4);
}

std::string headerOf(const std::string& response, const std::string& name) {
    size_t at = response.find("\r\n" + name + ": ");
    if (at == std::string::npos)
        return {};
    at += name.size() + 4;
    return response.substr(at, response.find("\r\n", at) - at);
}

class HttpLimitsTest : public ServerTest {
protected:
    server::HttpLimits httpLimits() const override {
        server::HttpLimits limits = server::backendHttpLimits(2);
        limits.requestDeadline = std::chrono::milliseconds(1500);
        limits.maxConnections = 64;
        return limits;
    }

    // A refusal as the game reads it: a signed JSON answer with the error code.
    void expectSignedRefusal(const std::string& response, int status, int error) {
        ASSERT_EQ(statusOf(response), status) << response;
        Reply reply;
        reply.body = bodyOf(response);
        reply.hash = headerOf(response, "X-Zun-Hash");
        reply.prefix = headerOf(response, "X-Zun-Hash-Prefix");
        EXPECT_TRUE(reply.hashVerifies()) << response;
        EXPECT_EQ(ZUNApiService::getInstance()->checkResponseData(reply.body, *reply.doc), error);
    }
};

TEST_F(HttpLimitsTest, SlowConnectionsNeverBlockAValidRequest) {
    // More slow senders than worker and socket threads together, each half way through a
    // request and adding a header line now and then.
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 40; ++i) {
        slow.push_back(std::make_unique<RawConnection>(_http->port()));
        ASSERT_TRUE(slow.back()->connected());
        ASSERT_TRUE(slow.back()->sendAll("POST /v3/hello HTTP/1.1\r\nHost: x\r\n"));
    }
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        for (int round = 0; round < 5 && !done; ++round) {
            for (auto& c : slow)
                c->sendAll("X-Slow: " + std::to_string(round) + "\r\n");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    int uid = createUser();
    ASSERT_GT(uid, 0);
    for (int i = 0; i < 10; ++i) {
        Reply reply = upload(uid, i + 1, recordJson(i, i));
        ASSERT_EQ(reply.status, 200) << i;
        EXPECT_TRUE(reply.hashVerifies());
    }
    done = true;
    trickle.join();
}

TEST_F(HttpLimitsTest, TricklingSenderIsCutOffAtTheWholeRequestDeadline) {
    RawConnection c(_http->port(), 500);
    ASSERT_TRUE(c.sendAll("GET /v3/hello HTTP/1.1\r\nHost: x\r\n"));
    // A line every 100 ms for up to 6 s: a deadline restarted by each line would never pass.
    bool closed = false;
    for (int i = 0; i < 12 && !closed; ++i) {
        c.sendAll("X-Slow: " + std::to_string(i) + "\r\n");
        closed = c.closedByPeer();
    }
    EXPECT_TRUE(closed);
}

TEST_F(HttpLimitsTest, OversizedChunkedBodyIsRefusedWithoutBeingRead) {
    RawConnection c(_http->port());
    ASSERT_TRUE(c.sendAll("POST /v3/x HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"));
    // The answer is read while the body is still being sent.
    std::string response;
    std::thread reader([&] { response = c.readResponse(); });
    const std::string chunk = "10000\r\n" + std::string(0x10000, 'a') + "\r\n";
    size_t sentBytes = 0;
    const size_t totalBytes = 256u * 1024 * 1024;
    while (sentBytes < totalBytes && c.sendAll(chunk))
        sentBytes += chunk.size();
    reader.join();
    expectSignedRefusal(response, 413, server::kErrorTooLarge);
    // The server stopped reading soon after the limit: the rest of the 256 MB was refused by a
    // closed connection, not buffered.
    EXPECT_LT(sentBytes, totalBytes / 4);
}

TEST_F(HttpLimitsTest, RequestsBeyondTheLimitsAreRefusedWithTheSignedForm) {
    struct Case {
        const char* name;
        std::string request;
        int status;
        int error;
    };
    std::string manyHeaders;
    for (int i = 0; i < 150; ++i)
        manyHeaders += "X-H" + std::to_string(i) + ": 1\r\n";
    const std::vector<Case> cases = {
        {"claimed length", "POST /v3/x HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000000\r\n\r\n",
         413, server::kErrorTooLarge},
        {"chunked just over",
         "POST /v3/x HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n40001\r\n" +
             std::string(0x40001, 'b') + "\r\n0\r\n\r\n",
         413, server::kErrorTooLarge},
        {"long header",
         "GET /v3/x HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(20000, 'c') + "\r\n\r\n", 431,
         server::kErrorBadRequest},
        {"many headers", "GET /v3/x HTTP/1.1\r\nHost: x\r\n" + manyHeaders + "\r\n", 431,
         server::kErrorBadRequest},
        {"unreadable", "NOT HTTP AT ALL\r\n\r\n", 400, server::kErrorBadRequest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection connection(_http->port());
        connection.sendAll(c.request);
        expectSignedRefusal(connection.readResponse(), c.status, c.error);
    }
}

TEST_F(HttpLimitsTest, OversizedOrCrowdedTrailersAreRefusedAndTheServerGoesOn) {
    struct Case {
        const char* name;
        std::string trailer;
    };
    std::string crowded;
    for (int i = 0; i < 3000; ++i)
        crowded += "T" + std::to_string(i) + ": 1\r\n";
    std::string crowdedShort;
    for (int i = 0; i < 3000; ++i)
        crowdedShort += "t:\r\n";
    const std::vector<Case> cases = {
        {"65,534-byte field", "X-Big: " + std::string(65534, 'v') + "\r\n"},
        {"65,535-byte field", "X-Big: " + std::string(65535, 'v') + "\r\n"},
        {"3,000 fields", crowded},
        {"3,000 short fields", crowdedShort},
        {"header limit in one field", "X-Big: " + std::string(17000, 'v') + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection connection(_http->port());
        connection.sendAll(
            "POST /v3/hello HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
            "3\r\nabc\r\n0\r\n" +
            c.trailer + "\r\n");
        expectSignedRefusal(connection.readResponse(), 431, server::kErrorBadRequest);
        EXPECT_TRUE(connection.closedByPeer());
        // A valid request on a new connection is still answered.
        RawConnection next(_http->port());
        ASSERT_TRUE(next.sendAll("GET /v3/hello HTTP/1.1\r\nHost: x\r\n\r\n"));
        EXPECT_EQ(statusOf(next.readResponse()), 200);
    }
}

TEST_F(HttpLimitsTest, SmallTrailersWithinTheLimitsAreServed) {
    RawConnection c(_http->port());
    ASSERT_TRUE(
        c.sendAll("POST /v3/hello HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
                  "3\r\nabc\r\n0\r\nX-Checksum: 1\r\n\r\n"));
    EXPECT_EQ(statusOf(c.readResponse()), 200);
}

TEST_F(HttpLimitsTest, ChunkedBodyWithinTheLimitIsServed) {
    RawConnection c(_http->port());
    ASSERT_TRUE(
        c.sendAll("POST /v3/hello HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
                  "3\r\nabc\r\n0\r\n\r\n"));
    std::string response = c.readResponse();
    EXPECT_EQ(statusOf(response), 200) << response;
}

class ConnectionCapTest : public HttpLimitsTest {
protected:
    server::HttpLimits httpLimits() const override {
        server::HttpLimits limits = HttpLimitsTest::httpLimits();
        limits.maxConnections = 4;
        limits.requestDeadline = std::chrono::milliseconds(10000);
        return limits;
    }
};

TEST_F(ConnectionCapTest, ConnectionsBeyondTheCapGetA503AndTheCapFreesAgain) {
    _client.reset();
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<RawConnection>(_http->port()));
        ASSERT_TRUE(held.back()->sendAll("GET /v3/hello HTTP/1.1\r\nHost: x\r\n\r\n"));
        ASSERT_EQ(statusOf(held.back()->readResponse()), 200);
    }
    {
        RawConnection extra(_http->port());
        extra.sendAll("GET /v3/hello HTTP/1.1\r\nHost: x\r\n\r\n");
        expectSignedRefusal(extra.readResponse(), 503, server::kErrorStorage);
    }
    held.pop_back();
    // The server notices the closed connections; then a new one is served again.
    for (int i = 0; i < 200 && _http->openConnections() > 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    RawConnection again(_http->port());
    again.sendAll("GET /v3/hello HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(statusOf(again.readResponse()), 200);
}

}  // namespace
}  // namespace servertest

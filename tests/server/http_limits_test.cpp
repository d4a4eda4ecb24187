// The transport's limits: slow senders, oversized bodies in every encoding, oversized headers,
// the connection cap, and the signed form of every refusal. Raw sockets send exactly the bytes
// each case needs.

#include <atomic>
#include <thread>

#include "RawConnection.h"
#include "ServerFixture.h"

namespace servertest {
namespace {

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

class PerAddressTest : public HttpLimitsTest {
protected:
    server::HttpLimits httpLimits() const override {
        server::HttpLimits limits = HttpLimitsTest::httpLimits();
        limits.maxConnections = 100;
        limits.maxConnectionsPerAddress = 8;
        limits.maxBodyBytesInFlight = 1024 * 1024;
        limits.requestDeadline = std::chrono::milliseconds(10000);
        return limits;
    }
};

TEST_F(PerAddressTest, OneSenderHoldingConnectionsLeavesTheOthersServed) {
    // The hostile sender (127.0.0.2) opens far more connections than the cap and holds them.
    std::vector<std::unique_ptr<RawConnection>> held;
    int refused = 0;
    for (int i = 0; i < 150; ++i) {
        held.push_back(std::make_unique<RawConnection>(_http->port(), 500, "127.0.0.2"));
        ASSERT_TRUE(held.back()->connected());
        held.back()->sendAll("GET /v3/hello HTTP/1.1\r\nHost: x\r\n");
    }
    for (auto& c : held) {
        std::string response = c->readResponse();
        if (!response.empty())
            expectSignedRefusal(response, 503, server::kErrorStorage);
        if (!response.empty() || c->closedByPeer())
            ++refused;
    }
    EXPECT_EQ(refused, 150 - 8);
    // Honest senders at other addresses are all served.
    for (int i = 0; i < 20; ++i) {
        RawConnection honest(_http->port(), 5000, ("127.0.1." + std::to_string(i + 1)).c_str());
        ASSERT_TRUE(honest.sendAll("GET /v3/hello HTTP/1.1\r\nHost: x\r\n\r\n"));
        EXPECT_EQ(statusOf(honest.readResponse()), 200) << i;
    }
}

TEST_F(PerAddressTest, BodiesInFlightAreCappedBeforeTheyAreRead) {
    // Slow senders each claim a 200 KB body and send a little of it: five fit in the 1 MB cap,
    // the sixth is refused at once, before any of its body is read.
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 5; ++i) {
        slow.push_back(std::make_unique<RawConnection>(
            _http->port(), 300, ("127.0.2." + std::to_string(i + 1)).c_str()));
        ASSERT_TRUE(slow.back()->sendAll(
            "POST /v3/hello HTTP/1.1\r\nHost: x\r\nContent-Length: 204800\r\n\r\nabc"));
    }
    for (auto& c : slow)
        EXPECT_EQ(c->readResponse(), "");  // still being read: no answer yet
    RawConnection sixth(_http->port(), 5000, "127.0.2.9");
    ASSERT_TRUE(
        sixth.sendAll("POST /v3/hello HTTP/1.1\r\nHost: x\r\nContent-Length: 204800\r\n\r\n"));
    expectSignedRefusal(sixth.readResponse(), 503, server::kErrorStorage);
    // Small bodies and requests without one still pass; once the slow ones go, room returns.
    RawConnection small(_http->port(), 5000, "127.0.2.10");
    ASSERT_TRUE(small.sendAll("GET /v3/hello HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_EQ(statusOf(small.readResponse()), 200);
    slow.clear();
    for (int i = 0; i < 200; ++i) {
        RawConnection again(_http->port(), 5000, "127.0.2.11");
        again.sendAll("POST /v3/hello HTTP/1.1\r\nHost: x\r\nContent-Length: 204800\r\n\r\n" +
                      std::string(204800, 'a'));
        if (statusOf(again.readResponse()) == 200)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "the body cap never freed";
}

class BehindBalancerTest : public PerAddressTest {
protected:
    server::HttpLimits httpLimits() const override {
        server::HttpLimits limits = PerAddressTest::httpLimits();
        limits.clientAddressHeader = "X-Forwarded-For";
        return limits;
    }
};

TEST_F(BehindBalancerTest, TheBalancerHeaderNamesTheSenderWhoseRequestsAreCounted) {
    // All connections come from the balancer (127.0.0.1): more than the per-address limit of
    // them are served, while one sender may have only so many requests in progress.
    std::vector<std::unique_ptr<RawConnection>> fromOneSender;
    for (int i = 0; i < 12; ++i) {
        fromOneSender.push_back(std::make_unique<RawConnection>(_http->port(), 500));
        fromOneSender.back()->sendAll(
            "POST /v3/hello HTTP/1.1\r\nHost: x\r\nX-Forwarded-For: 1.2.3.4, 198.51.100.7\r\n"
            "Content-Length: 10\r\n\r\n");
    }
    int refused = 0;
    for (auto& c : fromOneSender) {
        std::string response = c->readResponse();
        if (statusOf(response) == 503)
            ++refused;
    }
    EXPECT_EQ(refused, 12 - 8);
    for (int i = 0; i < 12; ++i) {
        RawConnection other(_http->port());
        other.sendAll("GET /v3/hello HTTP/1.1\r\nHost: x\r\nX-Forwarded-For: 198.51.100." +
                      std::to_string(10 + i) + "\r\n\r\n");
        EXPECT_EQ(statusOf(other.readResponse()), 200) << i;
    }
}

}  // namespace
}  // namespace servertest

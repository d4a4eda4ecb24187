#pragma once

// Plain HTTP messages as the event-driven server hands them to a request handler and takes the
// answer back, so that handlers stay independent of the HTTP library.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

struct HttpRequest {
    std::string method;  // as sent, e.g. "GET"
    std::string target;  // raw request target, not decoded
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string peerAddress;  // the connecting address, e.g. "127.0.0.1"

    // The first value of a header (names compare case-insensitively); empty when absent.
    std::string header(std::string_view name) const;
};

struct HttpResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;  // Content-Length is added
    std::string body;
};

// The sender of a request behind the operator's own load balancer: the last entry of the value
// of its address header ("X-Forwarded-For"), which the balancer appends (entries before it come
// from the sender and prove nothing); `peer` when the value holds no entry.
std::string senderAddress(std::string_view headerValue, const std::string& peer);

// Runs on a worker thread and may block (for example on the database).
using HttpHandler = std::function<HttpResponse(const HttpRequest&)>;
// The answer to a request the server refuses itself: 400 unreadable, 408 too slow, 413 body too
// large, 431 header too large, 500 handler failure, 503 too many connections.
using HttpRefusal = std::function<HttpResponse(int status)>;

struct HttpLimits {
    // From the first byte awaited to the last byte of the body: slow senders are cut off.
    std::chrono::milliseconds requestDeadline{10000};
    std::chrono::milliseconds writeDeadline{10000};
    size_t maxBodyBytes = 256 * 1024;   // for every transfer encoding, chunked included
    size_t maxHeaderBytes = 16 * 1024;  // request line and every header line together
    size_t maxHeaderCount = 100;
    size_t maxConnections = 10000;  // further connections are answered 503 and closed
    // Connections one address may hold; further ones from it are answered 503 and closed.
    // With clientAddressHeader set (behind the operator's load balancer, whose own connections
    // carry everyone's requests) the limit counts each sender's requests in progress instead.
    size_t maxConnectionsPerAddress = 64;
    std::string clientAddressHeader;
    // Bytes of request bodies being read or handled at once: a request whose claimed body
    // (chunked: the body limit) would pass it is answered 503 before its body is read.
    size_t maxBodyBytesInFlight = 64 * 1024 * 1024;
    int ioThreads = 2;              // threads that read and write sockets
    int workerThreads = 8;          // threads that run the handler
};

}  // namespace server

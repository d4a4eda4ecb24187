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
    int ioThreads = 2;              // threads that read and write sockets
    int workerThreads = 8;          // threads that run the handler
};

}  // namespace server

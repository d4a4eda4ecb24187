#pragma once

// The backend's HTTP front: the event-driven server on one address and port, every request
// handed to BackendApi, its answer sent with the hash headers. Refusals the server makes itself
// (too slow, too large, too many connections) get the same signed JSON form.

#include <string>

#include "server/core/BackendApi.h"
#include "server/core/EventHttpServer.h"

namespace server {

// Largest request body accepted, whatever its transfer encoding.
constexpr size_t kMaxRequestBytes = 256 * 1024;

// The limits the backend serves with; worker threads as given (at least one).
HttpLimits backendHttpLimits(int workerThreads);

// The backend's calls as an HTTP handler, and its signed form of the server's refusals. With a
// clientAddressHeader (such as "X-Forwarded-For", set only behind the operator's own load
// balancer) the sender's address is taken from it.
HttpHandler backendHttpHandler(BackendApi& api, const std::string& clientAddressHeader = {});
HttpRefusal backendHttpRefusal(BackendApi& api);

class HttpServer {
public:
    // With a webOrigin, that origin's page may call the backend (see WebOrigin.h).
    HttpServer(BackendApi& api, Logger& log, HttpLimits limits = backendHttpLimits(8),
               const std::string& clientAddressHeader = {}, const std::string& webOrigin = {});
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds the address; port 0 picks a free port. Returns the bound port, or -1.
    int bind(const std::string& address, int port) { return _server.bind(address, port); }
    // Starts serving on threads of its own.
    bool start() { return _server.start(); }
    // Stops serving and joins the threads. Safe to call more than once.
    void stop() { _server.stop(); }

    // Graceful stop, see EventHttpServer::drain.
    void drain(std::chrono::milliseconds timeout) { _server.drain(timeout); }

    int port() const { return _server.port(); }
    size_t openConnections() const { return _server.openConnections(); }
    uint64_t refusedConnections() const { return _server.refusedConnections(); }

private:
    EventHttpServer _server;
};

}  // namespace server

#pragma once

// An event-driven HTTP/1.1 server (Boost.Beast on Boost.Asio): a few threads wait on every
// socket at once, so idle and slow connections hold no thread; complete requests go to a pool
// of worker threads that run the handler. Each request must arrive whole within its deadline
// and within the header and body limits; beyond the connection cap new connections get the 503
// refusal and are closed. Any handler can be served, the backend's and others.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "server/core/HttpMessage.h"
#include "server/core/Logger.h"

namespace boost::asio::ssl {
class context;
}

namespace server {

class EventHttpServer {
public:
    // A refusal may be empty: the server then answers with a plain text body.
    EventHttpServer(HttpHandler handler, HttpRefusal refusal, HttpLimits limits, Logger& log);
    ~EventHttpServer();
    EventHttpServer(const EventHttpServer&) = delete;
    EventHttpServer& operator=(const EventHttpServer&) = delete;

    // Binds and listens on the address; port 0 picks a free port. Returns the bound port, or -1.
    int bind(const std::string& address, int port);
    // Every connection speaks TLS with this context (see TlsServerContext.h); plain HTTP on the
    // port then gets no answer. Before start; false once started.
    bool serveTls(std::shared_ptr<boost::asio::ssl::context> context);
    // Starts the socket and worker threads. False when not bound or already started.
    bool start();
    // Stops accepting, closes every connection and joins the threads; requests in a handler
    // finish first. Safe to call more than once.
    void stop();

    // Graceful stop: stops accepting, closes idle connections, lets the requests under way be
    // answered (each connection then closes) for up to `timeout`, then stops as above.
    void drain(std::chrono::milliseconds timeout);

    int port() const;
    // Connections open right now (refused ones included until they are closed).
    size_t openConnections() const;
    // Connections refused since the start because the cap was reached (metrics).
    uint64_t refusedConnections() const;

    // The server's state, defined with its connections in the source file.
    struct Impl;

private:
    std::unique_ptr<Impl> _impl;
};

}  // namespace server

#pragma once

// Carries the console over the backend's event-driven HTTP server on its own address and port
// (loopback by default): each request becomes a ConsoleRequest for Console::handle and its
// answer is sent as it stands. Slow connections hold no thread, and a body over the limit is
// refused before it is read.

#include <string>
#include <vector>

#include "server/core/EventHttpServer.h"
#include "server/core/console/Console.h"

namespace server {

// Largest request body the console accepts.
constexpr size_t kMaxConsoleRequestBytes = 64 * 1024;

// The limits the console serves with: whole requests within 10 s, bodies up to
// kMaxConsoleRequestBytes, a few handler threads (operators are few).
HttpLimits consoleHttpLimits();

// The names a request's Host may carry for a console listening on `listenAddress`:
// "localhost", the address itself (IPv6 in brackets) or, for a wildcard address, every address
// of this machine's interfaces, and `configuredName` when set.
std::vector<std::string> consoleHostNames(const std::string& listenAddress,
                                          const std::string& configuredName);

class ConsoleServer {
public:
    ConsoleServer(Console& console, Logger& log, HttpLimits limits = consoleHttpLimits());
    ConsoleServer(const ConsoleServer&) = delete;
    ConsoleServer& operator=(const ConsoleServer&) = delete;

    // Binds the address; port 0 picks a free port. Returns the bound port, or -1.
    int bind(const std::string& address, int port) { return _server.bind(address, port); }
    // Serves HTTPS only, with this certificate and key (TlsServerContext.h). Before start.
    bool serveTls(std::shared_ptr<boost::asio::ssl::context> tls) {
        return _server.serveTls(std::move(tls));
    }
    // Starts serving on threads of its own.
    bool start() { return _server.start(); }
    // Stops serving and joins the threads. Safe to call more than once.
    void stop() { _server.stop(); }

    int port() const { return _server.port(); }

private:
    EventHttpServer _server;
};

}  // namespace server

#pragma once

// Carries the console over cpp-httplib on its own address and port (loopback by default): each
// request becomes a ConsoleRequest for Console::handle and its answer is sent as it stands.

#include <httplib.h>

#include <string>
#include <thread>

#include "server/core/console/Console.h"

namespace server {

// Largest request body the console accepts.
constexpr size_t kMaxConsoleRequestBytes = 64 * 1024;

class ConsoleServer {
public:
    explicit ConsoleServer(Console& console);
    ~ConsoleServer();
    ConsoleServer(const ConsoleServer&) = delete;
    ConsoleServer& operator=(const ConsoleServer&) = delete;

    // Binds the address; port 0 picks a free port. Returns the bound port, or -1.
    int bind(const std::string& address, int port);
    // Starts serving on a thread and waits until the server accepts (up to about 5 s).
    bool start();
    // Stops serving and joins the thread. Safe to call more than once.
    void stop();

    int port() const { return _port; }

private:
    Console& _console;
    httplib::Server _server;
    std::thread _thread;
    int _port = -1;
};

}  // namespace server

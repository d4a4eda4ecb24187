#pragma once

// The backend's HTTP front: cpp-httplib on one address and port, every GET and POST handed to
// BackendApi, its answer sent with the hash headers. Runs its accept loop on a thread of its own.

#include <httplib.h>

#include <string>
#include <thread>

#include "server/core/BackendApi.h"

namespace server {

// Largest request body accepted; larger ones are refused before they are read.
constexpr size_t kMaxRequestBytes = 256 * 1024;

class HttpServer {
public:
    HttpServer(BackendApi& api, Logger& log);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds the address; port 0 picks a free port. Returns the bound port, or -1.
    int bind(const std::string& address, int port);
    // Starts serving on a thread and waits until the server accepts (up to about 5 s).
    bool start();
    // Stops serving and joins the thread. Safe to call more than once.
    void stop();

    int port() const { return _port; }

private:
    BackendApi& _api;
    Logger& _log;
    httplib::Server _server;
    std::thread _thread;
    int _port = -1;
};

}  // namespace server

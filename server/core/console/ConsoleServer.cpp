/*
 * Runs an httplib server on a thread of its own and translates between it and the console. Each
 * GET or POST, whatever its path, is copied into a ConsoleRequest, handed to the console, and the
 * answer is copied back. A successful bind must come before start, which serves the socket already
 * bound. Stopping ends the listening loop and joins the thread, and the destructor does the same.
 */
#include "server/core/console/ConsoleServer.h"

#include <cctype>
#include <chrono>

namespace server {

namespace {

std::string lowerCase(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void send(httplib::Response& res, const ConsoleResponse& answer) {
    res.status = answer.status;
    std::string type = "text/plain";
    // Content-Type goes to set_content, which sets that header itself; the others are added as
    // they come.
    for (const auto& [name, value] : answer.headers) {
        if (name == "Content-Type")
            type = value;
        else
            res.set_header(name, value);
    }
    res.set_content(answer.body, type);
}

}  // namespace

ConsoleServer::ConsoleServer(Console& console) : _console(console) {
    _server.set_tcp_nodelay(true);
    _server.set_payload_max_length(kMaxConsoleRequestBytes);
    _server.set_read_timeout(10, 0);
    _server.set_write_timeout(10, 0);
    _server.set_keep_alive_timeout(5);

    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        ConsoleRequest request;
        request.method = req.method;
        request.path = req.path;
        for (const auto& [name, value] : req.params)
            request.query.emplace(name, value);
        // ConsoleRequest::header looks names up in lower case. When a name is repeated, emplace
        // keeps the first value.
        for (const auto& [name, value] : req.headers)
            request.headers.emplace(lowerCase(name), value);
        request.body = req.body;
        request.peer = req.remote_addr;
        send(res, _console.handle(request));
    };
    // Unlike ".", this pattern also matches line breaks, so a decoded path holding one still
    // reaches the handler.
    _server.Get(R"([\s\S]*)", handler);
    _server.Post(R"([\s\S]*)", handler);
    _server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            res.status = 500;
            res.set_content("{\"error\":\"internal error\"}", "application/json");
        });
}

ConsoleServer::~ConsoleServer() {
    stop();
}

int ConsoleServer::bind(const std::string& address, int port) {
    if (port == 0)
        _port = _server.bind_to_any_port(address);
    else
        _port = _server.bind_to_port(address, port) ? port : -1;
    return _port;
}

bool ConsoleServer::start() {
    // A negative port means nothing is bound, and a joinable thread means serving was already
    // started.
    if (_port < 0 || _thread.joinable())
        return false;
    _thread = std::thread([this] { _server.listen_after_bind(); });
    for (int i = 0; i < 500; ++i) {
        if (_server.is_running())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return _server.is_running();
}

void ConsoleServer::stop() {
    _server.stop();
    if (_thread.joinable())
        _thread.join();
}

}  // namespace server

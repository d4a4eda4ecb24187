#include "server/core/HttpServer.h"

#include <chrono>

namespace server {

namespace {

void send(httplib::Response& res, const ApiResponse& answer) {
    res.status = answer.status;
    res.set_header("X-Zun-Hash", answer.hash);
    res.set_header("X-Zun-Hash-Prefix", answer.hashPrefix);
    res.set_header("Cache-Control", "no-store");
    res.set_content(answer.body, "application/json; charset=utf-8");
}

}  // namespace

HttpServer::HttpServer(BackendApi& api, Logger& log) : _api(api), _log(log) {
    // Without it every answer waits for the peer's delayed acknowledgement (about 40 ms).
    _server.set_tcp_nodelay(true);
    _server.set_payload_max_length(kMaxRequestBytes);
    _server.set_read_timeout(10, 0);
    _server.set_write_timeout(10, 0);
    _server.set_keep_alive_timeout(5);

    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        ApiRequest request;
        request.method = req.method;
        request.target = req.target;
        request.hash = req.get_header_value("X-Zun-Hash");
        request.body = req.body;
        send(res, _api.handle(request));
    };
    // Every path reaches the handler, which routes on the undecoded target itself.
    _server.Get(R"([\s\S]*)", handler);
    _server.Post(R"([\s\S]*)", handler);

    // Answers the library makes itself (unknown method, oversized body, unreadable request)
    // get the same signed JSON form.
    httplib::Server::HandlerWithResponse onError = [this](const httplib::Request&,
                                                          httplib::Response& res) {
        if (!res.body.empty())
            return httplib::Server::HandlerResponse::Unhandled;
        int status = res.status;
        int error = status == 413                    ? kErrorTooLarge
                    : status == 404 || status == 405 ? kErrorNotFound
                                                     : kErrorBadRequest;
        ApiResponse answer = _api.errorResponse(error, "request refused");
        send(res, answer);
        res.status = status;
        return httplib::Server::HandlerResponse::Handled;
    };
    _server.set_error_handler(onError);
    _server.set_exception_handler(
        [this](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            _log.error("request failed with an exception");
            send(res, _api.errorResponse(kErrorStorage, "internal error"));
        });
}

HttpServer::~HttpServer() {
    stop();
}

int HttpServer::bind(const std::string& address, int port) {
    if (port == 0) {
        _port = _server.bind_to_any_port(address);
    } else {
        _port = _server.bind_to_port(address, port) ? port : -1;
    }
    return _port;
}

bool HttpServer::start() {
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

void HttpServer::stop() {
    _server.stop();
    if (_thread.joinable())
        _thread.join();
}

}  // namespace server

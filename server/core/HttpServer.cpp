#include "server/core/HttpServer.h"

#include <algorithm>

#include "server/core/WebOrigin.h"

namespace server {

namespace {

HttpResponse toHttp(ApiResponse&& answer) {
    HttpResponse response;
    response.status = answer.status;
    response.headers = {{"X-Zun-Hash", std::move(answer.hash)},
                        {"X-Zun-Hash-Prefix", std::move(answer.hashPrefix)},
                        {"Cache-Control", "no-store"},
                        {"Content-Type", "application/json; charset=utf-8"}};
    response.body = std::move(answer.body);
    return response;
}

// The sender: the last entry of the configured header, which the operator's own load balancer
// appends (the entries before it come from the sender and prove nothing), else the peer.
std::string clientAddress(const HttpRequest& req, const std::string& header) {
    if (!header.empty()) {
        std::string value = req.header(header);
        size_t comma = value.rfind(',');
        std::string last = comma == std::string::npos ? value : value.substr(comma + 1);
        size_t begin = last.find_first_not_of(" \t");
        size_t end = last.find_last_not_of(" \t");
        if (begin != std::string::npos)
            return last.substr(begin, end - begin + 1);
    }
    return req.peerAddress;
}

}  // namespace

HttpLimits backendHttpLimits(int workerThreads) {
    HttpLimits limits;
    limits.maxBodyBytes = kMaxRequestBytes;
    limits.workerThreads = std::max(1, workerThreads);
    return limits;
}

HttpHandler backendHttpHandler(BackendApi& api, const std::string& clientAddressHeader) {
    return [&api, clientAddressHeader](const HttpRequest& req) {
        ApiRequest request;
        request.method = req.method;
        request.target = req.target;
        request.hash = req.header("X-Zun-Hash");
        request.body = req.body;
        request.playerHash = req.header("X-Zun-Player-Hash");
        request.clientAddress = clientAddress(req, clientAddressHeader);
        return toHttp(api.handle(request));
    };
}

HttpRefusal backendHttpRefusal(BackendApi& api) {
    return [&api](int status) {
        // A busy server is not maintenance: the game retries a failed call later, whereas
        // -503 would tell it the backend is closed.
        int error = status == 413   ? kErrorTooLarge
                    : status >= 500 ? kErrorStorage
                                    : kErrorBadRequest;
        const char* message = status == 503   ? "server busy"
                              : status >= 500 ? "internal error"
                                              : "request refused";
        HttpResponse response = toHttp(api.errorResponse(error, message));
        response.status = status;
        return response;
    };
}

HttpServer::HttpServer(BackendApi& api, Logger& log, HttpLimits limits,
                       const std::string& clientAddressHeader, const std::string& webOrigin)
    : _server(withWebOrigin(backendHttpHandler(api, clientAddressHeader), webOrigin),
              backendHttpRefusal(api), limits, log) {}

}  // namespace server

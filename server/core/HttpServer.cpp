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

// The sender: named by the configured header (behind the operator's load balancer), else the
// peer.
std::string clientAddress(const HttpRequest& req, const std::string& header) {
    return header.empty() ? req.peerAddress : senderAddress(req.header(header), req.peerAddress);
}

// The header naming the sender: the one given, else the one of the limits. The limits count
// senders by the same header the handler names them by.
std::string addressHeader(const HttpLimits& limits, const std::string& given) {
    return given.empty() ? limits.clientAddressHeader : given;
}

HttpLimits withAddressHeader(HttpLimits limits, const std::string& given) {
    limits.clientAddressHeader = addressHeader(limits, given);
    return limits;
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
    : _server(withWebOrigin(backendHttpHandler(api, addressHeader(limits, clientAddressHeader)),
                            webOrigin),
              backendHttpRefusal(api), withAddressHeader(limits, clientAddressHeader), log) {}

}  // namespace server

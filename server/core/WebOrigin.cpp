/*
 * Compares the Origin header of a request byte for byte with the one configured origin. A
 * preflight from that origin is answered at once with 204; other requests run through the wrapped
 * handler, whose response then gets the CORS headers if the origin matched.
 */
#include "server/core/WebOrigin.h"

#include <utility>

namespace server {

bool isWebOrigin(const std::string& origin) {
    std::string rest;
    if (origin.rfind("https://", 0) == 0)
        rest = origin.substr(8);
    else if (origin.rfind("http://", 0) == 0)
        rest = origin.substr(7);
    else
        return false;
    if (rest.empty())
        return false;
    for (char c : rest) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ':' ||
                             c == '[' || c == ']';
        if (!allowed)
            return false;
    }
    return true;
}

HttpHandler withWebOrigin(HttpHandler handler, const std::string& origin) {
    if (origin.empty())
        return handler;
    return [handler = std::move(handler), origin](const HttpRequest& req) {
        const bool allowed = req.header("Origin") == origin;
        if (allowed && req.method == "OPTIONS") {
            HttpResponse preflight;
            preflight.status = 204;
            preflight.headers = {{"Access-Control-Allow-Origin", origin},
                                 {"Access-Control-Allow-Methods", "GET, POST"},
                                 {"Access-Control-Allow-Headers", kWebAllowedHeaders},
                                 {"Access-Control-Max-Age", "600"},
                                 {"Vary", "Origin"}};
            return preflight;
        }
        // An OPTIONS request from another origin also comes here, like an ordinary call.
        HttpResponse response = handler(req);
        // Caches must not hand one origin's answer to another.
        response.headers.emplace_back("Vary", "Origin");
        if (allowed) {
            response.headers.emplace_back("Access-Control-Allow-Origin", origin);
            response.headers.emplace_back("Access-Control-Expose-Headers", kWebExposedHeaders);
        }
        return response;
    };
}

}  // namespace server

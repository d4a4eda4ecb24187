#pragma once

// Cross-origin access for the game's web page: when the page is served from another origin than
// the backend, the browser sends the page's origin with each call and asks first (an OPTIONS
// request) whether the signed headers may be sent. Only the one configured origin is answered
// with the CORS headers; any other origin gets none, so the browser keeps its calls from
// reading answers. The hash headers of the answers are exposed to the page.

#include <string>

#include "server/core/HttpMessage.h"

namespace server {

// The request headers the game sends and the answer headers it reads.
inline constexpr const char* kWebAllowedHeaders = "Content-Type, X-Zun-Hash, X-Zun-Player-Hash";
inline constexpr const char* kWebExposedHeaders = "X-Zun-Hash, X-Zun-Hash-Prefix";

// The handler with CORS for `origin` (such as "https://play.example.com"); an empty origin
// returns the handler unchanged.
HttpHandler withWebOrigin(HttpHandler handler, const std::string& origin);

// True for an origin of the form scheme://host[:port] with scheme http or https and nothing
// after the host (no path, query or trailing slash), as browsers send it.
bool isWebOrigin(const std::string& origin);

}  // namespace server

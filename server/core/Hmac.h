#pragma once

// The HMAC-SHA1 of the backend's signatures as 40 lower-case hex digits: the same value as the
// game's cipher library gives, computed with OpenSSL, which is several times faster on the
// request path (three signatures a request).

#include <string>
#include <string_view>

namespace server {

std::string hmacSha1Hex(std::string_view key, std::string_view message);

}  // namespace server

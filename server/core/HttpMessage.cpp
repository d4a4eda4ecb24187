/*
 * Finds headers by linear scan; lengths are compared first because strncasecmp alone would accept
 * a mere prefix.
 */
#include "server/core/HttpMessage.h"

#include <strings.h>

namespace server {

std::string HttpRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0)
            return value;
    }
    return {};
}

}  // namespace server

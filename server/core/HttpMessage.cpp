/*
 * Looks up headers by linear scan and cuts the sender's address out of a comma-separated header
 * value.
 */
#include "server/core/HttpMessage.h"

#include <strings.h>

namespace server {

std::string HttpRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        // Equal sizes come first: strncasecmp alone would also accept a longer key that merely
        // starts with the name.
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0)
            return value;
    }
    return {};
}

std::string senderAddress(std::string_view headerValue, const std::string& peer) {
    size_t comma = headerValue.rfind(',');
    std::string_view last = comma == std::string_view::npos ? headerValue : headerValue.substr(comma + 1);
    size_t begin = last.find_first_not_of(" \t");
    if (begin == std::string_view::npos)
        return peer;
    size_t end = last.find_last_not_of(" \t");
    // For "a, b " last is " b ", begin and end are both 1, giving "b".
    return std::string(last.substr(begin, end - begin + 1));
}

}  // namespace server

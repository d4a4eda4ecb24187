/*
 * Looks up headers and cookies in the console's plain request and answer structs, reading the raw
 * cookie header afresh on each call and giving an empty string for anything absent.
 */
#include "server/core/console/ConsoleHttp.h"

namespace server {

std::string ConsoleRequest::header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

std::string ConsoleRequest::cookie(const std::string& name) const {
    const std::string all = header("cookie");
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find(';', start);
        if (end == std::string::npos)
            end = all.size();
        // For "a=1; b=2" the second pass starts at 4, skips the space and compares the "b" at 5
        // with the wanted name.
        size_t first = all.find_first_not_of(' ', start);
        if (first < end) {
            size_t equals = all.find('=', first);
            if (equals < end && all.compare(first, equals - first, name) == 0 &&
                equals - first == name.size())
                return all.substr(equals + 1, end - equals - 1);
        }
        start = end + 1;
    }
    return {};
}

std::string ConsoleResponse::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (key == name)
            return value;
    }
    return {};
}

}  // namespace server

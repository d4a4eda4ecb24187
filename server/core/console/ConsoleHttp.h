#pragma once

// The console's requests and answers as plain data, independent of the HTTP server that carries
// them: the transport fills a ConsoleRequest and sends the ConsoleResponse back as it stands.

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace server {

struct ConsoleRequest {
    std::string method;                          // "GET", "POST", ...
    std::string path;                            // decoded path without the query, e.g. "/api/live"
    std::map<std::string, std::string> query;    // decoded query parameters
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    std::string peer;  // the client's address

    // A header's value, empty when absent (name in lower case).
    std::string header(const std::string& name) const;
    // A cookie's value from the "cookie" header, empty when absent.
    std::string cookie(const std::string& name) const;
};

struct ConsoleResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The value of a header set on the answer, empty when absent (names compared exactly).
    std::string header(const std::string& name) const;
};

}  // namespace server

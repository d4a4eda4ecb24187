#pragma once

// The arguments of ZUNInterface::request turned into an HTTP request: the header given as
// name + "@" + value, a second one in the same form in the extra argument (the player's
// signature of backend calls), the content type between two bars, POST when there is a body or a
// content type, GET otherwise. Option 8 marks a reachability check.

#include <string>
#include <utility>
#include <vector>

struct HttpRequestPlan {
    std::string url;
    bool post = false;
    std::vector<std::pair<std::string, std::string>> headers;  // name, value
    std::string contentType;                                   // empty: none
    std::string body;
    bool reachabilityCheck = false;
};

// Fills out; false with a reason (naming no argument's value) when the arguments cannot be sent
// as they are: the URL is not http or https, or a header or content type holds a line break,
// or the header lacks its "@" or its name.
bool buildHttpRequest(const std::string& url, const std::string& headers, const std::string& extra,
                      const std::string& postData, const std::string& contentType, int option,
                      HttpRequestPlan& out, std::string& reason);

// The text between the first and the last bar; the whole text when it has fewer than two bars.
std::string contentTypeFromArgument(const std::string& contentType);
// True for "http://" and "https://" URLs (scheme in any case) with a host and no control
// characters or spaces.
bool isWebUrl(const std::string& url);
// The URL without its query string, fragment and credentials, for log lines.
std::string urlForLog(const std::string& url);
// Only the scheme and host of the URL, for log lines about backend requests, whose paths
// carry the API key.
std::string originForLog(const std::string& url);

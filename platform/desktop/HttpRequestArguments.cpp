/*
 * Checks the raw string arguments of a request, turns them into an HttpRequestPlan and shortens
 * URLs for the log. buildHttpRequest tests the URL, then the two header arguments, then the
 * content type, and stops at the first failure with its reason. After a failure the plan may be
 * partly filled and must not be sent.
 */
#include "platform/desktop/HttpRequestArguments.h"

#include <algorithm>
#include <cctype>

#include "framework/ZUNInterface.h"

namespace {

// A carriage return or line feed would end the header line and make the rest count as another
// header. Tabs pass, and the cast to unsigned lets UTF-8 bytes through, which as negative chars
// would compare below 0x20.
bool hasLineBreakOrControl(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) {
        unsigned char u = static_cast<unsigned char>(c);
        return u < 0x20 && u != '\t';
    });
}

std::string trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return "";
    std::size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// The prefix must be given in lower case, because only s is lowered before the comparison.
bool startsWithNoCase(const std::string& s, const std::string& prefix) {
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i])
            return false;
    }
    return true;
}

// The characters HTTP allows in a header name, so a space or colon inside a name is refused.
bool isTokenChar(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u))
        return true;
    return std::string("!#$%&'*+-.^_`|~").find(c) != std::string::npos;
}

}  // namespace

std::string contentTypeFromArgument(const std::string& contentType) {
    std::size_t first = contentType.find('|');
    std::size_t last = contentType.rfind('|');
    // "|text/plain|" gives "text/plain" and "||" gives an empty type, but in "a|b" both searches
    // find the same bar and the text is kept whole.
    if (first == std::string::npos || first == last)
        return trim(contentType);
    return trim(contentType.substr(first + 1, last - first - 1));
}

bool isWebUrl(const std::string& url) {
    std::size_t schemeLength = 0;
    if (startsWithNoCase(url, "https://"))
        schemeLength = 8;
    else if (startsWithNoCase(url, "http://"))
        schemeLength = 7;
    else
        return false;
    for (char c : url) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f)
            return false;
    }
    std::size_t hostEnd = url.find_first_of("/?#", schemeLength);
    std::string authority = url.substr(
        schemeLength, hostEnd == std::string::npos ? std::string::npos : hostEnd - schemeLength);
    std::size_t at = authority.rfind('@');
    std::string host = at == std::string::npos ? authority : authority.substr(at + 1);
    return !host.empty() && host[0] != ':';
}

std::string urlForLog(const std::string& url) {
    std::string shown = url.substr(0, url.find_first_of("?#"));
    // Credentials in the authority part are not logged either.
    std::size_t scheme = shown.find("://");
    if (scheme != std::string::npos) {
        std::size_t start = scheme + 3;
        std::size_t end = shown.find('/', start);
        std::size_t at = shown.rfind('@', end == std::string::npos ? std::string::npos : end);
        if (at != std::string::npos && at >= start)
            shown.erase(start, at + 1 - start);
    }
    // Control characters would break the log line.
    for (char& c : shown) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            c = '?';
    }
    return shown;
}

std::string originForLog(const std::string& url) {
    std::string shown = urlForLog(url);
    std::size_t scheme = shown.find("://");
    // Without "://" only the text up to the first colon is kept, so "mailto:x" gives "mailto:" and
    // a text with no colon gives an empty string.
    if (scheme == std::string::npos)
        return shown.substr(0, shown.find(':') == std::string::npos ? 0 : shown.find(':') + 1);
    std::size_t end = shown.find('/', scheme + 3);
    return end == std::string::npos ? shown : shown.substr(0, end);
}

namespace {

// One "name@value" argument; an empty one adds nothing.
bool addHeaderArgument(const std::string& argument, HttpRequestPlan& out, std::string& reason) {
    if (argument.empty())
        return true;
    // Splits at the first '@', so the value may hold more of them: "X-A@b@c" gives the name "X-A"
    // and the value "b@c".
    std::size_t at = argument.find('@');
    if (at == std::string::npos) {
        reason = "header argument without '@'";
        return false;
    }
    std::string name = trim(argument.substr(0, at));
    std::string value = trim(argument.substr(at + 1));
    if (name.empty() || !std::all_of(name.begin(), name.end(), isTokenChar)) {
        reason = "malformed header name";
        return false;
    }
    // trim() removes only spaces and tabs, so even a line break at the very end of the value is
    // still found here.
    if (hasLineBreakOrControl(value)) {
        reason = "header value with a line break";
        return false;
    }
    out.headers.emplace_back(std::move(name), std::move(value));
    return true;
}

}  // namespace

bool buildHttpRequest(const std::string& url, const std::string& headers, const std::string& extra,
                      const std::string& postData, const std::string& contentType, int option,
                      HttpRequestPlan& out, std::string& reason) {
    // Clears whatever an earlier use left, above all its headers, since the calls below append.
    out = HttpRequestPlan();
    if (!isWebUrl(url)) {
        reason = "not an http or https URL";
        return false;
    }
    out.url = url;
    if (!addHeaderArgument(headers, out, reason) || !addHeaderArgument(extra, out, reason))
        return false;
    // Tests the whole argument before the parts outside the bars are dropped, so a line break
    // there is refused too.
    if (hasLineBreakOrControl(contentType)) {
        reason = "content type with a line break";
        return false;
    }
    out.contentType = contentTypeFromArgument(contentType);
    out.body = postData;
    out.post = !postData.empty() || !out.contentType.empty();
    out.reachabilityCheck = option == ZUNRequest::kOptionReachability;
    return true;
}

/*
 * Adapts the event-driven HTTP server to Console::handle: a handler turns the raw target, headers,
 * body and peer address into a ConsoleRequest, then moves the answer into an HttpResponse. A
 * target that does not decode gets a 400 before the console sees it, from the same refusal
 * function the server is given for what it turns away itself. Separately, consoleHostNames works
 * out the Host names the console may accept, parsing the listen address and, for a wildcard,
 * reading the machine's interfaces.
 */
#include "server/core/console/ConsoleServer.h"

#include <ifaddrs.h>
#include <netinet/in.h>

#include <boost/asio/ip/address.hpp>

#include <cctype>

#include "server/core/RequestTarget.h"

namespace server {

namespace {

// The cast matters where char is signed: std::tolower is undefined for negative values other than
// EOF.
std::string lowerCase(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A query component: "+" is a space, then "%" escapes. False for a malformed escape.
bool decodeQueryText(std::string_view text, std::string& out) {
    std::string spaced(text);
    // Spaces come before unescaping so that an escaped plus survives: "a%2Bb+c" gives "a+b c".
    for (char& c : spaced) {
        if (c == '+')
            c = ' ';
    }
    return percentDecode(spaced, out);
}

// Splits the raw target into the decoded path and query parameters (the first of a repeated
// name wins). False when an escape is malformed.
bool readTarget(const std::string& target, ConsoleRequest& request) {
    size_t question = target.find('?');
    std::string_view path = std::string_view(target).substr(0, question);
    if (!percentDecode(path, request.path))
        return false;
    if (question == std::string::npos)
        return true;
    std::string_view query = std::string_view(target).substr(question + 1);
    // Each turn cuts one pair off the front: "a=1&&b" stores a as "1", skips the empty pair, and
    // stores b with an empty value.
    while (!query.empty()) {
        size_t amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (pair.empty())
            continue;
        size_t equals = pair.find('=');
        std::string name, value;
        if (!decodeQueryText(pair.substr(0, equals), name) ||
            (equals != std::string_view::npos && !decodeQueryText(pair.substr(equals + 1), value)))
            return false;
        request.query.emplace(std::move(name), std::move(value));
    }
    return true;
}

HttpResponse toHttp(ConsoleResponse&& answer) {
    HttpResponse response;
    response.status = answer.status;
    response.headers = std::move(answer.headers);
    response.body = std::move(answer.body);
    return response;
}

// The answer to what the server refuses itself (too slow, too large, too many connections),
// in the console's JSON form and with its safety headers.
HttpResponse consoleRefusal(int status) {
    HttpResponse response;
    response.status = status;
    response.headers = {{"Content-Type", "application/json; charset=utf-8"},
                        {"Cache-Control", "no-store"},
                        {"X-Content-Type-Options", "nosniff"},
                        {"Content-Security-Policy", "default-src 'none'"}};
    // 503 is tested before the general 500 range, which would otherwise answer it as an internal
    // error.
    response.body = status == 503   ? "{\"error\":\"The console is busy. Try again shortly.\"}"
                    : status == 413 ? "{\"error\":\"Request too large.\"}"
                    : status >= 500 ? "{\"error\":\"internal error\"}"
                                    : "{\"error\":\"Request refused.\"}";
    return response;
}

std::string hostForm(const boost::asio::ip::address& address) {
    if (!address.is_v6())
        return address.to_string();
    // Appended in turn (prepending to a temporary trips gcc's -Wrestrict).
    std::string bracketed = "[";
    bracketed += address.to_string();
    bracketed += "]";
    return bracketed;
}

}  // namespace

HttpLimits consoleHttpLimits() {
    HttpLimits limits;
    limits.maxBodyBytes = kMaxConsoleRequestBytes;
    limits.maxConnections = 1000;
    limits.workerThreads = 4;
    limits.ioThreads = 1;
    // Room for 256 bodies of the largest size at once (16 MiB / 64 KiB), fewer than the
    // connections allowed.
    limits.maxBodyBytesInFlight = 16 * 1024 * 1024;
    return limits;
}

std::vector<std::string> consoleHostNames(const std::string& listenAddress,
                                          const std::string& configuredName) {
    std::vector<std::string> names = {"localhost"};
    if (!configuredName.empty())
        names.push_back(lowerCase(configuredName));
    boost::system::error_code ec;
    auto listen = boost::asio::ip::make_address(listenAddress, ec);
    // Text that is not an IP address adds no name of its own; localhost and any configured name
    // still hold.
    if (ec)
        return names;
    if (!listen.is_unspecified()) {
        names.push_back(hostForm(listen));
        return names;
    }
    ifaddrs* all = nullptr;
    if (getifaddrs(&all) != 0)
        return names;
    for (ifaddrs* a = all; a != nullptr; a = a->ifa_next) {
        // getifaddrs may list an interface without an address, so the pointer is checked before
        // its family is read.
        if (a->ifa_addr == nullptr)
            continue;
        if (a->ifa_addr->sa_family == AF_INET) {
            auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
            names.push_back(hostForm(boost::asio::ip::address_v4(ntohl(in->sin_addr.s_addr))));
        } else if (a->ifa_addr->sa_family == AF_INET6 && listen.is_v6()) {
            auto* in = reinterpret_cast<const sockaddr_in6*>(a->ifa_addr);
            boost::asio::ip::address_v6::bytes_type bytes;
            std::copy(std::begin(in->sin6_addr.s6_addr), std::end(in->sin6_addr.s6_addr),
                      bytes.begin());
            boost::asio::ip::address_v6 v6(bytes);
            if (!v6.is_link_local())
                names.push_back(hostForm(v6));
        }
    }
    // The names are copies, so the list can go once the loop ends.
    freeifaddrs(all);
    return names;
}

// The handler keeps a reference to the console, which must therefore outlive this server.
ConsoleServer::ConsoleServer(Console& console, Logger& log, HttpLimits limits)
    : _server(
          [&console](const HttpRequest& req) {
              ConsoleRequest request;
              request.method = req.method;
              if (!readTarget(req.target, request))
                  return consoleRefusal(400);
              // ConsoleRequest looks headers up in lower case; if two names become equal, emplace
              // keeps the first value.
              for (const auto& [name, value] : req.headers)
                  request.headers.emplace(lowerCase(name), value);
              request.body = req.body;
              request.peer = req.peerAddress;
              return toHttp(console.handle(request));
          },
          consoleRefusal, limits, log) {}

}  // namespace server

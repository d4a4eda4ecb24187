// The backend answers the one configured web origin with CORS headers, and no other.

#include <gtest/gtest.h>

#include <string>

#include "server/core/WebOrigin.h"

namespace {

constexpr const char* kOrigin = "http://127.0.0.1:8080";

// Returns the value of the first header whose name matches exactly, case included. The "(absent)"
// marker tells a header that was not sent from one sent with an empty value.
std::string headerOf(const server::HttpResponse& r, const std::string& name) {
    for (const auto& [key, value] : r.headers)
        if (key == name)
            return value;
    return "(absent)";
}

// The handler keeps a reference to the caller's counter, so the counter must outlive it. The two
// headers set here are the baseline for the header count in the test without a configured origin.
server::HttpHandler backend(int& calls) {
    return [&calls](const server::HttpRequest&) {
        ++calls;
        server::HttpResponse r;
        r.status = 200;
        r.headers = {{"X-Zun-Hash", "abc"}, {"X-Zun-Hash-Prefix", "p"}};
        r.body = "{\"error\":0}";
        return r;
    };
}

// An empty origin adds no header at all, rather than a header with an empty value.
server::HttpRequest request(const std::string& method, const std::string& origin) {
    server::HttpRequest req;
    req.method = method;
    req.target = "/v3/hello";
    if (!origin.empty())
        req.headers.emplace_back("origin", origin);
    return req;
}

TEST(WebOrigin, ConfiguredOriginGetsPreflightAndExposedHashHeaders) {
    int calls = 0;
    server::HttpHandler handler = server::withWebOrigin(backend(calls), kOrigin);

    server::HttpResponse preflight = handler(request("OPTIONS", kOrigin));
    EXPECT_EQ(preflight.status, 204);
    EXPECT_EQ(calls, 0) << "a preflight never reaches the API";
    EXPECT_EQ(headerOf(preflight, "Access-Control-Allow-Origin"), kOrigin);
    EXPECT_EQ(headerOf(preflight, "Access-Control-Allow-Headers"), server::kWebAllowedHeaders);
    EXPECT_EQ(headerOf(preflight, "Access-Control-Allow-Methods"), "GET, POST");

    // The counter goes from 0 to 1 across both requests, so only the POST was passed on. The
    // backend's body and its own header must survive next to the added ones.
    server::HttpResponse answer = handler(request("POST", kOrigin));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(answer.body, "{\"error\":0}");
    EXPECT_EQ(headerOf(answer, "X-Zun-Hash"), "abc");
    EXPECT_EQ(headerOf(answer, "Access-Control-Allow-Origin"), kOrigin);
    EXPECT_EQ(headerOf(answer, "Access-Control-Expose-Headers"), server::kWebExposedHeaders);
    // Tells caches that the answer depends on the request's Origin, so a copy stored for one
    // origin is not reused for another.
    EXPECT_EQ(headerOf(answer, "Vary"), "Origin");
}

TEST(WebOrigin, OtherOriginsAndPlainCallsGetNoCorsHeaders) {
    struct Case {
        const char* method;
        const char* origin;
    };
    const Case cases[] = {
        {"POST", "http://evil.example"},
        {"OPTIONS", "http://evil.example"},
        {"POST", "http://127.0.0.1:8081"},  // same host, other port
        {"GET", "HTTP://127.0.0.1:8080"},   // origins compare exactly
        {"GET", ""},                        // the desktop game sends none
    };
    // Counter and handler are new for each case, so the expected count is 1 every time. Even the
    // OPTIONS request is passed on here, because its origin is not the configured one.
    for (const Case& c : cases) {
        int calls = 0;
        server::HttpHandler handler = server::withWebOrigin(backend(calls), kOrigin);
        server::HttpResponse r = handler(request(c.method, c.origin));
        SCOPED_TRACE(std::string(c.method) + " from " + c.origin);
        EXPECT_EQ(calls, 1) << "the API answers as it would without CORS";
        EXPECT_EQ(headerOf(r, "Access-Control-Allow-Origin"), "(absent)");
        EXPECT_EQ(headerOf(r, "Access-Control-Expose-Headers"), "(absent)");
    }
}

TEST(WebOrigin, WithoutAConfiguredOriginNothingChanges) {
    int calls = 0;
    // The request carries an origin that would match if one were configured. A count of 2 means
    // that nothing was added to the backend's own headers, Vary included.
    server::HttpHandler handler = server::withWebOrigin(backend(calls), "");
    server::HttpResponse r = handler(request("POST", kOrigin));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(r.headers.size(), 2u);
}

TEST(WebOrigin, OnlyBareOriginsAreAccepted) {
    EXPECT_TRUE(server::isWebOrigin("https://play.example.com"));
    EXPECT_TRUE(server::isWebOrigin("http://127.0.0.1:8080"));
    EXPECT_TRUE(server::isWebOrigin("http://[::1]:8080"));
    // A trailing slash is refused as well: browsers send Origin without one, and the comparison is
    // exact. A line break in the value could otherwise start a header of its own.
    for (const char* bad :
         {"", "*", "null", "play.example.com", "ftp://x", "http://", "http://x/", "http://x/path",
          "http://x?y", "http://a b", "http://x\r\nSet-Cookie: a"}) {
        EXPECT_FALSE(server::isWebOrigin(bad)) << bad;
    }
}

}  // namespace

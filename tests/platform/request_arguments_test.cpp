/*
 * Checks how the game's packed argument strings become an HttpRequestPlan, and how URLs are
 * shortened before they are logged. buildHttpRequest either fills the plan and returns true, or
 * returns false with a reason. The other functions are plain text conversions, tested on their
 * results alone.
 */
#include <gtest/gtest.h>

#include "platform/desktop/HttpAnswerRules.h"
#include "platform/desktop/HttpRequestArguments.h"
#include "platform/desktop/HttpTransfer.h"

namespace {

TEST(RequestArguments, HeaderSplitsAtTheFirstAtSignAndBodyMakesAPost) {
    HttpRequestPlan plan;
    std::string reason;
    // Only the first at sign separates, so X-Zun-hash@ab@cd gives the value ab@cd. The body {}
    // isn't empty, which makes this a POST.
    ASSERT_TRUE(buildHttpRequest("http://h/v3/x", "X-Zun-hash@ab@cd", "", "{}",
                                 "|application/json; charset=utf-8|", 0, plan, reason));
    using Headers = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(plan.headers, (Headers{{"X-Zun-hash", "ab@cd"}}));
    EXPECT_EQ(plan.contentType, "application/json; charset=utf-8");
    EXPECT_TRUE(plan.post);
    EXPECT_FALSE(plan.reachabilityCheck);

    // The same plan is used again on purpose: the header and the POST of the first call must not
    // linger. The 8 in place of 0 is what turns the reachability check on.
    ASSERT_TRUE(buildHttpRequest("https://h/v3/hello", "", "", "", "", 8, plan, reason));
    EXPECT_FALSE(plan.post);
    EXPECT_TRUE(plan.headers.empty());
    EXPECT_TRUE(plan.reachabilityCheck);
}

TEST(RequestArguments, ExtraArgumentIsASecondHeader) {
    HttpRequestPlan plan;
    std::string reason;
    ASSERT_TRUE(buildHttpRequest("http://h/v3/x", "X-Zun-hash@a", "X-Zun-Player-Hash@b", "", "", 0,
                                 plan, reason));
    using Headers = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(plan.headers, (Headers{{"X-Zun-hash", "a"}, {"X-Zun-Player-Hash", "b"}}));
    // The extra header obeys the same rules as the first: a line break in its value, or no at
    // sign, fails the whole request.
    EXPECT_FALSE(buildHttpRequest("http://h/v3/x", "X-Zun-hash@a", "X-Zun-Player-Hash@b\r\nX: 1",
                                  "", "", 0, plan, reason));
    EXPECT_FALSE(
        buildHttpRequest("http://h/v3/x", "X-Zun-hash@a", "no separator", "", "", 0, plan, reason));
}

TEST(RequestArguments, MalformedArgumentsAreRefused) {
    struct Case {
        const char* url;
        const char* headers;
        const char* contentType;
    };
    // Refused are schemes other than http and https, a missing host, a space in the URL, and a
    // header with no at sign, an empty name or a space in its name. A line break in a header or
    // content type is refused because it would start a header of its own.
    const Case cases[] = {
        {"file:///etc/passwd", "", ""},
        {"javascript:alert(1)", "", ""},
        {"http://", "", ""},
        {"http://h/a b", "", ""},
        {"http://h/", "X-Zun-hash", ""},
        {"http://h/", "@value", ""},
        {"http://h/", "Bad Name@v", ""},
        {"http://h/", "X-Zun-hash@v\nX-Injected@1", ""},
        {"http://h/", "", "|text/plain\r\nX-Injected: 1|"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a reason found below was written by this call.
        HttpRequestPlan plan;
        std::string reason;
        EXPECT_FALSE(buildHttpRequest(c.url, c.headers, "", "", c.contentType, 0, plan, reason))
            << c.url << " " << c.headers;
        EXPECT_FALSE(reason.empty());
    }
}

TEST(RequestArguments, ContentTypeIsTheTextBetweenTheBars) {
    EXPECT_EQ(contentTypeFromArgument("|application/json; charset=utf-8|"),
              "application/json; charset=utf-8");
    EXPECT_EQ(contentTypeFromArgument("text/plain"), "text/plain");
    // Only the outer bars are taken off; one inside the text stays.
    EXPECT_EQ(contentTypeFromArgument("|a|b|"), "a|b");
    EXPECT_EQ(contentTypeFromArgument(""), "");
}

TEST(RequestArguments, LogFormOfAUrlDropsQueryFragmentAndCredentials) {
    EXPECT_EQ(urlForLog("https://h/p?token=s3cret#frag"), "https://h/p");
    EXPECT_EQ(urlForLog("http://user:pw@h/p"), "http://h/p");
    EXPECT_EQ(urlForLog("javascript:alert(document.cookie)?x=1"),
              "javascript:alert(document.cookie)");
}

// A port counts as part of the host and is kept, while credentials, path and query go. A URL with
// no host keeps just its scheme, and text with no scheme gives nothing.
TEST(RequestArguments, OriginFormKeepsOnlySchemeAndHost) {
    EXPECT_EQ(originForLog("http://127.0.0.1:8765/v3/0123abcd/3/user/data/get/1?x=1"),
              "http://127.0.0.1:8765");
    EXPECT_EQ(originForLog("https://user:pw@h"), "https://h");
    EXPECT_EQ(originForLog("javascript:alert(1)"), "javascript:");
    EXPECT_EQ(originForLog("no scheme at all"), "");
}

// The first letter of each part between hyphens becomes a capital and the rest small, whatever the
// case was before.
TEST(RequestArguments, HeaderNamesTakeTheirCanonicalCase) {
    EXPECT_EQ(canonicalHeaderName("x-zun-hash"), "X-Zun-Hash");
    EXPECT_EQ(canonicalHeaderName("X-ZUN-HASH-PREFIX"), "X-Zun-Hash-Prefix");
    EXPECT_EQ(canonicalHeaderName("content-type"), "Content-Type");
}

}  // namespace

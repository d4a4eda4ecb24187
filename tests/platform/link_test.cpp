#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/platform/PlatformTestSupport.h"

using platformtest::DesktopFixture;

namespace {

// The opener is replaced by a script that writes its argument count and arguments, one a line.
class LinkTest : public DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        script = writableDir() + "opener.sh";
        output = writableDir() + "opener.out";
        // The leading count shows whether a URL arrived whole: one URL gives the lines "1" and the
        // URL. Lines are appended, so several runs add up in one file.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> '" << output << "'\n";
        // The script is started as a program, so it needs the execute permission.
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        options.linkOpener = script;
    }
    // Gives an empty list if no opener has run, since the file does not exist then.
    std::vector<std::string> openerLines() {
        std::ifstream in(output);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    std::string script;
    std::string output;
};

TEST_F(LinkTest, WebUrlWithQuoteAndSemicolonArrivesAsOneArgument) {
    DesktopPlatformSide& platform = make();
    // Quotes, a semicolon and an ampersand would split or change the argument if it went through a
    // shell.
    const std::string url = "https://example.org/a?x='1';touch%20/tmp/x&y=\"2\"";
    // The openers run as processes of their own: wait for each before starting the next, so
    // their lines arrive in order.
    ZUNInterface::openUrl(url.c_str());
    platform.waitForLinkOpeners();
    ZUNInterface::openUrl("HTTP://example.org/upper");
    platform.waitForLinkOpeners();
    EXPECT_EQ(openerLines(), (std::vector<std::string>{"1", url, "1", "HTTP://example.org/upper"}));
}

TEST_F(LinkTest, OtherSchemesAreRefusedAndLoggedWithoutTheirQuery) {
    DesktopPlatformSide& platform = make();
    // Besides schemes other than http and https, the list has a space in the host, an empty string
    // and a URL without a scheme. Each must leave exactly one log line.
    const char* refused[] = {"javascript:alert(1)?token=abc",   "file:///etc/passwd?token=abc",
                             "data:text/html,hi?token=abc",     "ftp://example.org/?token=abc",
                             "https://exa mple.org/?token=abc", "",
                             "//example.org/?token=abc"};
    for (const char* url : refused)
        ZUNInterface::openUrl(url);
    platform.waitForLinkOpeners();
    // Only the script creates this file, so its absence shows that nothing was started.
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_EQ(logLines.size(), std::size(refused));
    for (const std::string& line : logLines) {
        EXPECT_NE(line.find("refused"), std::string::npos) << line;
        EXPECT_EQ(line.find("token"), std::string::npos) << line;
    }
}

TEST_F(LinkTest, MissingOpenerIsLogged) {
    // Replaces the script chosen in SetUp, and must come before make().
    options.linkOpener = "pawpairs-no-such-opener";
    make();
    ZUNInterface::openUrl("https://example.org/");
    EXPECT_TRUE(logMentions("cannot start"));
}

}  // namespace

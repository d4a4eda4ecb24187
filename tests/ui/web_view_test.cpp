/*
 * Drives a WebView that hands addresses to an opener function instead of rendering pages, and
 * checks what it reports back. The fixture installs an opener that records the address and returns
 * openerSucceeds, and both callbacks append to lists, so a loadURL call can be followed from the
 * view to opened and then to finished or failed. The opener is set on the class, not on the view,
 * so it must be cleared after each test. The tests cover accepted and refused addresses, a failing
 * opener, a veto, history, HTML text and local files.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "engine/ui/WebView.h"
#include "tests/support/Harness.h"

using engine::ui::WebView;

namespace {

class WebViewTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        runScene();
        // The lambda captures the fixture and reads openerSucceeds at call time, so a test can
        // change the outcome after SetUp has run.
        WebView::setUrlOpener([this](const std::string& url) {
            opened.push_back(url);
            return openerSucceeds;
        });
        view = WebView::create();
        view->setContentSize(engine::Size(600.f, 800.f));
        view->setOnDidFinishLoading(
            [this](WebView*, const std::string& url) { finished.push_back(url); });
        view->setOnDidFailLoading(
            [this](WebView*, const std::string& url) { failed.push_back(url); });
        // The view is never added to a scene, so the fixture holds this reference itself and gives
        // it back in TearDown.
        view->retain();
    }
    void TearDown() override {
        view->release();
        // The opener outlives the view because it is static; left in place, it would still point
        // at a fixture that has been destroyed.
        WebView::setUrlOpener(nullptr);
        EngineFixture::TearDown();
    }

    WebView* view = nullptr;
    bool openerSucceeds = true;
    std::vector<std::string> opened, finished, failed;
};

TEST_F(WebViewTest, HttpAndHttpsLinksOpenInTheBrowserAndShowTheAddress) {
    // The second address has an upper-case scheme and a capital in the host: the scheme is matched
    // without regard to case, and the opener, the callback and getURL receive the spelling
    // unchanged.
    for (const std::string url :
         {"https://example.org/news?id=7&token=secret", "HTTP://Example.org/a"}) {
        SCOPED_TRACE(url);
        opened.clear();
        finished.clear();
        view->loadURL(url);
        EXPECT_EQ(opened, std::vector<std::string>{url});
        EXPECT_EQ(finished, std::vector<std::string>{url});
        EXPECT_TRUE(failed.empty());
        EXPECT_EQ(view->getURL(), url);
        EXPECT_TRUE(view->getLastError().empty());
        EXPECT_NE(view->getShownText().find(WebView::withoutQuery(url)), std::string::npos);
        EXPECT_EQ(view->getShownText().find("token"), std::string::npos) << "no query shown";
    }
}

TEST_F(WebViewTest, AnythingButHttpOrHttpsIsRefusedWithAMessage) {
    const char* refused[] = {"file:///etc/passwd",
                             "javascript:alert(1)",
                             "ftp://example.org/file",
                             "mailto:someone@example.org",
                             "http://",
                             "https:///path-without-host",
                             "https://exa mple.org/",
                             "https://example.org/\nx",
                             "",
                             "example.org"};
    // Just failed is cleared per round. The lists opened and finished keep growing, so the two
    // checks after the loop cover all ten addresses at once.
    for (const char* url : refused) {
        SCOPED_TRACE(url);
        failed.clear();
        view->loadURL(url);
        EXPECT_EQ(failed, std::vector<std::string>{url});
        EXPECT_FALSE(view->getLastError().empty());
        EXPECT_NE(view->getShownText().find("Only http and https"), std::string::npos);
    }
    EXPECT_TRUE(opened.empty()) << "nothing refused reaches the opener";
    EXPECT_TRUE(finished.empty());
}

TEST_F(WebViewTest, AnOpenerThatFailsOrNoOpenerGivesDidFail) {
    openerSucceeds = false;
    view->loadURL("https://example.org/");
    EXPECT_EQ(failed.size(), 1u);
    EXPECT_TRUE(finished.empty());

    // Replaces the recording lambda, so openerSucceeds has no more say. The list failed is not
    // cleared and therefore goes from one entry to two.
    WebView::setUrlOpener(nullptr);  // the default refuses
    view->loadURL("https://example.org/other");
    EXPECT_EQ(failed.size(), 2u);
    EXPECT_NE(view->getLastError().find("could not be opened"), std::string::npos);
}

TEST_F(WebViewTest, ShouldStartLoadingCanVetoANavigation) {
    // Returning false stops the load before the opener, and a veto is not reported as a failure.
    view->setOnShouldStartLoading(
        [](WebView*, const std::string& url) { return url.find("blocked") == std::string::npos; });
    view->loadURL("https://example.org/blocked");
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(failed.empty());
    view->loadURL("https://example.org/fine");
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(WebViewTest, HistoryReloadAndBack) {
    EXPECT_FALSE(view->canGoBack());
    view->loadURL("https://example.org/1");
    view->loadURL("https://example.org/2");
    EXPECT_TRUE(view->canGoBack());
    // Going back loads the earlier address through the opener again, which makes it the third
    // entry in opened; the reload below adds the fourth.
    view->goBack();
    EXPECT_EQ(view->getURL(), "https://example.org/1");
    EXPECT_FALSE(view->canGoBack());
    EXPECT_TRUE(view->canGoForward());
    view->reload();
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/1", "https://example.org/2",
                                                "https://example.org/1", "https://example.org/1"}));
    view->stopLoading();
    view->evaluateJS("document.title");
    // Neither stopLoading nor evaluateJS reaches the opener, so the count stays at four.
    EXPECT_EQ(opened.size(), 4u);
}

TEST_F(WebViewTest, HtmlStringsShowTheirTextAndLocalFilesAreRefused) {
    view->loadHTMLString(
        "<html><head><style>p{}</style></head><body><h1>Hello</h1>"
        "<p>Cats &amp; dogs</p><script>x()</script></body></html>",
        "");
    // Style and script contents are dropped, the heading and the paragraph end up on separate
    // lines, and the entity is decoded to a plain ampersand.
    EXPECT_EQ(view->getShownText(), "Hello\nCats & dogs");
    view->loadHTMLString("", "");
    EXPECT_EQ(view->getShownText(), "");
    // Both HTML loads report that they finished, the one without any text included.
    EXPECT_EQ(finished.size(), 2u);

    view->loadFile("docs/page.html");
    // A refused file is reported with the path as it was passed in.
    EXPECT_EQ(failed, std::vector<std::string>{"docs/page.html"});
    EXPECT_TRUE(opened.empty());
}

}  // namespace

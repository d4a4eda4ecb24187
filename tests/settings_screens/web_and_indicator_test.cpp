/*
 * Opens the web page dialog and the busy indicator and follows them through showing, hiding and
 * closing. The page tests set an address and a caller tag, run the dialog, then check what was
 * loaded and whether going back restores the caller. The indicator test runs one dialog object
 * three times, since it is hidden between uses and not removed. In both, states and positions are
 * set before run(), and time must be advanced before the result can be checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/ActivityIndicatorDialog.h"
#include "dialogs/WebViewDialog.h"
#include "engine/ui/WebView.h"
#include "tests/settings_screens/ScreensFixture.h"

using testsupport::advance;
using testsupport::findByName;
using testsupport::findByTag;
using testsupport::tap;

namespace {

class WebViewDialogTest : public screenstest::ScreensFixture {
protected:
    // Built by hand because the address, scaling and caller tag have to be in place before run()
    // starts the dialog. It comes in from the right, and the 1.5 seconds give it time to arrive
    // and build its content.
    WebViewDialog* openPage(const std::string& url, int callerTag) {
        auto* web = WebViewDialog::create(
            mainLayer(), dialogCallback(&HelloWorld::processDialogCalls), DialogTag::WebViewDialog);
        web->setUrl(url);
        web->setScalesPageToFit(true);
        web->setCallerTag(callerTag);
        web->setStates(DialogState::Show, DialogState::Show);
        web->setPositions(DialogPosition::Right, DialogPosition::Origin);
        web->run();
        advance(1.5f);
        return web;
    }
    // A plain dialog standing in for the one that opened the page, hidden behind it.
    ActivityIndicatorDialog* hiddenCaller(int tag) {
        auto* caller = open<ActivityIndicatorDialog>(tag);
        caller->setStates(DialogState::Idle, DialogState::Hide);
        caller->setPositions(DialogPosition::Current, DialogPosition::Current);
        caller->run();
        advance(0.5f);
        return caller;
    }
};

TEST_F(WebViewDialogTest, AWebAddressLoadsInTheNamedViewUnderTheHeader) {
    WebViewDialog* web = openPage("https://example.org/news?id=4", 0);
    EXPECT_EQ(web->getBuildStep(), -1);
    auto* view = dynamic_cast<engine::ui::WebView*>(findByName(web, WebViewDialog::kWebViewName));
    ASSERT_NE(view, nullptr);
    // The lookup by name and the getter must lead to the same node.
    EXPECT_EQ(view, web->getWebView());
    EXPECT_TRUE(view->getScalesPageToFit());
    EXPECT_EQ(view->getURL(), "https://example.org/news?id=4");
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/news?id=4"});
    engine::Node* header = web->getChildByTag(NodeTag::DialogPanel);
    ASSERT_NE(header, nullptr);
    // Header and page together fill the dialog's height, with half a unit allowed for rounding.
    EXPECT_NEAR(view->getContentSize().height + header->getContentSize().height,
                web->getContentSize().height, 0.5f);
    EXPECT_NE(findByTag(header, WebViewDialog::kBackButtonTag), nullptr);
}

TEST_F(WebViewDialogTest, AnythingButHttpOrHttpsIsRefused) {
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "intent://x", "ftp://a.b/",
                            "", "http://", "https://exa mple.org/"}) {
        EXPECT_FALSE(WebViewDialog::shouldStartLoading(url)) << url;
        WebViewDialog* web = openPage(url, 0);
        ASSERT_NE(web->getWebView(), nullptr) << url;
        // The dialog still builds its web view for a refused address, but the view is left empty.
        EXPECT_EQ(web->getWebView()->getURL(), "") << url;
        web->removeFromParent();
    }
    // Checked after the loop, so one stray load from any of the seven addresses would fail it.
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(WebViewDialog::shouldStartLoading("http://example.org"));
    EXPECT_TRUE(WebViewDialog::shouldStartLoading("https://example.org/a"));
}

TEST_F(WebViewDialogTest, BackEmptiesThePageBringsTheMessagesBackAndSlidesAway) {
    ActivityIndicatorDialog* messages = hiddenCaller(DialogTag::MessageDialog);
    ASSERT_FALSE(messages->isVisible());
    WebViewDialog* web = openPage("https://example.org/", DialogTag::MessageDialog);
    engine::ui::WebView* view = web->getWebView();
    // The dialog's removal would otherwise free the view while the test still holds a pointer to
    // it. The release at the end balances this reference.
    view->retain();
    audio().clearCalls();

    tap(findByTag(web, WebViewDialog::kBackButtonTag));
    EXPECT_EQ(view->getURL(), "");
    EXPECT_EQ(effectPaths(), std::vector<std::string>{"sounds/Button.ogg"});
    // The tap itself sets the closing state; only the movement and the removal need the second
    // that follows.
    EXPECT_EQ(web->getToState(), DialogState::Close);
    advance(1.f);
    EXPECT_EQ(dialogInHolder(DialogTag::WebViewDialog), nullptr);
    EXPECT_TRUE(messages->isVisible());
    EXPECT_EQ(messages->getState(), DialogState::Show);
    view->release();
}

// The hidden dialog carries exactly the tag given as caller, yet it stays hidden: the page brings
// back only callers it knows, not whichever tag it was handed.
TEST_F(WebViewDialogTest, AnUnknownCallerIsNotBroughtBack) {
    ActivityIndicatorDialog* other = hiddenCaller(DialogTag::StoreDialog);
    WebViewDialog* web = openPage("https://example.org/", DialogTag::StoreDialog);
    tap(findByTag(web, WebViewDialog::kBackButtonTag));
    advance(1.f);
    EXPECT_EQ(dialogInHolder(DialogTag::WebViewDialog), nullptr);
    EXPECT_FALSE(other->isVisible());
}

class ActivityIndicatorTest : public screenstest::ScreensFixture {};

TEST_F(ActivityIndicatorTest, ItDimsTurnsTheBoneAndKeepsInputOffUntilHidden) {
    auto* busy = open<ActivityIndicatorDialog>(DialogTag::ActivityIndicatorDialog);
    ASSERT_NE(busy, nullptr);
    EXPECT_EQ(busy->getBuildStep(), -1);
    EXPECT_EQ(busy->getBackground()->getOpacity(), Dialog::kShadeOpacity);
    engine::Node* bone = busy->getChildByTag(ActivityIndicatorDialog::kBoneTag);
    ASSERT_NE(bone, nullptr);
    EXPECT_FLOAT_EQ(bone->getScale(), 1.25f);
    const float before = bone->getRotation();
    advance(0.75f);
    // Only the difference counts, since the bone may have turned already during opening. A quarter
    // turn in 0.75 seconds is 120 degrees a second, or a full turn in 3.
    EXPECT_NEAR(bone->getRotation() - before, 90.f, 2.f);  // a quarter turn in 0.75 s
    EXPECT_FALSE(inputOn());
    // Waiting longer checks that input does not come back by itself after some time.
    advance(5.f);
    EXPECT_FALSE(inputOn());

    // The purchase result: run again with its own tag in the post-hide list.
    busy->setPositions(DialogPosition::Origin, DialogPosition::Origin);
    // Naming itself in the post-hide list is what makes this run end hidden, as no new states are
    // set.
    busy->setPostHideTags(DialogTag::ActivityIndicatorDialog);
    busy->run();
    advance(1.f);
    EXPECT_FALSE(busy->isVisible());
    EXPECT_EQ(busy->getState(), DialogState::Hide);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(dialogInHolder(DialogTag::ActivityIndicatorDialog), busy);  // kept for next time

    // Shown again for the next purchase: input off again.
    busy->setStates(DialogState::Show, DialogState::Show);
    busy->setPositions(DialogPosition::Origin, DialogPosition::Origin);
    busy->run();
    advance(1.f);
    EXPECT_TRUE(busy->isVisible());
    EXPECT_FALSE(inputOn());
}

}  // namespace

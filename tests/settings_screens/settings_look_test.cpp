#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dialogs/ActivityIndicatorDialog.h"
#include "dialogs/GameServiceSignInDialog.h"
#include "dialogs/SettingsDialog.h"
#include "dialogs/WebViewDialog.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Scene.h"
#include "tests/settings_screens/ScreensFixture.h"
#include "tests/support/SceneShot.h"

using testsupport::advance;
using testsupport::findByTag;
using testsupport::tap;

namespace {

class SettingsLookTest : public screenstest::ScreensFixture {
protected:
    // Renders the running scene in software to a PNG in $PAWPAIRS_SETTINGS_SHOTS (a folder) or
    // the test's writable directory.
    void shoot(const std::string& name) {
        auto renderer = testsupport::drawOffscreen(scene());
        ASSERT_NE(renderer, nullptr);
        const char* dir = std::getenv("PAWPAIRS_SETTINGS_SHOTS");
        const std::string path = (dir ? std::string(dir) + "/" : writableDir()) + name;
        EXPECT_TRUE(renderer->savePNG(path)) << path;
    }
};

// The main and language pages of the settings pop-up over the main menu, for a person to look at.
TEST_F(SettingsLookTest, MainAndLanguagePages) {
    SettingsDialog* d = open<SettingsDialog>(DialogTag::SettingsDialog, 2.f);
    engine::Node* panel = d->getChildByTag(NodeTag::DialogPanel);
    ASSERT_NE(panel, nullptr);
    shoot("settings.png");

    tap(findByTag(d, SettingsDialog::kLanguageButtonTag));
    EXPECT_TRUE(panel->getChildByTag(SettingsDialog::kLanguagePageTag)->isVisible());
    shoot("settings_languages.png");
}

}  // namespace

namespace {

// The sign-in pop-up in each of its three states and the web view page, for a person to look at.
TEST_F(SettingsLookTest, SignInStatesAndWebPage) {
    const char* names[] = {"signin_out.png", "signin_in.png", "signin_pending.png"};
    for (int state = 0; state < 3; ++state) {
        platform().setSigned(state);
        auto* d = open<GameServiceSignInDialog>(DialogTag::GameServiceSignInDialog, 2.f);
        ASSERT_NE(d, nullptr);
        shoot(names[state]);
        d->setStates(DialogState::Close, DialogState::Close);
        d->setPositions(DialogPosition::Current, DialogPosition::Above);
        d->run();
        advance(1.f);
        EXPECT_EQ(dialogInHolder(DialogTag::GameServiceSignInDialog), nullptr);
    }
    auto* web = WebViewDialog::create(mainLayer(), nullptr, DialogTag::WebViewDialog);
    web->setUrl("https://example.org/news");
    web->setStates(DialogState::Show, DialogState::Show);
    web->setPositions(DialogPosition::Right, DialogPosition::Origin);
    web->run();
    advance(1.5f);
    shoot("webview.png");
}

}  // namespace

namespace {

TEST_F(SettingsLookTest, BusyIndicator) {
    auto* busy = open<ActivityIndicatorDialog>(DialogTag::ActivityIndicatorDialog, 2.f);
    ASSERT_NE(busy, nullptr);
    shoot("busy.png");
}

}  // namespace

namespace {

// The credits page as it opens and after it has scrolled for a while: a clipped list drawn in
// software.
TEST_F(SettingsLookTest, CreditsPageWhileScrolling) {
    SettingsDialog* d = open<SettingsDialog>(DialogTag::SettingsDialog, 2.f);
    tap(findByTag(d, SettingsDialog::kCreditsButtonTag));
    advance(0.1f);
    shoot("settings_credits_top.png");
    advance(4.f);
    shoot("settings_credits.png");
    advance(10.f);
    shoot("settings_credits_end.png");
}

}  // namespace

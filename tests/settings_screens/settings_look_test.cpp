#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dialogs/SettingsDialog.h"
#include "engine/base/GLView.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Scene.h"
#include "tests/settings_screens/ScreensFixture.h"

using testsupport::advance;
using testsupport::findByTag;
using testsupport::tap;

namespace {

class SettingsLookTest : public screenstest::ScreensFixture {
protected:
    // Renders the running scene in software to a PNG in $PAWPAIRS_SETTINGS_SHOTS (a folder) or
    // the test's writable directory.
    void shoot(const std::string& name) {
        engine::GLView view(engine::Size(1080.f, 1920.f));
        auto renderer = engine::SdlRenderer::createSoftware(1080, 1920);
        ASSERT_NE(renderer, nullptr);
        renderer->setView(&view);
        renderer->setClearColor(engine::Color4B(0, 0, 0, 255));
        renderer->beginFrame();
        scene()->visit(renderer.get(), engine::AffineTransform::identity());
        renderer->endFrame();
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

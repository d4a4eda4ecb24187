/*
 * Boots the game at a small and a large frame size, walks through its screens and measures how
 * much room each focus target leaves for a finger. The frame size is set before the test boots to
 * the menu, and the stored resolution name then shows that the intended art was picked. Each
 * screen is handed to checkFront, which collects its misses in one string, so a single run names
 * them all.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "dialogs/SettingsDialog.h"
#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/platform/UserDefault.h"
#include "engine/ui/Button.h"
#include "gfxextensions/ZunNode.h"
#include "tests/keyboard/KeyboardFixture.h"
#include "widgets/UiButton.h"

using testsupport::advance;

namespace {

struct Screen {
    const char* name;
    int width, height;
    const char* resolution;
};

// Every target of every dialog takes a touch at least 48 dp about its centre, at the smallest
// and at the largest art resolution.
class TargetSizeTest : public KeyboardFixture, public ::testing::WithParamInterface<Screen> {
protected:
    void SetUp() override {
        KeyboardFixture::SetUp();
        engine::Director::getInstance()->getOpenGLView()->setFrameSize(engine::Size(
            static_cast<float>(GetParam().width), static_cast<float>(GetParam().height)));
    }

    // The targets of the front dialog that a finger cannot hit 48 dp about their centre.
    void checkFront(const std::string& where) {
        const float least = minimumTouchTarget();
        // One unit short of half the minimum keeps the probes just inside the edge, so a target of
        // exactly the minimum size passes: a minimum of 96 gives a reach of 47.
        const float reach = least / 2.f - 1.f;
        std::ostringstream misses;
        int checked = 0;
        for (engine::Node* target : navigator()->focusTargets()) {
            const engine::Vec2 c = testsupport::worldCenter(target);
            ++checked;
            if (auto* button = dynamic_cast<engine::ui::Button*>(target)) {
                for (const engine::Vec2& d :
                     {engine::Vec2(reach, 0.f), engine::Vec2(-reach, 0.f), engine::Vec2(0.f, reach),
                      engine::Vec2(0.f, -reach)}) {
                    if (!button->hitTest(c + d)) {
                        misses << " button " << target->getTag() << " '" << target->getName()
                               << "'";
                        // One failed direction is enough; without the break a small button would
                        // be listed up to four times.
                        break;
                    }
                }
            } else {
                const engine::Rect box = target->getBoundingBox();
                const float scale = target->getParent()->getScale();
                if (std::min(box.size.width, box.size.height) * scale < least)
                    misses << " card " << target->getTag();
            }
        }
        // Without targets the list of misses would be empty too, and the screen would pass
        // unmeasured.
        EXPECT_GT(checked, 0) << where;
        EXPECT_EQ(misses.str(), "") << where << " at " << GetParam().name;
    }
};

}  // namespace

TEST_P(TargetSizeTest, EveryTargetTakesATouchFortyEightDpAboutItsCentre) {
    bootToMenu();
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("_resolution_name", ""),
              GetParam().resolution);
    checkFront("main menu");
    for (const MenuScreen& screen : menuScreens())
        visitFromMenu(screen, [&] { checkFront(screen.name); });

    visitSettingsPages([&](int page) { checkFront("settings page " + std::to_string(page)); });

    // The modes, the board, the pause pop-up.
    testsupport::tap(testsupport::findByName(menu()->getSetsPanel(), "0"));
    advance(0.8f);
    checkFront("modes");
    testsupport::tap(testsupport::findByName(menu()->getModesPanel(), "dfc11"));
    advance(2.f);
    // checkFront measures whatever is in front, so a tap that opened nothing has to stop here, or
    // an earlier dialog would be measured under the name "board".
    ASSERT_NE(dialog(DialogTag::GameDialog), nullptr);
    checkFront("board");
    testsupport::pressKey(SDLK_ESCAPE);
    advance(1.5f);
    ASSERT_NE(dialog(DialogTag::PauseDialog), nullptr);
    checkFront("pause");
}

INSTANTIATE_TEST_SUITE_P(Resolutions, TargetSizeTest,
                         ::testing::Values(Screen{"d1", 320, 480, "d1"},
                                           Screen{"d5", 1280, 1920, "d5"}),
                         [](const auto& info) { return std::string(info.param.name); });

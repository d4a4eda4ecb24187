#include <gtest/gtest.h>

#include <cstdlib>

#include "dialogs/WinDialog.h"
#include "framework/Pref.h"
#include "tests/accessibility/MotionWatch.h"
#include "tests/keyboard/KeyboardFixture.h"

using testsupport::advanceFrames;

namespace {

// Visits every screen of the main menu, then plays a game with a miss, a combo, a pause and the
// result, and looks at the whole scene in every frame.
class ReduceMotionTest : public KeyboardFixture, public ::testing::WithParamInterface<bool> {
protected:
    void watch(float seconds) {
        const int frames = static_cast<int>(seconds / testsupport::kFrame + 0.5f);
        for (int i = 0; i < frames; ++i) {
            advanceFrames(1);
            motion.look(scene());
        }
    }

    Wait watching() {
        return [this](float seconds) { watch(seconds); };
    }

    MotionWatch motion;
};

}  // namespace

TEST_P(ReduceMotionTest, NoElasticOrbitShakeJumpOrParticlesRunAnywhere) {
    const bool reduced = GetParam();
    Pref::getInstance()->setReduceMotion(reduced);
    bootToMenu();
    watch(8.f);  // the menu calls for attention now and then
    visitFromMenu(
        {"settings", MainDialog::kSettingsButton, DialogTag::SettingsDialog}, [] {}, watching());
    for (const MenuScreen& screen : menuScreens())
        visitFromMenu(
            screen, [] {}, watching());

    srand48(5);
    testsupport::tap(testsupport::findByName(menu()->getSetsPanel(), "0"));
    watch(0.8f);
    testsupport::tap(testsupport::findByName(menu()->getModesPanel(), "dfc11"));
    watch(1.6f);
    auto* board = dynamic_cast<GameDialog*>(dialog(DialogTag::GameDialog));
    ASSERT_NE(board, nullptr);
    // A miss first, then pairs (two in a row make a combo), with a pause on the way.
    const int a = board->getCardTags().front();
    testsupport::tap(board->getCard(a));
    watch(0.6f);
    testsupport::tap(board->getCard(cardWithFace(board, a, false)));
    watch(1.5f);
    testsupport::pressKey(SDLK_ESCAPE);
    watch(1.5f);
    ASSERT_NE(dialog(DialogTag::PauseDialog), nullptr);
    testsupport::pressKey(SDLK_ESCAPE);
    watch(1.5f);
    matchEveryPair(board, watching());
    watch(1.f);
    ASSERT_NE(dialog(DialogTag::WinDialog), nullptr);
    watch(9.f);  // the whole tally

    if (reduced) {
        EXPECT_TRUE(motion.seen.empty()) << ::testing::PrintToString(motion.seen);
    } else {
        // The same walk without the switch sees each kind the game uses.
        EXPECT_EQ(motion.seen, (std::set<std::string>{"elastic", "orbit", "jump", "particles"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Switch, ReduceMotionTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

namespace {
using ReducedTransitionTest = KeyboardFixture;
}  // namespace

// With reduced motion a dialog does not slide: it fades in where it ends, briefly, and its
// nodes pass opacity on only while the fade runs; leaving, it fades out where it stands.
TEST_F(ReducedTransitionTest, DialogsFadeInPlaceInsteadOfSliding) {
    Pref::getInstance()->setReduceMotion(true);
    bootToMenu();
    testsupport::tap(testsupport::findByTag(menu(), MainDialog::kSettingsButton));
    engine::Node* settings = nullptr;
    bool sawHalfway = false;
    for (int frame = 0; frame < 60; ++frame) {
        advanceFrames(1);
        settings = dialog(DialogTag::SettingsDialog);
        if (!settings || !settings->isVisible())
            continue;
        EXPECT_EQ(settings->getPosition(), engine::Vec2(0.f, 0.f)) << frame;
        sawHalfway |= settings->getOpacity() > 0 && settings->getOpacity() < 255;
    }
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(sawHalfway);
    EXPECT_EQ(settings->getOpacity(), 255);
    engine::Node* panel = settings->getChildByTag(NodeTag::DialogPanel);
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isCascadeOpacityEnabled());  // put back after the fade

    testsupport::pressKey(SDLK_ESCAPE);
    bool fadedOut = false;
    for (int frame = 0; frame < 40 && dialog(DialogTag::SettingsDialog); ++frame) {
        advanceFrames(1);
        if (engine::Node* d = dialog(DialogTag::SettingsDialog))
            fadedOut |= d->getOpacity() < 255 && d->getPosition() == engine::Vec2(0.f, 0.f);
    }
    EXPECT_TRUE(fadedOut);
    EXPECT_EQ(dialog(DialogTag::SettingsDialog), nullptr);
}

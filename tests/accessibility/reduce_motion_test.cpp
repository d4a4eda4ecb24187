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

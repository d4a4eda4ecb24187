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

    void openAndClose(int menuButton, int dialogTag) {
        engine::Node* button = testsupport::findByTag(menu(), menuButton);
        ASSERT_NE(button, nullptr) << menuButton;
        testsupport::tap(button);
        watch(2.f);
        ASSERT_NE(dialog(dialogTag), nullptr) << dialogTag;
        testsupport::pressKey(SDLK_ESCAPE);
        watch(1.5f);
        for (const std::string& tag : platform().pendingDialogTags())
            platform().clickDialog(tag, 0);
        watch(0.3f);
    }

    static int partnerOf(const GameDialog* board, int tag, bool same) {
        const auto& faces = board->getCardFaces();
        for (int other : board->getCardTags()) {
            if (other != tag && board->getCard(other) &&
                (faces[static_cast<size_t>(other - 1000)] ==
                 faces[static_cast<size_t>(tag - 1000)]) == same)
                return other;
        }
        return -1;
    }

    MotionWatch motion;
};

}  // namespace

TEST_P(ReduceMotionTest, NoElasticOrbitShakeJumpOrParticlesRunAnywhere) {
    const bool reduced = GetParam();
    Pref::getInstance()->setReduceMotion(reduced);
    bootToMenu();
    watch(8.f);  // the menu calls for attention now and then
    openAndClose(MainDialog::kSettingsButton, DialogTag::SettingsDialog);
    openAndClose(MainDialog::kStoreButton, DialogTag::StoreDialog);
    openAndClose(MainDialog::kProfileButton, DialogTag::ProfileDialog);
    openAndClose(MainDialog::kAchievementsButton, DialogTag::AchievementDialog);
    openAndClose(MainDialog::kMessagesButton, DialogTag::MessageDialog);
    openAndClose(MainDialog::kEnergyPlusButton, DialogTag::BuyEnergyDialog);
    openAndClose(MainDialog::kGameServiceButton, DialogTag::GameServiceSignInDialog);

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
    testsupport::tap(board->getCard(partnerOf(board, a, false)));
    watch(1.5f);
    testsupport::pressKey(SDLK_ESCAPE);
    watch(1.5f);
    ASSERT_NE(dialog(DialogTag::PauseDialog), nullptr);
    testsupport::pressKey(SDLK_ESCAPE);
    watch(1.5f);
    for (int guard = 0; guard < 10 && board->getCardsLeft() > 0; ++guard) {
        int first = -1;
        for (int tag : board->getCardTags()) {
            if (board->getCard(tag)) {
                first = tag;
                break;
            }
        }
        testsupport::tap(board->getCard(first));
        watch(0.6f);
        testsupport::tap(board->getCard(partnerOf(board, first, true)));
        watch(1.2f);
    }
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

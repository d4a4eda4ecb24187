#include <gtest/gtest.h>

#include <sstream>

#include "dialogs/SettingsDialog.h"
#include "tests/accessibility/ContrastProbe.h"
#include "tests/keyboard/KeyboardFixture.h"

using testsupport::advance;

namespace {

class ContrastTest : public KeyboardFixture {
protected:
    void checkFront(const std::string& where) {
        Dialog* front = navigator()->frontDialog();
        ASSERT_NE(front, nullptr) << where;
        std::ostringstream failing;
        int read = 0;
        for (const ContrastProbe::Reading& r : probe.read(scene(), front)) {
            if (r.inkPixels < 8)
                continue;  // hidden behind something else
            ++read;
            if (!r.passes())
                failing << " '" << r.text << "' (" << r.againstPicture << ", " << r.fillToOutline
                        << ")";
        }
        EXPECT_GT(read, 0) << where;
        EXPECT_EQ(failing.str(), "") << where;
    }

    void openAndCheck(int menuButton, int dialogTag, const char* where) {
        testsupport::tap(testsupport::findByTag(menu(), menuButton));
        advance(2.5f);
        ASSERT_NE(dialog(dialogTag), nullptr) << where;
        checkFront(where);
        testsupport::pressKey(SDLK_ESCAPE);
        advance(1.5f);
        for (const std::string& tag : platform().pendingDialogTags())
            platform().clickDialog(tag, 0);
        advance(0.3f);
    }

    ContrastProbe probe;
};

}  // namespace

// Every label of every dialog, sampled from the drawn pixels, reads at 4.5:1 or more.
TEST_F(ContrastTest, EveryLabelReadsAgainstThePictureUnderIt) {
    bootToMenu();
    checkFront("main menu");
    openAndCheck(MainDialog::kStoreButton, DialogTag::StoreDialog, "shop");
    openAndCheck(MainDialog::kProfileButton, DialogTag::ProfileDialog, "profile");
    openAndCheck(MainDialog::kAchievementsButton, DialogTag::AchievementDialog, "achievements");
    openAndCheck(MainDialog::kEnergyPlusButton, DialogTag::BuyEnergyDialog, "buy energy");
    openAndCheck(MainDialog::kGameServiceButton, DialogTag::GameServiceSignInDialog, "sign-in");
    testsupport::tap(testsupport::findByTag(menu(), MainDialog::kSettingsButton));
    advance(2.f);
    auto* settings = dynamic_cast<SettingsDialog*>(dialog(DialogTag::SettingsDialog));
    ASSERT_NE(settings, nullptr);
    checkFront("settings");
    testsupport::tap(testsupport::findByTag(settings, SettingsDialog::kAccessibilityButtonTag));
    advance(0.3f);
    checkFront("accessibility");
    testsupport::pressKey(SDLK_ESCAPE);
    advance(0.3f);
    testsupport::pressKey(SDLK_ESCAPE);
    advance(1.5f);

    testsupport::tap(testsupport::findByName(menu()->getSetsPanel(), "0"));
    advance(0.8f);
    testsupport::tap(testsupport::findByName(menu()->getModesPanel(), "dfc11"));
    advance(2.f);
    ASSERT_NE(dialog(DialogTag::GameDialog), nullptr);
    checkFront("board");
    testsupport::pressKey(SDLK_ESCAPE);
    advance(1.5f);
    checkFront("pause");
    testsupport::pressKey(SDLK_ESCAPE);
    advance(1.5f);

    // The result, once its tally has shown everything.
    auto* board = dynamic_cast<GameDialog*>(dialog(DialogTag::GameDialog));
    ASSERT_NE(board, nullptr);
    const auto& faces = board->getCardFaces();
    for (int guard = 0; guard < 10 && board->getCardsLeft() > 0; ++guard) {
        int first = -1, second = -1;
        for (int tag : board->getCardTags()) {
            if (!board->getCard(tag))
                continue;
            if (first == -1)
                first = tag;
            else if (faces[size_t(tag - 1000)] == faces[size_t(first - 1000)])
                second = tag;
        }
        ASSERT_NE(second, -1);
        testsupport::tap(board->getCard(first));
        advance(0.6f);
        testsupport::tap(board->getCard(second));
        advance(1.2f);
    }
    advance(10.f);
    ASSERT_NE(dialog(DialogTag::WinDialog), nullptr);
    checkFront("result");
}

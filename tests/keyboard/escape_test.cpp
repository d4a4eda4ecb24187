/*
 * Checks that Escape, or a controller button in its place, triggers the way back that the
 * navigator offers for whatever is in front. Each test brings a screen to the front with taps,
 * keys or a direct create(), then lets game time pass with advance() so that it can arrive. The
 * dialog tests read the navigator's back target before the key press, because the dialog is gone
 * afterwards. After the key and another advance(), they look the dialog up by tag, where null
 * means it has left, and check what is in front now. The last test follows the main menu's own
 * steps back, up to the quit question.
 */
#include <gtest/gtest.h>

#include "dialogs/GiftDialog.h"
#include "dialogs/LeagueLevelsDialog.h"
#include "dialogs/OpenSetDialog.h"
#include "dialogs/PauseDialog.h"
#include "dialogs/SettingsDialog.h"
#include "dialogs/WebViewDialog.h"
#include "engine/base/Director.h"
#include "engine/ui/Button.h"
#include "tests/keyboard/KeyboardFixture.h"

using testsupport::advance;

namespace {

class EscapeTest : public KeyboardFixture {
protected:
    // The base fixture has to be ready before bootToMenu() uses it. Each test then starts at the
    // main menu.
    void SetUp() override {
        KeyboardFixture::SetUp();
        bootToMenu();
    }

    // Opens a dialog from the main menu with a tap of its button, as a player does.
    Dialog* openFromMenu(int menuButton, int dialogTag) {
        engine::Node* button = testsupport::findByTag(menu(), menuButton);
        // A missing button gives the same null as a dialog that did not open or has another type,
        // so callers assert on the result before they use it.
        if (!button)
            return nullptr;
        testsupport::tap(button);
        // The lookup by tag comes only after 1.5 s of game time, which the dialog gets to open and
        // come to the front.
        advance(1.5f);
        return dynamic_cast<Dialog*>(dialog(dialogTag));
    }
};

// One row of the table below. The name only labels failures; backButton is compared with the tag
// of the navigator's back target.
struct MenuDialogCase {
    const char* name;
    int menuButton;
    int dialogTag;
    int backButton;  // what its back or close button is
};

}  // namespace

// Escape on each dialog the main menu opens presses that dialog's back or close button: the
// dialog leaves and the main menu is in front again.
TEST_F(EscapeTest, EscapeOnEachMenuDialogDoesWhatItsBackOrCloseButtonDoes) {
    // The expected button differs by dialog: settings, buy energy and sign-in are left by Close,
    // the other four by BackToMenu.
    const MenuDialogCase cases[] = {
        {"settings", MainDialog::kSettingsButton, DialogTag::SettingsDialog, ButtonTag::Close},
        {"shop", MainDialog::kStoreButton, DialogTag::StoreDialog, ButtonTag::BackToMenu},
        {"profile", MainDialog::kProfileButton, DialogTag::ProfileDialog, ButtonTag::BackToMenu},
        {"achievements", MainDialog::kAchievementsButton, DialogTag::AchievementDialog,
         ButtonTag::BackToMenu},
        {"messages", MainDialog::kMessagesButton, DialogTag::MessageDialog, ButtonTag::BackToMenu},
        {"buy energy", MainDialog::kEnergyPlusButton, DialogTag::BuyEnergyDialog, ButtonTag::Close},
        {"sign-in", MainDialog::kGameServiceButton, DialogTag::GameServiceSignInDialog,
         ButtonTag::Close},
    };
    // All rows share one running game, so each pass must end with the menu in front and no alert
    // pending: the next pass starts by tapping a menu button.
    for (const MenuDialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        Dialog* opened = openFromMenu(c.menuButton, c.dialogTag);
        ASSERT_NE(opened, nullptr);
        // Checked before the key is pressed, since Escape acts on the front dialog and would
        // otherwise test some other screen.
        ASSERT_EQ(navigator()->frontDialog(), opened);
        engine::Node* back = navigator()->backTarget();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->getTag(), c.backButton);
        testsupport::pressKey(SDLK_ESCAPE);
        advance(2.f);
        EXPECT_EQ(dialog(c.dialogTag), nullptr);
        EXPECT_EQ(navigator()->frontDialog(), menu());
        // Offline, some screens tell the player so with an alert; acknowledge it.
        for (const std::string& tag : platform().pendingDialogTags())
            platform().clickDialog(tag, 0);
        advance(0.5f);
    }
}

// The pop-ups other screens open, shown over the deactivated main menu as those screens do.
TEST_F(EscapeTest, EscapeOnEachPopUpDoesWhatItsCloseButtonDoes) {
    using Make = Dialog* (*)(engine::Ref*, DialogCallback, int);
    // The lambdas capture nothing, so they convert to the plain function pointer Make. Their
    // explicit Dialog* return type is needed because the create() calls return pointers to the
    // derived classes.
    const struct {
        const char* name;
        Make make;
        int dialogTag;
        int backButton;
    } cases[] = {
        {"daily gift",
         [](engine::Ref* t, DialogCallback c, int tag) -> Dialog* {
             return GiftDialog::create(t, c, tag);
         },
         DialogTag::GiftDialog, ButtonTag::Close},
        {"league levels",
         [](engine::Ref* t, DialogCallback c, int tag) -> Dialog* {
             return LeagueLevelsDialog::create(t, c, tag);
         },
         DialogTag::LeagueLevelsDialog, LeagueLevelsDialog::kCloseButton},
        {"open set",
         [](engine::Ref* t, DialogCallback c, int tag) -> Dialog* {
             // The set is chosen here, while the type is still OpenSetDialog; the loop sees only a
             // Dialog* and calls run() on it.
             OpenSetDialog* d = OpenSetDialog::create(t, c, tag);
             if (d)
                 d->setSetId(3);
             return d;
         },
         DialogTag::OpenSetDialog, ButtonTag::Close},
        {"web view",
         [](engine::Ref* t, DialogCallback c, int tag) -> Dialog* {
             // As with the set above, the address must be given before the loop runs the dialog,
             // through the derived type.
             WebViewDialog* d = WebViewDialog::create(t, c, tag);
             if (d)
                 d->setUrl("https://example.org/");
             return d;
         },
         DialogTag::WebViewDialog, WebViewDialog::kBackButtonTag},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dialog* d =
            c.make(mainLayer(), dialogCallback(&HelloWorld::processDialogCalls), c.dialogTag);
        ASSERT_NE(d, nullptr);
        d->setStates(DialogState::Show, DialogState::Show);
        d->setPositions(DialogPosition::Right, DialogPosition::Origin);
        // The menu is named in both calls, before the pop-up shows and after it has gone. The last
        // check of the loop needs the menu active and in front again.
        d->setPreDeactivateTags(DialogTag::MainDialog);
        d->setPostActivateTags(DialogTag::MainDialog);
        d->run();
        advance(1.5f);
        ASSERT_EQ(navigator()->frontDialog(), d);
        // Asserted first because the next line dereferences the target.
        ASSERT_NE(navigator()->backTarget(), nullptr);
        EXPECT_EQ(navigator()->backTarget()->getTag(), c.backButton);
        testsupport::pressKey(SDLK_ESCAPE);
        advance(2.f);
        EXPECT_EQ(dialog(c.dialogTag), nullptr);
        EXPECT_EQ(navigator()->frontDialog(), menu());
    }
}

// Inside the settings a page's back button comes first: Escape leaves the credits and the
// language list for the main page, and only then closes the dialog.
TEST_F(EscapeTest, EscapeLeavesASettingsPageBeforeTheDialog) {
    auto* settings = openFromMenu(MainDialog::kSettingsButton, DialogTag::SettingsDialog);
    ASSERT_NE(settings, nullptr);
    engine::Node* panel = settings->getChildByTag(NodeTag::DialogPanel);
    ASSERT_NE(panel, nullptr);
    const struct {
        int openButton;
        int page;
    } pages[] = {{SettingsDialog::kCreditsButtonTag, SettingsDialog::kCreditsPageTag},
                 {SettingsDialog::kLanguageButtonTag, SettingsDialog::kLanguagePageTag}};
    // Each pass starts on the main page, where the open buttons are. Escape in the first pass has
    // to return there, or the second tap would find the wrong page.
    for (const auto& p : pages) {
        testsupport::tap(testsupport::findByTag(panel, p.openButton));
        advance(0.2f);
        ASSERT_TRUE(panel->getChildByTag(p.page)->isVisible());
        testsupport::pressKey(SDLK_ESCAPE);
        advance(0.2f);
        EXPECT_FALSE(panel->getChildByTag(p.page)->isVisible());
        EXPECT_TRUE(panel->getChildByTag(SettingsDialog::kMainPageTag)->isVisible());
        EXPECT_NE(dialog(DialogTag::SettingsDialog), nullptr);
    }
    // Now that the main page shows, the same way back closes the dialog itself. The controller's B
    // takes the place of Escape, and the dialog gets 2 s to leave where a page change got 0.2 s.
    testsupport::pressControllerButton(SDL_CONTROLLER_BUTTON_B);
    advance(2.f);
    EXPECT_EQ(dialog(DialogTag::SettingsDialog), nullptr);
}

// On the board Escape pauses; on the pause pop-up it continues the game.
TEST_F(EscapeTest, EscapePausesTheBoardAndContinuesFromThePause) {
    // Into a plain 3 x 4 game with the keyboard.
    testsupport::pressKey(SDLK_TAB);
    // The mode "dfc11" can be reached only after the set named "0" has been pressed and the menu
    // has had 0.8 s to change over.
    ASSERT_TRUE(stepTo(keyboardKeys(), [](engine::Node* n) { return named(n, "0"); }));
    testsupport::pressKey(SDLK_SPACE);
    advance(0.8f);
    ASSERT_TRUE(stepTo(keyboardKeys(), [](engine::Node* n) { return named(n, "dfc11"); }));
    testsupport::pressKey(SDLK_SPACE);
    advance(1.6f);
    auto* board = dynamic_cast<GameDialog*>(dialog(DialogTag::GameDialog));
    ASSERT_NE(board, nullptr);
    advance(2.f);

    testsupport::pressKey(SDLK_ESCAPE);
    advance(1.5f);
    auto* pause = dynamic_cast<PauseDialog*>(dialog(DialogTag::PauseDialog));
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(navigator()->frontDialog(), pause);
    ASSERT_NE(navigator()->backTarget(), nullptr);
    EXPECT_EQ(navigator()->backTarget()->getTag(), PauseDialog::kCloseButton);
    // The clock is read well into the pause and again 2 s later; equal values show that it stands
    // still.
    advance(3.f);
    const int paused = board->getTimeLeft();
    advance(2.f);
    EXPECT_EQ(board->getTimeLeft(), paused) << "the clock stands while paused";

    // The controller's Back button stands in for Escape here and must continue the same board, not
    // open a new one.
    testsupport::pressControllerButton(SDL_CONTROLLER_BUTTON_BACK);
    advance(1.5f);
    EXPECT_EQ(dialog(DialogTag::PauseDialog), nullptr);
    EXPECT_EQ(navigator()->frontDialog(), board);
    advance(2.f);
    // The time left counts down, so a running clock gives a smaller value than the one read during
    // the pause.
    EXPECT_LT(board->getTimeLeft(), paused) << "the clock runs again";
}

// Over the modes Escape goes back to the sets; over the sets it asks whether to quit, and only
// the quit answer ends the game.
TEST_F(EscapeTest, EscapeOnTheMainMenuGoesBackThenAsksWhetherToQuit) {
    testsupport::tap(testsupport::findByName(menu()->getSetsPanel(), "0"));
    advance(0.8f);
    ASSERT_FALSE(menu()->getShowSets());
    testsupport::pressKey(SDLK_ESCAPE);
    advance(0.8f);
    EXPECT_TRUE(menu()->getShowSets());
    // The first Escape may only go back one level; a question already pending here would mean that
    // it did both.
    EXPECT_TRUE(platform().pendingDialogTags().empty());

    testsupport::pressKey(SDLK_ESCAPE);
    advance(0.1f);
    // Comparing the whole list also shows that exactly one question is open.
    ASSERT_EQ(platform().pendingDialogTags(),
              std::vector<std::string>{FocusNavigator::kQuitQuestionTag});
    ASSERT_TRUE(platform().clickDialog(FocusNavigator::kQuitQuestionTag, 0));  // stay
    advance(0.1f);
    EXPECT_FALSE(engine::Director::getInstance()->isQuitRequested());

    // Asking a second time shows that the answer to stay left the game running and the question
    // available.
    testsupport::pressControllerButton(SDL_CONTROLLER_BUTTON_B);
    advance(0.1f);
    ASSERT_TRUE(platform().clickDialog(FocusNavigator::kQuitQuestionTag, 1));  // quit
    EXPECT_TRUE(engine::Director::getInstance()->isQuitRequested());
}

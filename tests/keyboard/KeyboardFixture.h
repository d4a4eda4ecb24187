#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "HelloWorld.h"
#include "dialogs/DialogTags.h"
#include "dialogs/FocusNavigator.h"
#include "dialogs/GameDialog.h"
#include "dialogs/HowToPlayDialog.h"
#include "dialogs/MainDialog.h"
#include "dialogs/SettingsDialog.h"
#include "tests/support/GameApp.h"

// One way of playing without a pointer: the keyboard or a game controller.
struct KeySet {
    const char* name;
    std::function<void()> up, down, left, right, next, press, back;
};

inline KeySet keyboardKeys() {
    using testsupport::pressKey;
    return {"keyboard",
            [] { pressKey(SDLK_UP); },
            [] { pressKey(SDLK_DOWN); },
            [] { pressKey(SDLK_LEFT); },
            [] { pressKey(SDLK_RIGHT); },
            [] { pressKey(SDLK_TAB); },
            [] { pressKey(SDLK_RETURN); },
            [] { pressKey(SDLK_ESCAPE); }};
}

inline KeySet controllerKeys() {
    using testsupport::pressControllerButton;
    return {"controller",
            [] { pressControllerButton(SDL_CONTROLLER_BUTTON_DPAD_UP); },
            [] { pressControllerButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN); },
            [] { pressControllerButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT); },
            [] { pressControllerButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT); },
            [] { pressControllerButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER); },
            [] { pressControllerButton(SDL_CONTROLLER_BUTTON_A); },
            [] { pressControllerButton(SDL_CONTROLLER_BUTTON_B); }};
}

// Boots the game offline to the main menu and plays it through the focus only.
class KeyboardFixture : public testsupport::GameFixture {
protected:
    void bootToMenu() {
        boot();
        testsupport::advance(0.2f);
        ASSERT_TRUE(platform().respond("_net_check_urlloading", -117));
        testsupport::advance(3.5f);
        ASSERT_NE(menu(), nullptr);
    }

    engine::Node* dialog(int tag) const { return holder()->getChildByTag(tag); }
    MainDialog* menu() const { return dynamic_cast<MainDialog*>(dialog(DialogTag::MainDialog)); }
    FocusNavigator* navigator() const {
        return dynamic_cast<FocusNavigator*>(mainLayer()->getChildByTag(NodeTag::FocusNavigator));
    }

    // Presses the step key until the focus rests on a target the test picks; false when it
    // never does within one round of the targets.
    bool stepTo(const KeySet& keys, const std::function<bool(engine::Node*)>& wanted) {
        const size_t round = navigator()->focusTargets().size() + 1;
        for (size_t i = 0; i <= round; ++i) {
            engine::Node* f = navigator()->getFocused();
            if (f && wanted(f))
                return true;
            keys.next();
            testsupport::advanceFrames(1);
        }
        return false;
    }

    // Moves the focus with the arrows towards a node, as a player looking at the screen would:
    // along the larger of the two distances first, the other way when that leads nowhere new.
    bool arrowTo(const KeySet& keys, engine::Node* target) {
        std::vector<engine::Node*> seen;
        for (int i = 0; i < 20; ++i) {
            engine::Node* f = navigator()->getFocused();
            if (f == target)
                return true;
            if (!f)
                return false;
            seen.push_back(f);
            const engine::Vec2 d = testsupport::worldCenter(target) - testsupport::worldCenter(f);
            const auto& horizontal = d.x > 0 ? keys.right : keys.left;
            const auto& vertical = d.y > 0 ? keys.up : keys.down;
            const bool wide = std::abs(d.x) > std::abs(d.y);
            (wide ? horizontal : vertical)();
            testsupport::advanceFrames(1);
            engine::Node* now = navigator()->getFocused();
            if (now != target && std::find(seen.begin(), seen.end(), now) != seen.end()) {
                (wide ? vertical : horizontal)();
                testsupport::advanceFrames(1);
            }
        }
        return false;
    }

    static bool named(engine::Node* n, const std::string& name) { return n->getName() == name; }

    // The screens the main menu opens with a button of its own.
    struct MenuScreen {
        const char* name;
        int button;
        int dialogTag;
    };
    static std::vector<MenuScreen> menuScreens() {
        return {{"shop", MainDialog::kStoreButton, DialogTag::StoreDialog},
                {"profile", MainDialog::kProfileButton, DialogTag::ProfileDialog},
                {"achievements", MainDialog::kAchievementsButton, DialogTag::AchievementDialog},
                {"messages", MainDialog::kMessagesButton, DialogTag::MessageDialog},
                {"buy energy", MainDialog::kEnergyPlusButton, DialogTag::BuyEnergyDialog},
                {"sign-in", MainDialog::kGameServiceButton, DialogTag::GameServiceSignInDialog},
                {"how to play", MainDialog::kHowToPlayButton, DialogTag::HowToPlayDialog}};
    }

    using Wait = std::function<void(float)>;
    static void plainWait(float seconds) { testsupport::advance(seconds); }

    // Opens a screen with its menu button, lets `look` see it once it is shown and leaves it
    // with Escape, acknowledging the alerts an offline screen shows.
    void visitFromMenu(const MenuScreen& screen, const std::function<void()>& look,
                       const Wait& wait = plainWait) {
        engine::Node* button = testsupport::findByTag(menu(), screen.button);
        ASSERT_NE(button, nullptr) << screen.name;
        testsupport::tap(button);
        wait(2.5f);
        ASSERT_NE(dialog(screen.dialogTag), nullptr) << screen.name;
        look();
        testsupport::pressKey(SDLK_ESCAPE);
        wait(1.5f);
        for (const std::string& tag : platform().pendingDialogTags())
            platform().clickDialog(tag, 0);
        wait(0.3f);
    }

    // Opens the settings, lets `look` see the main page and each page under it (by the button
    // that opens it; 0 for the main page), and closes them with Escape.
    void visitSettingsPages(const std::function<void(int pageButton)>& look) {
        testsupport::tap(testsupport::findByTag(menu(), MainDialog::kSettingsButton));
        testsupport::advance(2.f);
        engine::Node* settings = dialog(DialogTag::SettingsDialog);
        ASSERT_NE(settings, nullptr);
        look(0);
        for (int button :
             {SettingsDialog::kLanguageButtonTag, SettingsDialog::kAccessibilityButtonTag,
              SettingsDialog::kCreditsButtonTag}) {
            testsupport::tap(testsupport::findByTag(settings, button));
            testsupport::advance(0.3f);
            look(button);
            testsupport::pressKey(SDLK_ESCAPE);
            testsupport::advance(0.3f);
        }
        testsupport::pressKey(SDLK_ESCAPE);
        testsupport::advance(1.5f);
        ASSERT_EQ(dialog(DialogTag::SettingsDialog), nullptr);
    }

    // Another card still on the board with the same face as `tag` (or, with sameFace false, a
    // different one); -1 when there is none.
    static int cardWithFace(const GameDialog* board, int tag, bool sameFace = true) {
        const auto& faces = board->getCardFaces();
        for (int other : board->getCardTags()) {
            if (other != tag && board->getCard(other) &&
                (faces[static_cast<size_t>(other - 1000)] ==
                 faces[static_cast<size_t>(tag - 1000)]) == sameFace)
                return other;
        }
        return -1;
    }

    // Taps every remaining pair, first card in tag order first.
    void matchEveryPair(GameDialog* board, const Wait& wait = plainWait) {
        for (int guard = 0; guard < 20 && board->getCardsLeft() > 0; ++guard) {
            int first = -1;
            for (int tag : board->getCardTags()) {
                if (board->getCard(tag)) {
                    first = tag;
                    break;
                }
            }
            const int second = cardWithFace(board, first);
            ASSERT_NE(second, -1);
            testsupport::tap(board->getCard(first));
            wait(0.6f);
            testsupport::tap(board->getCard(second));
            wait(1.2f);
        }
    }
};

// The main menu's code pad as a player uses it: touching keys, typing on a keyboard, moving over
// the pad with a controller; a complete code looked up at the backend, its board dealt free of
// energy; and a clear message for every refusal, with the code kept to correct.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "content/TextIds.h"
#include "content/Translation.h"
#include "dialogs/ChallengeCodeDialog.h"
#include "dialogs/ChallengeEntryDialog.h"
#include "dialogs/ChallengeResultDialog.h"
#include "dialogs/DialogTags.h"
#include "dialogs/GameDialog.h"
#include "dialogs/MainDialog.h"
#include "dialogs/WinDialog.h"
#include "economy/CoinsManager.h"
#include "engine/ui/TextEntry.h"
#include "framework/ZUNUserData.h"
#include "game/ChallengeCalls.h"
#include "tests/support/GameApp.h"
#include "tests/support/MenuPlay.h"
#include "tests/support/SceneShot.h"

using testsupport::advance;

namespace {

// A board of set 2, gravity on the 4 x 5 board, as the backend answers it.
constexpr const char* kBoardAnswer =
    "{\"error\":0,\"data\":{\"code\":\"ACDEFGHJ\",\"set\":2,\"difficulty\":2,\"boardSize\":2,"
    "\"seed\":123456,\"expires\":1900000000,\"kept\":0,\"players\":1,\"played\":0,\"list\":["
    "{\"n\":\"Ann\",\"v\":[1,230,3,10,30],\"creator\":1,\"own\":0}]}}";

class ChallengeEntryTest : public testsupport::GameFixture {
protected:
    void bootToMenu() {
        boot();
        advance(0.2f);
        ASSERT_TRUE(platform().respond("_net_check_urlloading", -117));
        advance(3.5f);
        ASSERT_NE(menu(), nullptr);
        ZUNUserData::getInstance()->setIntForKey("uid", 4711, false);
    }
    MainDialog* menu() const {
        return dynamic_cast<MainDialog*>(holder()->getChildByTag(DialogTag::MainDialog));
    }
    ChallengeEntryDialog* entry() const {
        return dynamic_cast<ChallengeEntryDialog*>(
            holder()->getChildByTag(DialogTag::ChallengeEntryDialog));
    }
    GameDialog* board() const {
        return dynamic_cast<GameDialog*>(holder()->getChildByTag(DialogTag::GameDialog));
    }
    void openPad() {
        testsupport::tap(menu()->getChildByTag(MainDialog::kEnterCodeButton));
        advance(1.5f);
        ASSERT_NE(entry(), nullptr);
        ASSERT_EQ(entry()->getBuildStep(), -1);
    }
    void touchKeys(const std::string& keys) {
        for (char c : keys) {
            engine::Node* key = entry()->getKey(c);
            ASSERT_NE(key, nullptr) << c;
            testsupport::tap(key);
            advance(0.1f);
        }
    }
    // Code look-ups waiting for the backend's answer.
    int lookUps() const {
        int count = 0;
        for (const std::string& tag :
             const_cast<ChallengeEntryTest*>(this)->platform().pendingRequestTags())
            count += tag == "_challenge_get";
        return count;
    }
    // Draws the scene as a player sees it (linear filtering) to the folder
    // PAWPAIRS_CHALLENGE_SHOTS names, or to the temporary folder.
    void shoot(const std::string& name) {
        auto renderer = testsupport::drawOffscreen(scene(), 1080, 1920, true);
        ASSERT_NE(renderer, nullptr);
        const char* dir = std::getenv("PAWPAIRS_CHALLENGE_SHOTS");
        const std::string path = (dir ? std::string(dir) + "/" : writableDir()) + name;
        EXPECT_TRUE(renderer->savePNG(path)) << path;
    }
    void pressPlay() {
        testsupport::tap(testsupport::findByTag(entry(), ChallengeEntryDialog::kPlayButton));
        advance(0.2f);
    }
};

TEST_F(ChallengeEntryTest, TouchedKeysFillThePlacesAndACompleteCodeDealsItsBoardForFree) {
    bootToMenu();
    ASSERT_NO_FATAL_FAILURE(openPad());
    // Every character of the code's alphabet has its key, and nothing else does.
    for (int i = 0; i < kChallengeAlphabetSize; ++i)
        EXPECT_NE(entry()->getKey(kChallengeAlphabet[i]), nullptr) << kChallengeAlphabet[i];
    for (char lookAlike : std::string("0O1IL"))
        EXPECT_EQ(entry()->getKey(lookAlike), nullptr) << lookAlike;
    touchKeys("ACDX");
    testsupport::tap(testsupport::findByTag(entry(), ChallengeEntryDialog::kDeleteButton));
    advance(0.1f);
    EXPECT_EQ(entry()->getCode(), "ACD");
    // An incomplete code is not sent: "Play" is grey, and Return says why.
    pressPlay();
    testsupport::pressKey(SDLK_RETURN);
    EXPECT_EQ(entry()->getStatus(), Translation::text(TextId::CodeMalformed));
    EXPECT_EQ(lookUps(), 0);
    touchKeys("EFGHJK");  // the ninth character has no place
    EXPECT_EQ(entry()->getCode(), "ACDEFGHJ");

    const int energy = CoinsManager::getInstance()->getEnergy();
    pressPlay();
    EXPECT_EQ(entry()->getStatus(), Translation::text(TextId::LookingUpCode));
    EXPECT_EQ(lookUps(), 1);
    ASSERT_TRUE(platform().respondSigned("_challenge_get", 0, kBoardAnswer));
    advance(2.f);
    ASSERT_NE(board(), nullptr);
    EXPECT_TRUE(board()->isChallengeGame());
    EXPECT_EQ(board()->getSetId(), 2);
    EXPECT_EQ(board()->getColumns() * board()->getRows(), 20);
    EXPECT_EQ(board()->getDealSeed(), 123456u);
    EXPECT_EQ(CoinsManager::getInstance()->getEnergy(), energy);
    EXPECT_EQ(entry(), nullptr);
}

TEST_F(ChallengeEntryTest, TheKeyboardTypesDeletesAndSendsAndTheControllerPressesKeys) {
    bootToMenu();
    ASSERT_NO_FATAL_FAILURE(openPad());
    // SDL's text input as a keyboard gives it: lower case, a look-alike, Backspace.
    testsupport::typeText("acd0e");
    testsupport::pressKey(SDLK_BACKSPACE);
    EXPECT_EQ(entry()->getCode(), "ACD");
    // The controller moves the focus over the pad and A presses the key it is on.
    testsupport::pressControllerButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    advance(0.1f);
    testsupport::pressControllerButton(SDL_CONTROLLER_BUTTON_A);
    advance(0.3f);
    EXPECT_EQ(entry()->getCode().size(), 4u) << entry()->getCode();
    testsupport::typeText("fghj");
    EXPECT_EQ(entry()->getCode().size(), 8u);
    // Return sends the code.
    testsupport::pressKey(SDLK_RETURN);
    advance(0.1f);
    EXPECT_EQ(lookUps(), 1);
}

TEST_F(ChallengeEntryTest, EveryRefusalSaysWhatIsWrongAndKeepsTheCode) {
    bootToMenu();
    ASSERT_NO_FATAL_FAILURE(openPad());
    struct Case {
        const char* name;
        int code;
        const char* body;
        int text;
    };
    const Case cases[] = {
        {"no connection", -117, "", TextId::NoConnection},
        {"unknown code", -115, "{\"error\":-404,\"message\":\"no such challenge\"}",
         TextId::CodeUnknown},
        {"expired", -115, "{\"error\":-410,\"message\":\"challenge expired\"}",
         TextId::CodeExpired},
        {"malformed", -115, "{\"error\":-400,\"message\":\"malformed challenge code\"}",
         TextId::CodeMalformed},
        {"too many tries", -115, "{\"error\":-429,\"message\":\"too many challenge codes\"}",
         TextId::TooManyCodes},
        {"the backend failing", -115, "{\"error\":-500,\"message\":\"storage failure\"}",
         TextId::ChallengeServerTrouble},
        {"a gateway's page", -115, "<html>Bad gateway</html>", TextId::ChallengeServerTrouble},
    };
    touchKeys("ACDEFGHJ");
    for (const Case& c : cases) {
        pressPlay();
        ASSERT_TRUE(c.code == -115 ? platform().respondSigned("_challenge_get", c.code, c.body)
                                   : platform().respond("_challenge_get", c.code, c.body))
            << c.name;
        advance(0.2f);
        EXPECT_EQ(entry()->getStatus(), Translation::text(c.text)) << c.name;
        EXPECT_EQ(entry()->getCode(), "ACDEFGHJ") << c.name;
        EXPECT_EQ(board(), nullptr) << c.name;
    }
    // Without a player the backend knows, nothing is sent at all.
    ZUNUserData::getInstance()->setIntForKey("uid", 0, false);
    pressPlay();
    EXPECT_EQ(entry()->getStatus(), Translation::text(TextId::NoConnection));
    EXPECT_EQ(lookUps(), 0);
    // Closing the pop-up takes the menu back.
    testsupport::tap(testsupport::findByTag(entry(), ChallengeEntryDialog::kCloseButton));
    advance(1.5f);
    EXPECT_EQ(entry(), nullptr);
}

// The three challenge screens in the running game: the code of a challenge made from a finished
// game, the menu's code pad, and the result of a challenge's game beside the others.
TEST_F(ChallengeEntryTest, TheChallengeScreensAsAPlayerSeesThem) {
    // The clipboard needs the video subsystem (the dummy driver keeps the text in memory).
    const bool video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    bootToMenu();
    advance(1.f);
    testsupport::tapMenuListItem(testsupport::menuListItem(menu()->getSetsPanel(), "0"));
    advance(0.6f);
    testsupport::tapMenuListItem(testsupport::menuListItem(menu()->getModesPanel(), "dfc11"));
    advance(1.5f);
    ASSERT_NE(board(), nullptr);
    ASSERT_EQ(testsupport::findEveryPair(board()), 6);
    advance(9.f);
    auto* win = dynamic_cast<WinDialog*>(holder()->getChildByTag(DialogTag::WinDialog));
    ASSERT_NE(win, nullptr);
    testsupport::tap(testsupport::findByTag(win, WinDialog::kChallengeButton));
    advance(1.5f);
    ASSERT_TRUE(platform().respondSigned(
        "_challenge_create", 0,
        "{\"error\":0,\"data\":{\"code\":\"KP7WHX3D\",\"set\":0,\"difficulty\":1,"
        "\"boardSize\":1,\"seed\":99,\"kept\":1,\"players\":1,\"played\":1,\"list\":[]}}"));
    advance(1.5f);
    auto* code =
        dynamic_cast<ChallengeCodeDialog*>(holder()->getChildByTag(DialogTag::ChallengeCodeDialog));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->getCode(), "KP7WHX3D");
    if (video) {
        EXPECT_EQ(code->getStatus(), Translation::text(TextId::CodeCopied));
    }
    shoot("challenge_code.png");
    testsupport::tap(testsupport::findByTag(code, ChallengeCodeDialog::kCloseButton));
    advance(1.f);
    testsupport::tap(testsupport::findByTag(win, ButtonTag::BackToMenu));
    advance(2.5f);

    // A friend's code on this device.
    ASSERT_NO_FATAL_FAILURE(openPad());
    touchKeys("TWX9");
    shoot("challenge_pad.png");
    touchKeys("ACD4");
    pressPlay();
    ASSERT_TRUE(platform().respondSigned(
        "_challenge_get", 0,
        "{\"error\":0,\"data\":{\"code\":\"TWX9ACD4\",\"set\":0,\"difficulty\":1,"
        "\"boardSize\":1,\"seed\":99,\"kept\":0,\"players\":1,\"played\":0,\"list\":[]}}"));
    advance(2.f);
    ASSERT_NE(board(), nullptr);
    ASSERT_TRUE(board()->isChallengeGame());
    ASSERT_EQ(testsupport::findEveryPair(board()), 6);
    advance(1.5f);
    ASSERT_TRUE(platform().respondSigned(
        "_challenge_submit", 0,
        "{\"error\":0,\"data\":{\"code\":\"TWX9ACD4\",\"set\":0,\"difficulty\":1,"
        "\"boardSize\":1,\"seed\":99,\"kept\":1,\"players\":3,\"played\":1,\"list\":["
        "{\"n\":\"Milo\",\"v\":[1,235,3,6,9],\"creator\":1,\"own\":0},"
        "{\"n\":\"Luna\",\"v\":[2,231,3,6,11],\"creator\":0,\"own\":1},"
        "{\"n\":\"Biscuit\",\"v\":[3,160,2,9,24],\"creator\":0,\"own\":0}]}}"));
    advance(1.5f);
    auto* result = dynamic_cast<ChallengeResultDialog*>(
        holder()->getChildByTag(DialogTag::ChallengeResultDialog));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getRows().size(), 3u);
    EXPECT_EQ(result->getOwnRow(), 1);
    shoot("challenge_result.png");
    if (video)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

// A friend challenge over real HTTP between two homes (each its own writable folder, record and
// key-value store, so two players) and one backend: the first player finishes a game and makes
// a challenge of it, the second enters the code, is dealt the very same board, plays it and
// sends the result, and both see both results.

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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
#include "engine/base/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/Clipboard.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/ui/TextEntry.h"
#include "framework/ZUNApplicationData.h"
#include "framework/ZUNUserData.h"
#include "tests/support/MenuPlay.h"
#include "tests/sync/BackendFixture.h"

namespace {

namespace fs = std::filesystem;
using synctest::BackendIntegrationTest;
using testsupport::advance;

class ChallengeEndToEndTest : public BackendIntegrationTest {
protected:
    void SetUp() override {
        BackendIntegrationTest::SetUp();
        // The clipboard needs the video subsystem (the dummy driver keeps the text in memory).
        _video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    void TearDown() override {
        BackendIntegrationTest::TearDown();
        if (_video)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    template <typename T>
    T* dialog(int tag) const {
        return dynamic_cast<T*>(holder()->getChildByTag(tag));
    }
    MainDialog* menu() const { return dialog<MainDialog>(DialogTag::MainDialog); }
    GameDialog* board() const { return dialog<GameDialog>(DialogTag::GameDialog); }

    bool atMenu() {
        return runUntil([&] {
            return menu() && menu()->getChildByTag(MainDialog::kEnterCodeButton) &&
                   !holder()->getChildByTag(DialogTag::LoadingDialog) &&
                   ZUNUserData::getInstance()->getIntForKey("uid", 0) > 0;
        });
    }

    // Moves the running game to another home (writable folder with its records and key-value
    // store), as a second device: a home without a player gets a new one from the backend.
    void moveToHome(const std::string& home) {
        engine::UserDefault::getInstance()->flush();
        ZUNUserData::getInstance()->save();
        fs::create_directories(home);
        engine::FileUtils::getInstance()->setWritablePath(home);
        engine::UserDefault::resetForTests(home);
        ZUNUserData::getInstance()->reload();
        if (ZUNUserData::getInstance()->getIntForKey("uid", 0) == 0)
            ZUNUserData::getInstance()->createUser(true);
    }

    // Plays set 0's plain 3 x 4 board from the menu, every pair at the first try.
    void playNormalGame() {
        testsupport::tapMenuListItem(testsupport::menuListItem(menu()->getSetsPanel(), "0"));
        advance(0.6f);
        testsupport::tapMenuListItem(testsupport::menuListItem(menu()->getModesPanel(), "dfc11"));
        ASSERT_TRUE(runUntil([&] { return board() != nullptr; }));
        advance(1.5f);
        ASSERT_EQ(testsupport::findEveryPair(board()), 6);
        advance(1.5f);
    }

    // Types the code on the menu's pad (as the keyboard does) and plays the board it deals.
    void enterCode(const std::string& code) {
        testsupport::tap(menu()->getChildByTag(MainDialog::kEnterCodeButton));
        auto entry = [&] { return dialog<ChallengeEntryDialog>(DialogTag::ChallengeEntryDialog); };
        ASSERT_TRUE(runUntil([&] { return entry() && entry()->getBuildStep() == -1; }));
        advance(0.8f);
        // A lower-case code typed on a keyboard, then Return.
        std::string typed = code;
        for (char& c : typed)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        engine::ui::TextInputEdit insert{engine::ui::TextInputEdit::Kind::Insert, typed};
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
            engine::ui::kTextInputEvent, &insert);
        EXPECT_EQ(entry()->getCode(), code);
        engine::ui::TextInputEdit submit{engine::ui::TextInputEdit::Kind::Submit, ""};
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
            engine::ui::kTextInputEvent, &submit);
        ASSERT_TRUE(runUntil([&] { return board() && board()->isChallengeGame(); }))
            << (entry() ? entry()->getStatus() : std::string("no pop-up"));
        advance(1.5f);
    }

    std::vector<std::string> resultRows() {
        auto* result = dialog<ChallengeResultDialog>(DialogTag::ChallengeResultDialog);
        if (!result)
            return {};
        EXPECT_TRUE(runUntil([&] { return result->getRows().size() == 2u; }))
            << result->getStatus();
        return result->getRows();
    }

    bool _video = false;
};

TEST_F(ChallengeEndToEndTest, AChallengeMadeOnOneHomeIsPlayedAndComparedOnAnother) {
    // Home A: a game, then "Challenge a friend".
    bootAgainstBackend();
    ASSERT_TRUE(atMenu());
    const int ann = ZUNUserData::getInstance()->getIntForKey("uid", 0);
    advance(1.f);
    ASSERT_NO_FATAL_FAILURE(playNormalGame());
    const std::vector<std::string> dealt = board()->getCardFaces();
    const uint32_t seed = board()->getDealSeed();
    auto* win = dialog<WinDialog>(DialogTag::WinDialog);
    ASSERT_NE(win, nullptr);
    const int coinsBefore = CoinsManager::getInstance()->getCoins();
    advance(8.f);
    engine::Node* challenge = testsupport::findByTag(win, WinDialog::kChallengeButton);
    ASSERT_NE(challenge, nullptr);
    testsupport::tap(challenge);
    auto codeDialog = [&] { return dialog<ChallengeCodeDialog>(DialogTag::ChallengeCodeDialog); };
    ASSERT_TRUE(runUntil([&] { return codeDialog() && !codeDialog()->getCode().empty(); }));
    const std::string code = codeDialog()->getCode();
    EXPECT_TRUE(isChallengeCode(code)) << code;
    // The code is shown in two groups, and copied with the invitation.
    EXPECT_NE(engine::Clipboard::getText().find(code.substr(0, 4) + " " + code.substr(4)),
              std::string::npos)
        << engine::Clipboard::getText();
    EXPECT_EQ(codeDialog()->getStatus(), Translation::text(TextId::CodeCopied));
    server::StoredChallenge stored;
    ASSERT_EQ(_storage->readChallenge(code, stored), server::StorageStatus::Ok);
    EXPECT_EQ(stored.creator, ann);
    EXPECT_EQ(stored.seed, seed);
    EXPECT_EQ(stored.setId, 0);
    EXPECT_EQ(stored.boardSize, 1);
    EXPECT_EQ(stored.difficulty, 1);
    advance(0.5f);
    testsupport::tap(testsupport::findByTag(codeDialog(), ChallengeCodeDialog::kCloseButton));
    advance(1.f);
    EXPECT_EQ(codeDialog(), nullptr);
    testsupport::tap(testsupport::findByTag(win, ButtonTag::BackToMenu));
    advance(2.f);

    // Home B: another player enters the code and is dealt the same board, for free.
    moveToHome(_dir.path() + "/home-b/");
    ASSERT_TRUE(atMenu());
    const int ben = ZUNUserData::getInstance()->getIntForKey("uid", 0);
    ASSERT_NE(ben, ann);
    advance(1.f);
    const int energy = CoinsManager::getInstance()->getEnergy();
    const int coins = CoinsManager::getInstance()->getCoins();
    ASSERT_NO_FATAL_FAILURE(enterCode(code));
    EXPECT_TRUE(board()->isChallengeScored());
    EXPECT_EQ(board()->getCardFaces(), dealt);
    EXPECT_EQ(board()->getSetId(), 0);
    EXPECT_EQ(CoinsManager::getInstance()->getEnergy(), energy);
    ASSERT_EQ(testsupport::findEveryPair(board()), 6);
    advance(1.5f);
    std::vector<std::string> rows = resultRows();
    ASSERT_EQ(rows.size(), 2u);
    auto* result = dialog<ChallengeResultDialog>(DialogTag::ChallengeResultDialog);
    ASSERT_NE(result->getOwnRow(), -1);
    EXPECT_NE(rows[static_cast<size_t>(result->getOwnRow())].find(Translation::text(TextId::You)),
              std::string::npos);
    EXPECT_EQ(CoinsManager::getInstance()->getCoins(), coins);
    std::vector<server::ChallengeScore> scores;
    ASSERT_EQ(_storage->challengeScores(code, 10, scores), server::StorageStatus::Ok);
    ASSERT_EQ(scores.size(), 2u);
    testsupport::tap(testsupport::findByTag(result, ChallengeResultDialog::kMenuButton));
    advance(2.f);

    // Home A again: Ann enters her own code; her game of it is practice, and she sees both.
    moveToHome(writableDir());
    ASSERT_TRUE(atMenu());
    EXPECT_EQ(ZUNUserData::getInstance()->getIntForKey("uid", 0), ann);
    EXPECT_GE(CoinsManager::getInstance()->getCoins(), coinsBefore);
    advance(1.f);
    ASSERT_NO_FATAL_FAILURE(enterCode(code));
    EXPECT_FALSE(board()->isChallengeScored());
    EXPECT_EQ(board()->getCardFaces(), dealt);
    ASSERT_EQ(testsupport::findEveryPair(board()), 6);
    advance(1.5f);
    rows = resultRows();
    ASSERT_EQ(rows.size(), 2u);
    result = dialog<ChallengeResultDialog>(DialogTag::ChallengeResultDialog);
    EXPECT_EQ(result->getStatus(), Translation::text(TextId::FirstGameCounts));
    ASSERT_EQ(_storage->challengeScores(code, 10, scores), server::StorageStatus::Ok);
    EXPECT_EQ(scores.size(), 2u);
}

}  // namespace

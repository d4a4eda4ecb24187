// The daily board as a player meets it: the "daily" button in the menu, the day's deal (from
// the backend's answer or, without one, from the date), no energy spent, one scored try a day
// whatever the clock says, the result with its place, its streak and the text it shares.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "content/GameData.h"
#include "content/Translation.h"
#include "dialogs/DailyResultDialog.h"
#include "dialogs/DialogTags.h"
#include "dialogs/GameDialog.h"
#include "dialogs/MainDialog.h"
#include "economy/CoinsManager.h"
#include "engine/platform/Clipboard.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "framework/ZUNApiService.h"
#include "framework/ZUNUserData.h"
#include "framework/ZunUtils.h"
#include "game/DailyRules.h"
#include "game/DailyTries.h"
#include "tests/support/GameApp.h"
#include "tests/support/SceneShot.h"

using testsupport::advance;

namespace {

class DailyBoardTest : public testsupport::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The clipboard needs the video subsystem (the dummy driver keeps the text in memory).
        _video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    void TearDown() override {
        if (_video)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        GameFixture::TearDown();
    }

    void bootToMenu() {
        boot();
        advance(0.2f);
        ASSERT_TRUE(platform().respond("_net_check_urlloading", -117));
        advance(3.5f);
        ASSERT_NE(menu(), nullptr);
        ASSERT_EQ(menu()->getBuildStep(), -1);
    }

    MainDialog* menu() const {
        return dynamic_cast<MainDialog*>(holder()->getChildByTag(DialogTag::MainDialog));
    }
    GameDialog* board() const {
        return dynamic_cast<GameDialog*>(holder()->getChildByTag(DialogTag::GameDialog));
    }
    DailyResultDialog* result() const {
        return dynamic_cast<DailyResultDialog*>(
            holder()->getChildByTag(DialogTag::DailyResultDialog));
    }

    // Taps "daily" and answers the backend's "daily/get" with `code` and `body`.
    // Signed: the answer is signed the way the backend signs it (headers and prefix unused).
    void openDaily(int code, const std::string& body = "", const std::string& headers = "{}",
                   const std::string& prefix = "", bool signedAnswer = false) {
        engine::Node* button = menu()->getChildByTag(MainDialog::kDailyButton);
        ASSERT_NE(button, nullptr);
        testsupport::tap(button);
        advance(0.1f);
        ASSERT_TRUE(signedAnswer ? platform().respondSigned("_daily_get", code, body)
                                 : platform().respond("_daily_get", code, body, headers, prefix));
        advance(1.5f);  // the board slides in
        ASSERT_NE(board(), nullptr);
        ASSERT_TRUE(board()->isDailyGame());
    }

    // A backend answer signed as the backend signs it.
    void openDailyWithAnswer(const std::string& body) { openDaily(0, body, "", "", true); }

    // Answers the oldest request of the tag with a body signed as the backend signs it.
    bool respondSigned(const std::string& tag, const std::string& body) {
        return platform().respondSigned(tag, 0, body);
    }

    static constexpr const char* kSubmitAnswer =
        "{\"error\":0,\"data\":{\"day\":20811,\"total\":300,\"stars\":2,\"kept\":1,"
        "\"best\":300,\"place\":3,\"players\":57}}";
    static constexpr const char* kRankingAnswer =
        "{\"error\":0,\"data\":{\"day\":20811,\"players\":57,\"place\":3,\"list\":["
        "{\"n\":\"Ben\",\"v\":[1,470,3,15,40]},{\"n\":\"Ann\",\"v\":[2,410,3,16,52]},"
        "{\"n\":\"Player 3f2a\",\"v\":[3,300,2,16,61]},{\"n\":\"Cat\",\"v\":[4,1,0,40,99]}]}}";

    static int partnerOf(const GameDialog* b, int tag) {
        const auto& faces = b->getCardFaces();
        for (int other : b->getCardTags()) {
            if (other != tag && b->getCard(other) &&
                faces[static_cast<size_t>(other - 1000)] == faces[static_cast<size_t>(tag - 1000)])
                return other;
        }
        return -1;
    }
    static int strangerOf(const GameDialog* b, int tag) {
        const auto& faces = b->getCardFaces();
        for (int other : b->getCardTags()) {
            if (b->getCard(other) &&
                faces[static_cast<size_t>(other - 1000)] != faces[static_cast<size_t>(tag - 1000)])
                return other;
        }
        return -1;
    }
    int firstCardLeft() const {
        for (int tag : board()->getCardTags()) {
            if (board()->getCard(tag))
                return tag;
        }
        return -1;
    }
    void turnPair(int a, int b) {
        testsupport::tap(board()->getCard(a));
        advance(0.6f);
        // A swap (difficulty 3) may have moved the partner; it stays the same card.
        testsupport::tap(board()->getCard(b));
        advance(1.1f);
    }

    // Plays the board to the end: one miss first, then every pair. Waits for the result.
    void playToTheEnd() {
        const int first = firstCardLeft();
        turnPair(first, strangerOf(board(), first));
        for (int guard = 0; guard < 20 && firstCardLeft() != -1; ++guard) {
            const int a = firstCardLeft();
            turnPair(a, partnerOf(board(), a));
        }
        advance(1.5f);
        ASSERT_NE(result(), nullptr);
        advance(1.f);
    }

    // The caption in the board's header.
    std::string headerCaption() const {
        engine::Node* header = board()->getChildByTag(NodeTag::DialogPanel);
        auto* label = header ? dynamic_cast<engine::Label*>(header->getChildByTag(30)) : nullptr;
        return label ? label->getString() : "";
    }

    std::string statusText() const {
        auto* label = dynamic_cast<engine::Label*>(
            result()->getPanel()->getChildByTag(DailyResultDialog::kStatusTag));
        return label ? label->getString() : "";
    }

    void backToMenu() {
        testsupport::tap(testsupport::findByTag(result(), DailyResultDialog::kMenuButton));
        advance(2.f);
        ASSERT_EQ(result(), nullptr);
    }

    // Renders the scene in software at 1080 x 1920 to the path, or to the temporary directory
    // under `name` when no path is set; the pixels, bottom row first.
    std::vector<uint8_t> render(const char* pathVariable, const std::string& name) {
        auto renderer = testsupport::drawOffscreen(scene());
        EXPECT_NE(renderer, nullptr);
        if (!renderer)
            return {};
        const char* env = std::getenv(pathVariable);
        const std::string path = env ? env : writableDir() + name;
        EXPECT_TRUE(renderer->savePNG(path)) << path;
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(renderer->readPixels(rgba, w, h));
        return rgba;
    }

    // Whether the pixel at a world point differs from the panel's cream.
    static bool isDrawnOver(const std::vector<uint8_t>& rgba, engine::Vec2 p) {
        const size_t row = static_cast<size_t>(1919 - static_cast<int>(p.y));
        const uint8_t* px = &rgba[(row * 1080 + static_cast<size_t>(p.x)) * 4];
        return !(px[0] > 200 && px[1] > 200 && px[2] > 170);
    }

    bool _video = false;
};

TEST_F(DailyBoardTest, OfflineTheDateDealsTheBoardAndTheScoredResultIsShared) {
    bootToMenu();
    const int energy = CoinsManager::getInstance()->getEnergy();
    const int coins = CoinsManager::getInstance()->getCoins();
    openDaily(-1);  // no connection

    const DailyBoard expected = dailyBoardForDay(utcDayOf(std::time(nullptr)));
    EXPECT_EQ(board()->getDailyBoard().day, expected.day);
    EXPECT_EQ(board()->getSetId(), expected.setId);
    EXPECT_EQ(board()->getResult().difficulty, expected.difficulty);
    EXPECT_EQ(board()->getCardTags().size(), 30u);
    EXPECT_TRUE(board()->isDailyScored());
    EXPECT_EQ(headerCaption(), Translation::text(100));
    const std::vector<std::string> deal = board()->getCardFaces();
    EXPECT_EQ(CoinsManager::getInstance()->getEnergy(), energy);  // no energy cost

    playToTheEnd();
    const DailyResult& daily = result()->getDailyResult();
    EXPECT_TRUE(daily.scored);
    EXPECT_EQ(daily.result.moves, 16);
    EXPECT_EQ(daily.result.badMatches, 1);
    EXPECT_EQ(daily.streak, 1);
    EXPECT_EQ(daily.turns.size(), 16u);
    EXPECT_FALSE(daily.turns[0]);
    // Without a player id the result cannot be ranked, and the game says so.
    for (const testsupport::PlatformCall& call : platform().callsTo("request"))
        EXPECT_NE(call.texts[0], "_daily_submit");
    EXPECT_EQ(statusText(), Translation::text(106));
    // A daily game books nothing.
    EXPECT_EQ(CoinsManager::getInstance()->getCoins(), coins);

    ASSERT_TRUE(_video) << SDL_GetError();
    testsupport::tap(testsupport::findByTag(result(), DailyResultDialog::kShareButton));
    advance(0.1f);
    const std::string shared = engine::Clipboard::getText();
    EXPECT_EQ(shared, result()->getShareText());
    EXPECT_EQ(shared.rfind("Paw Pairs " + utcDateText(expected.day) + "\n", 0), 0u);
    EXPECT_NE(shared.find("🔥 1"), std::string::npos);
    backToMenu();

    // The same day again: the same deal, but only practice, with nothing to share.
    openDaily(-1);
    EXPECT_EQ(board()->getCardFaces(), deal);
    EXPECT_FALSE(board()->isDailyScored());
    EXPECT_EQ(headerCaption(), Translation::text(108));  // the player sees it before playing
    playToTheEnd();
    EXPECT_FALSE(result()->getDailyResult().scored);
    auto* note = dynamic_cast<engine::Label*>(
        result()->getPanel()->getChildByTag(DailyResultDialog::kPracticeTag));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->getString(), Translation::text(104));
    engine::Clipboard::setText("before");
    testsupport::tap(testsupport::findByTag(result(), DailyResultDialog::kShareButton));
    advance(0.1f);
    EXPECT_EQ(engine::Clipboard::getText(), "before");
}

TEST_F(DailyBoardTest, TheClockMovedBackDoesNotReopenAScoredDay) {
    bootToMenu();
    const int64_t today = utcDayOf(std::time(nullptr));
    DailyTryRecord record;
    ASSERT_TRUE(claimScoredTry(record, today));
    saveDailyTryRecord(record);

    // The clock the game reads now shows yesterday: that board is practice too.
    GameData::runningTime = static_cast<int>((today - 1) * 86400 + 3600);
    openDaily(-1);
    EXPECT_EQ(board()->getDailyBoard().day, today - 1);
    EXPECT_FALSE(board()->isDailyScored());
    EXPECT_EQ(loadDailyTryRecord().lastScoredDay, today);
}

TEST_F(DailyBoardTest, TheBackendsBoardIsPlayedAndTheScoredTryIsSubmitted) {
    bootToMenu();
    ZUNUserData::getInstance()->setIntForKey("uid", 4711, false);
    const int64_t day = 20811;
    const DailyBoard other = dailyBoardForDay(day + 5);
    const std::string body =
        "{\"error\":0,\"data\":{\"day\":20811,\"date\":\"2026-12-24\",\"seed\":" +
        std::to_string(other.seed) + ",\"set\":2,\"difficulty\":2,\"boardSize\":3,\"time\":0}}";
    openDailyWithAnswer(body);
    EXPECT_EQ(board()->getDailyBoard().day, day);
    EXPECT_EQ(board()->getDailyBoard().seed, other.seed);
    EXPECT_EQ(board()->getSetId(), 2);
    EXPECT_EQ(board()->getResult().difficulty, 2);
    EXPECT_TRUE(board()->isDailyScored());

    playToTheEnd();
    const testsupport::PlatformCall* submit = platform().lastCall("request");
    ASSERT_NE(submit, nullptr);
    EXPECT_EQ(submit->texts[0], "_daily_submit");
    const DailyResult& daily = result()->getDailyResult();
    EXPECT_NE(submit->texts[1].find("/daily/submit/4711/20811/16/1/" +
                                    std::to_string(daily.timePlayed) + "/"),
              std::string::npos)
        << submit->texts[1];
    EXPECT_EQ(statusText(), Translation::text(107));

    ASSERT_TRUE(respondSigned("_daily_submit", kSubmitAnswer));
    advance(0.1f);
    EXPECT_EQ(result()->getPlace(), 3);
    EXPECT_EQ(result()->getPlayers(), 57);
    EXPECT_EQ(statusText(), ZunUtils::string_format(Translation::text(103), 3, 57));
}

TEST_F(DailyBoardTest, AnAnswerThatDoesNotVerifyIsNotTakenForTheBoard) {
    bootToMenu();
    const std::string body =
        "{\"error\":0,\"data\":{\"day\":20811,\"seed\":1,\"set\":2,\"difficulty\":2,"
        "\"boardSize\":3}}";
    openDaily(0, body, "{\"X-Zun-Hash\":\"00\"}", "abc");
    EXPECT_EQ(board()->getDailyBoard().day, utcDayOf(std::time(nullptr)));
}

// Renders the ranked result of a day for a person to look at ($PAWPAIRS_DAILY_SHOT) and the menu
// with its daily button ($PAWPAIRS_DAILY_MENU_SHOT).
TEST_F(DailyBoardTest, TheRankedResultAndTheMenuButtonAreDrawn) {
    bootToMenu();
    const std::vector<uint8_t> menuPixels = render("PAWPAIRS_DAILY_MENU_SHOT", "menu.png");
    ASSERT_FALSE(menuPixels.empty());
    // The green of the button, left of its title.
    engine::Node* daily = menu()->getChildByTag(MainDialog::kDailyButton);
    ASSERT_NE(daily, nullptr);
    const engine::Vec2 centre = testsupport::worldCenter(daily);
    const engine::Rect box = daily->getBoundingBox();
    EXPECT_TRUE(isDrawnOver(menuPixels, engine::Vec2(centre.x - box.size.width * 0.42f, centre.y)));

    ZUNUserData::getInstance()->setIntForKey("uid", 4711, false);
    openDaily(-1);
    if (std::getenv("PAWPAIRS_DAILY_BOARD_SHOT"))
        render("PAWPAIRS_DAILY_BOARD_SHOT", "board.png");
    playToTheEnd();
    ASSERT_TRUE(respondSigned("_daily_submit", kSubmitAnswer));
    advance(0.1f);
    ASSERT_TRUE(respondSigned("_daily_leaderboard", kRankingAnswer));
    testsupport::tap(testsupport::findByTag(result(), DailyResultDialog::kShareButton));
    advance(0.5f);
    EXPECT_EQ(result()->getRankingRows().size(), 3u);
    const std::vector<uint8_t> pixels = render("PAWPAIRS_DAILY_SHOT", "daily.png");
    ASSERT_FALSE(pixels.empty());
    engine::Node* panel = result()->getPanel();
    for (int tag : {DailyResultDialog::kStatusTag, DailyResultDialog::kStreakTag,
                    DailyResultDialog::kMovesTag, DailyResultDialog::kStarTags[1],
                    DailyResultDialog::kRankingRowTags[0]}) {
        engine::Node* node = panel->getChildByTag(tag);
        ASSERT_NE(node, nullptr) << tag;
        EXPECT_TRUE(isDrawnOver(pixels, testsupport::worldCenter(node))) << tag;
    }
}

TEST_F(DailyBoardTest, APracticeGameShowsTheDaysRankingButSendsNothing) {
    bootToMenu();
    DailyTryRecord record;
    ASSERT_TRUE(claimScoredTry(record, utcDayOf(std::time(nullptr))));
    saveDailyTryRecord(record);
    ZUNUserData::getInstance()->setIntForKey("uid", 4711, false);
    openDaily(-1);
    playToTheEnd();
    const testsupport::PlatformCall* ranking = platform().lastCall("request");
    ASSERT_NE(ranking, nullptr);
    EXPECT_EQ(ranking->texts[0], "_daily_leaderboard");
    for (const testsupport::PlatformCall& call : platform().callsTo("request"))
        EXPECT_NE(call.texts[0], "_daily_submit");
    ASSERT_TRUE(respondSigned("_daily_leaderboard", kRankingAnswer));
    advance(0.1f);
    EXPECT_EQ(statusText(), ZunUtils::string_format(Translation::text(103), 3, 57));
    EXPECT_EQ(result()->getRankingRows().size(), 3u);
    if (std::getenv("PAWPAIRS_DAILY_PRACTICE_SHOT"))
        render("PAWPAIRS_DAILY_PRACTICE_SHOT", "practice.png");
}

TEST_F(DailyBoardTest, AScoredResultWithoutConnectionIsSentWhenTheDailyIsOpenedAgain) {
    bootToMenu();
    openDaily(-1);
    playToTheEnd();  // no player id yet: not sent
    const DailyPlay played{16, 1, result()->getDailyResult().timePlayed, 0, 0, 0};
    backToMenu();
    DailySubmission pending;
    ASSERT_TRUE(loadPendingDailySubmission(pending));
    EXPECT_EQ(pending.day, utcDayOf(std::time(nullptr)));
    EXPECT_EQ(pending.play.moves, played.moves);
    EXPECT_EQ(pending.play.timePlayed, played.timePlayed);

    auto submits = [this] {
        int n = 0;
        for (const testsupport::PlatformCall& call : platform().callsTo("request"))
            n += call.texts[0] == "_daily_submit" ? 1 : 0;
        return n;
    };
    // The player now has an id. Each opening of the daily sends the result again until the
    // backend has answered it: no connection keeps it, an answer settles it.
    ZUNUserData::getInstance()->setIntForKey("uid", 4711, false);
    struct Attempt {
        int code;
        bool kept;
    };
    for (const Attempt attempt : {Attempt{-117, true}, Attempt{0, false}}) {
        testsupport::tap(menu()->getChildByTag(MainDialog::kDailyButton));
        advance(0.1f);
        if (attempt.code == 0)
            ASSERT_TRUE(respondSigned("_daily_submit", kSubmitAnswer));
        else
            ASSERT_TRUE(platform().respond("_daily_submit", attempt.code));
        EXPECT_EQ(loadPendingDailySubmission(pending), attempt.kept) << attempt.code;
        ASSERT_TRUE(platform().respond("_daily_get", -1));
        advance(1.5f);
        ASSERT_NE(board(), nullptr);
        EXPECT_FALSE(board()->isDailyScored());
        testsupport::tap(testsupport::findByTag(board(), 20002));  // pause, then menu
        advance(1.f);
        testsupport::tap(testsupport::findByTag(holder()->getChildByTag(DialogTag::PauseDialog),
                                                ButtonTag::BackToMenu));
        advance(2.f);
        ASSERT_EQ(board(), nullptr);
    }
    EXPECT_EQ(submits(), 2);
    // Settled: the next opening sends nothing.
    testsupport::tap(menu()->getChildByTag(MainDialog::kDailyButton));
    advance(0.1f);
    EXPECT_EQ(submits(), 2);
}

TEST_F(DailyBoardTest, WithoutAnAnswerInTimeTheDateDealsTheBoard) {
    bootToMenu();
    testsupport::tap(menu()->getChildByTag(MainDialog::kDailyButton));
    advance(1.f);
    EXPECT_TRUE(menu()->isWaitingForDaily());
    EXPECT_EQ(board(), nullptr);
    advance(MainDialog::kDailyWait);
    ASSERT_NE(board(), nullptr);
    EXPECT_EQ(board()->getDailyBoard().day, utcDayOf(std::time(nullptr)));
    // The late answer changes nothing.
    const DailyBoard shown = board()->getDailyBoard();
    ASSERT_TRUE(platform().respond("_daily_get", -1));
    advance(0.5f);
    EXPECT_EQ(board()->getDailyBoard().seed, shown.seed);
    EXPECT_FALSE(menu()->isWaitingForDaily());
}

}  // namespace

// The daily board as a player meets it: the "daily" button in the menu, the day's deal (from
// the backend's answer or, without one, from the date), no energy spent, one scored try a day
// whatever the clock says, the result with its place, its streak and the text it shares.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <set>
#include <string>

#include "content/GameData.h"
#include "content/TextIds.h"
#include "content/Translation.h"
#include "dialogs/DailyResultDialog.h"
#include "dialogs/DialogTags.h"
#include "dialogs/GameDialog.h"
#include "dialogs/MainDialog.h"
#include "economy/CoinsManager.h"
#include "engine/base/RandomHelper.h"
#include "engine/platform/Clipboard.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "framework/Pref.h"
#include "framework/ZUNApiService.h"
#include "framework/ZUNUserData.h"
#include "framework/ZunUtils.h"
#include "game/DailyRules.h"
#include "game/DailyTries.h"
#include "game/GameScoring.h"
#include "game/ScoreRules.h"
#include "tests/support/GameApp.h"
#include "tests/support/MenuPlay.h"
#include "tests/support/SceneShot.h"

using testsupport::advance;

namespace {

class DailyBoardTest : public testsupport::GameFixture {
protected:
    // A failed start of the video subsystem is only remembered here; the one test that needs the
    // clipboard asserts on it, and the others can run without it.
    void SetUp() override {
        GameFixture::SetUp();
        // The clipboard needs the video subsystem (the dummy driver keeps the text in memory).
        _video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    void TearDown() override {
        // Stopped only if SetUp() started it, and before the base fixture is taken down, in the
        // reverse order of the set-up.
        if (_video)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        GameFixture::TearDown();
    }

    void bootToMenu() {
        // The loading screen waits for its connection check, which is answered with a failure
        // code, so the game goes on to the menu offline. A failed ASSERT in this helper leaves
        // only the helper; the calling test carries on.
        boot();
        advance(0.2f);
        ASSERT_TRUE(platform().respond("_net_check_urlloading", -117));
        advance(3.5f);
        ASSERT_NE(menu(), nullptr);
        ASSERT_EQ(menu()->getBuildStep(), -1);
    }

    MainDialog* menu() const {
        // The cast turns a missing child into null, so callers can use the same check for a dialog
        // that is absent and one of another type.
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

    // The tests compare the status line with place 3 of 57, so these numbers and the expectations
    // have to change together.
    static constexpr const char* kSubmitAnswer =
        "{\"error\":0,\"data\":{\"day\":20811,\"total\":300,\"stars\":2,\"kept\":1,"
        "\"best\":300,\"place\":3,\"players\":57}}";
    // Gives the same place and player count as the submit answer, so a practice game shows the
    // same status text. The list has four entries, while the tests expect three rows on screen.
    static constexpr const char* kRankingAnswer =
        "{\"error\":0,\"data\":{\"day\":20811,\"players\":57,\"place\":3,\"list\":["
        "{\"n\":\"Ben\",\"v\":[1,470,3,15,40]},{\"n\":\"Ann\",\"v\":[2,410,3,16,52]},"
        "{\"n\":\"Player 3f2a\",\"v\":[3,300,2,16,61]},{\"n\":\"Cat\",\"v\":[4,1,0,40,99]}]}}";

    static int partnerOf(const GameDialog* b, int tag) {
        return testsupport::partnerCardOf(b, tag);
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
        // The miss comes first, while a card with another face is sure to be there. On 30 cards
        // this gives 1 miss and 15 pairs, the 16 moves and 1 bad match that the tests expect.
        const int first = firstCardLeft();
        turnPair(first, strangerOf(board(), first));
        // Fifteen passes clear the board; the limit of 20 keeps a pair that does not leave from
        // looping forever, and the missing result then fails the test.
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
        // A missing header or label gives an empty text, so the comparison in the test fails
        // instead of the test crashing.
        engine::Node* header = board()->getChildByTag(NodeTag::DialogPanel);
        auto* label = header ? dynamic_cast<engine::Label*>(header->getChildByTag(30)) : nullptr;
        return label ? label->getString() : "";
    }

    // Needs the result on screen, since result() is used without a check; playToTheEnd() asserts
    // that it is.
    std::string statusText() const {
        auto* label = dynamic_cast<engine::Label*>(
            result()->getPanel()->getChildByTag(DailyResultDialog::kStatusTag));
        return label ? label->getString() : "";
    }

    // Starts from an open result and waits for it to leave, so that the daily button can be tapped
    // again.
    void backToMenu() {
        testsupport::tap(testsupport::findByTag(result(), DailyResultDialog::kMenuButton));
        advance(2.f);
        ASSERT_EQ(result(), nullptr);
    }

    // Renders the scene in software at 1080 x 1920 to the path, or to the temporary directory
    // under `name` when no path is set; the pixels, bottom row first.
    std::vector<uint8_t> render(const char* pathVariable, const std::string& name) {
        auto renderer = testsupport::drawOffscreen(scene());
        // EXPECT with an early return, because a fatal ASSERT can be used only in functions that
        // return void. Callers recognise the failure by the empty vector.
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
        // World y is turned into a row counted from 1919 down, with 1080 pixels of four bytes to a
        // row. The point (100, 1900) lies in row 19 and starts at byte (19 * 1080 + 100) * 4 =
        // 82480. Points outside 1080 x 1920 must not be passed, as the index is not checked.
        const size_t row = static_cast<size_t>(1919 - static_cast<int>(p.y));
        const uint8_t* px = &rgba[(row * 1080 + static_cast<size_t>(p.x)) * 4];
        // A pixel counts as cream only if all three channels are bright: (250, 240, 200) is
        // background, (90, 180, 60) is drawn over. Pure white also passes for background, so white
        // parts cannot be detected this way.
        return !(px[0] > 200 && px[1] > 200 && px[2] > 170);
    }

    // Whether SetUp() started SDL's video subsystem, and so whether TearDown() has to stop it.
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

    // The one miss was on two cards never seen: no slip and no pet forgotten; the grade (which
    // also weighs taking a known single before an unseen card) is shared after the stars.
    EXPECT_GT(daily.grade, 0);
    EXPECT_LE(daily.grade, 100);
    EXPECT_TRUE(daily.forgotten.empty());
    EXPECT_NE(shared.find("\n🧠 " + std::to_string(daily.grade) + "\n"), std::string::npos)
        << shared;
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

// On the backend's clock a scored day stays scored: a later opening that day is practice. (A
// device clock moved back while offline is the table of DailyTries; a scored day ahead of the
// backend's day is not trusted, see below.)
TEST_F(DailyBoardTest, ASlipIsShownWithItsPetsAndTheGradeBesideTheStarsAndInTheSharedText) {
    bootToMenu();
    openDaily(-1);
    const int a = firstCardLeft();
    const int b = strangerOf(board(), a);
    const int partner = partnerOf(board(), a);
    const std::vector<std::string> faces = board()->getCardFaces();
    turnPair(a, b);        // first sight
    turnPair(partner, b);  // a's partner turns up, yet the seen b is taken: a slip on both
    for (int guard = 0; guard < 20 && firstCardLeft() != -1; ++guard) {
        const int c = firstCardLeft();
        turnPair(c, partnerOf(board(), c));
    }
    advance(2.5f);
    ASSERT_NE(result(), nullptr);
    const DailyResult& daily = result()->getDailyResult();
    EXPECT_GT(daily.grade, 0);
    EXPECT_LT(daily.grade, 100);
    ASSERT_EQ(daily.forgotten.size(), 2u);
    for (const ForgottenPet& pet : daily.forgotten) {
        EXPECT_EQ(pet.count, 1);
        EXPECT_TRUE(pet.face == faces[static_cast<size_t>(a - 1000)] ||
                    pet.face == faces[static_cast<size_t>(b - 1000)])
            << pet.face;
    }
    engine::Node* panel = result()->getPanel();
    auto text = [](engine::Node* node) {
        auto* label = dynamic_cast<engine::Label*>(node);
        return label ? label->getString() : std::string("<no label>");
    };
    engine::Node* grade = panel->getChildByTag(DailyResultDialog::kGradeTag);
    ASSERT_NE(grade, nullptr);
    EXPECT_EQ(text(grade->getChildByTag(1)), Translation::text(TextId::MemoryGrade));
    EXPECT_EQ(text(grade->getChildByTag(2)), std::to_string(daily.grade));
    engine::Node* pets = panel->getChildByTag(DailyResultDialog::kForgottenTag);
    ASSERT_NE(pets, nullptr);
    EXPECT_EQ(text(pets->getChildByTag(DailyResultDialog::kForgottenCaptionTag)),
              Translation::text(TextId::DailyForgotten));
    for (int i = 0; i < 2; ++i) {
        engine::Node* pet = pets->getChildByTag(DailyResultDialog::kForgottenPetTag + i);
        ASSERT_NE(pet, nullptr) << i;
        EXPECT_NE(dynamic_cast<engine::Sprite*>(pet), nullptr) << "the pet's picture";
        EXPECT_EQ(text(pet->getChildByTag(1)), "x1") << i;
    }
    // The grade's line follows the stars; the board's cards stay out of the text.
    const std::string shared = result()->getShareText();
    EXPECT_NE(shared.find("\n🧠 " + std::to_string(daily.grade) + "\n"), std::string::npos)
        << shared;
    for (const std::string& face : faces)
        EXPECT_EQ(shared.find(face), std::string::npos) << face;
}

TEST_F(DailyBoardTest, AScoredDayStaysPracticeOnTheBackendsClock) {
    bootToMenu();
    const int64_t today = utcDayOf(std::time(nullptr));
    DailyTryRecord record;
    ASSERT_TRUE(claimScoredTry(record, today));
    saveDailyTryRecord(record);

    GameData::runningTime = static_cast<int>(today * 86400 + 3600);
    openDaily(-1);
    EXPECT_EQ(board()->getDailyBoard().day, today);
    EXPECT_FALSE(board()->isDailyScored());
    EXPECT_EQ(loadDailyTryRecord().lastScoredDay, today);
}

TEST_F(DailyBoardTest, TheBackendsBoardIsPlayedAndTheScoredTryIsSubmitted) {
    bootToMenu();
    // The player id has to be set before the game ends, as it becomes part of the submit address
    // checked below.
    ZUNUserData::getInstance()->setIntForKey("uid", 4711, false);
    const int64_t day = 20811;
    // The seed comes from another day, 20816, so that the board can be seen to follow the answer
    // and not the date it carries.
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
    // The submit has to be the latest request when the game ends.
    const testsupport::PlatformCall* submit = platform().lastCall("request");
    ASSERT_NE(submit, nullptr);
    EXPECT_EQ(submit->texts[0], "_daily_submit");
    const DailyResult& daily = result()->getDailyResult();
    // After the player id come the day, the 16 moves, the 1 miss and the time played. The time
    // varies between runs, so it is taken from the result itself.
    EXPECT_NE(submit->texts[1].find("/daily/submit/4711/20811/16/1/" +
                                    std::to_string(daily.timePlayed) + "/"),
              std::string::npos)
        << submit->texts[1];
    // Until the backend answers, the status shows a text of its own; the place and player count
    // replace it only after the signed answer.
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
    // The answer has the success code 0 and a well-formed body, so only the wrong hash can make
    // the game refuse it and deal today's board instead of day 20811.
    openDaily(0, body, "{\"X-Zun-Hash\":\"00\"}", "abc");
    EXPECT_EQ(board()->getDailyBoard().day, utcDayOf(std::time(nullptr)));
}

// Renders the ranked result of a day for a person to look at ($PAWPAIRS_DAILY_SHOT) and the menu
// with its daily button ($PAWPAIRS_DAILY_MENU_SHOT).
TEST_F(DailyBoardTest, TheRankedResultAndTheMenuButtonAreDrawn) {
    // The menu is drawn before the daily is opened, while it is still the screen in front.
    bootToMenu();
    const std::vector<uint8_t> menuPixels = render("PAWPAIRS_DAILY_MENU_SHOT", "menu.png");
    ASSERT_FALSE(menuPixels.empty());
    // The green of the button, left of its title.
    engine::Node* daily = menu()->getChildByTag(MainDialog::kDailyButton);
    ASSERT_NE(daily, nullptr);
    // The sample lies 0.42 of the width left of the centre: on a button 300 wide that is 126 to
    // the left, still inside the edge at 150 but away from the title.
    const engine::Vec2 centre = testsupport::worldCenter(daily);
    const engine::Rect box = daily->getBoundingBox();
    EXPECT_TRUE(isDrawnOver(menuPixels, engine::Vec2(centre.x - box.size.width * 0.42f, centre.y)));

    ZUNUserData::getInstance()->setIntForKey("uid", 4711, false);
    openDaily(-1);
    if (std::getenv("PAWPAIRS_DAILY_BOARD_SHOT"))
        render("PAWPAIRS_DAILY_BOARD_SHOT", "board.png");
    playToTheEnd();
    // The submit is answered first and the game gets a moment to take it in before the ranking's
    // answer follows.
    ASSERT_TRUE(respondSigned("_daily_submit", kSubmitAnswer));
    advance(0.1f);
    ASSERT_TRUE(respondSigned("_daily_leaderboard", kRankingAnswer));
    testsupport::tap(testsupport::findByTag(result(), DailyResultDialog::kShareButton));
    advance(0.5f);
    EXPECT_EQ(result()->getRankingRows().size(), 3u);
    const std::vector<uint8_t> pixels = render("PAWPAIRS_DAILY_SHOT", "daily.png");
    ASSERT_FALSE(pixels.empty());
    engine::Node* panel = result()->getPanel();
    // A node can exist and still not be drawn, so the pixel at each centre is checked as well. One
    // moved or hidden would show the panel's cream there.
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
    // With an id set, a missing submit can only come from the game being practice, not from an
    // unknown player.
    ZUNUserData::getInstance()->setIntForKey("uid", 4711, false);
    openDaily(-1);
    playToTheEnd();
    const testsupport::PlatformCall* ranking = platform().lastCall("request");
    ASSERT_NE(ranking, nullptr);
    EXPECT_EQ(ranking->texts[0], "_daily_leaderboard");
    // The last request alone would not show this: every request made so far is searched for a
    // submit.
    for (const testsupport::PlatformCall& call : platform().callsTo("request"))
        EXPECT_NE(call.texts[0], "_daily_submit");
    ASSERT_TRUE(respondSigned("_daily_leaderboard", kRankingAnswer));
    advance(0.1f);
    // No submit was answered here, so place and player count must come from the ranking's answer.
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
    // Sent at each opening, and once more by the game on its own a few seconds after the
    // failed answer.
    const int sent = submits();
    EXPECT_GE(sent, 3);
    // Settled: the next opening sends nothing, nor does time.
    testsupport::tap(menu()->getChildByTag(MainDialog::kDailyButton));
    advance(0.1f);
    advance(400.f);
    EXPECT_EQ(submits(), sent);
}

// The request is left unanswered at first, so only the menu's own time limit can start the game.
TEST_F(DailyBoardTest, WithoutAnAnswerInTimeTheDateDealsTheBoard) {
    bootToMenu();
    testsupport::tap(menu()->getChildByTag(MainDialog::kDailyButton));
    advance(1.f);
    // One second is still within the limit: the menu waits and no board may be there yet. The
    // further kDailyWait then passes the limit for certain.
    EXPECT_TRUE(menu()->isWaitingForDaily());
    EXPECT_EQ(board(), nullptr);
    advance(MainDialog::kDailyWait);
    ASSERT_NE(board(), nullptr);
    EXPECT_EQ(board()->getDailyBoard().day, utcDayOf(std::time(nullptr)));
    // The late answer changes nothing.
    const DailyBoard shown = board()->getDailyBoard();
    // The request is still open and can be answered after the board has been dealt. The seed must
    // match the copy taken before, and the menu must not go back to waiting.
    ASSERT_TRUE(platform().respond("_daily_get", -1));
    advance(0.5f);
    EXPECT_EQ(board()->getDailyBoard().seed, shown.seed);
    EXPECT_FALSE(menu()->isWaitingForDaily());
}

// A scored result the backend could not take (a server error, a gateway's page, no answer in
// time) is kept and sent again, the very same request, after a growing wait; the backend's own
// refusal of the result ends it, and the player is told.
TEST_F(DailyBoardTest, AFailedSubmissionIsSentAgainUntilTheBackendTakesOrRefusesIt) {
    bootToMenu();
    ZUNUserData::getInstance()->setIntForKey("uid", 4711, false);
    const int64_t today = utcDayOf(std::time(nullptr));
    const DailyBoard deal = dailyBoardForDay(today);
    openDailyWithAnswer(
        "{\"error\":0,\"data\":{\"day\":" + std::to_string(today) +
        ",\"seed\":" + std::to_string(deal.seed) + ",\"set\":" + std::to_string(deal.setId) +
        ",\"difficulty\":" + std::to_string(deal.difficulty) + ",\"boardSize\":3}}");
    playToTheEnd();
    auto submits = [this] {
        std::vector<std::string> urls;
        for (const testsupport::PlatformCall& call : platform().callsTo("request")) {
            if (call.texts[0] == "_daily_submit")
                urls.push_back(call.texts[1] + "|" + call.texts[4]);
        }
        return urls;
    };
    ASSERT_EQ(submits().size(), 1u);
    const std::string sent = submits()[0];
    const auto refuseSigned = [this](const std::string& body) {
        const std::string prefix = "00112233445566778899";
        const std::string hash = ZUNApiService::getInstance()->getZunHashForData(prefix + body);
        return platform().respond("_daily_submit", -115, body, "{\"X-Zun-Hash\":\"" + hash + "\"}",
                                  prefix);
    };
    DailySubmission pending;
    struct Failure {
        const char* what;
        std::function<bool()> answer;
        float wait;  // seconds until it is sent again
    };
    const Failure failures[] = {
        {"a server error", [&] { return refuseSigned(R"({"error":-500})"); }, 5.f},
        {"a gateway's page", [&] { return platform().respond("_daily_submit", -115, "<html>"); },
         10.f},
        {"too many requests", [&] { return refuseSigned(R"({"error":-429})"); }, 20.f},
        {"no answer in time", [&] { return platform().respond("_daily_submit", -118); }, 40.f},
    };
    size_t expected = 1;
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.what);
        ASSERT_TRUE(f.answer());
        advance(0.1f);
        ASSERT_TRUE(loadPendingDailySubmission(pending));
        EXPECT_NE(statusText(), ZunUtils::string_format(Translation::text(103), 3, 57));
        advance(f.wait - 5.5f);
        EXPECT_EQ(submits().size(), expected);  // not yet
        advance(5.5f);
        ASSERT_EQ(submits().size(), ++expected);
        EXPECT_EQ(submits().back(), sent);  // the very same request
    }
    ASSERT_TRUE(refuseSigned(R"({"error":-400,"message":"fewer moves than pairs"})"));
    advance(0.1f);
    EXPECT_FALSE(loadPendingDailySubmission(pending));
    EXPECT_EQ(statusText(), Translation::text(120));
    if (std::getenv("PAWPAIRS_DAILY_REFUSED_SHOT"))
        render("PAWPAIRS_DAILY_REFUSED_SHOT", "refused.png");
    advance(400.f);
    EXPECT_EQ(submits().size(), expected);  // refused: never sent again
}

// The backend ranks the day's first scored result only; a second one from another device is
// refused as "already submitted": the result says the first one counts and shows the ranking.
TEST_F(DailyBoardTest, ASecondScoredResultOfTheDaySaysTheFirstCountsAndShowsTheRanking) {
    bootToMenu();
    ZUNUserData::getInstance()->setIntForKey("uid", 4711, false);
    const int64_t today = utcDayOf(std::time(nullptr));
    const DailyBoard deal = dailyBoardForDay(today);
    openDailyWithAnswer(
        "{\"error\":0,\"data\":{\"day\":" + std::to_string(today) +
        ",\"seed\":" + std::to_string(deal.seed) + ",\"set\":" + std::to_string(deal.setId) +
        ",\"difficulty\":" + std::to_string(deal.difficulty) + ",\"boardSize\":3}}");
    playToTheEnd();
    const std::string body = R"({"error":-409,"message":"already submitted today"})";
    const std::string prefix = "00112233445566778899";
    const std::string hash = ZUNApiService::getInstance()->getZunHashForData(prefix + body);
    ASSERT_TRUE(platform().respond("_daily_submit", -115, body, "{\"X-Zun-Hash\":\"" + hash + "\"}",
                                   prefix));
    advance(0.1f);
    DailySubmission pending;
    EXPECT_FALSE(loadPendingDailySubmission(pending));  // final: never sent again
    EXPECT_EQ(statusText(), Translation::text(TextId::AlreadyRanked));
    ASSERT_TRUE(respondSigned("_daily_leaderboard", kRankingAnswer));
    advance(0.1f);
    ASSERT_FALSE(result()->getRankingRows().empty());
    EXPECT_EQ(result()->getRankingRows()[0], "1. Ben  470");
    EXPECT_EQ(statusText(), Translation::text(TextId::AlreadyRanked));
}

// With the relaxed clock the board's clock stands; the result shown and shared is scored from the
// time played, as the backend ranks it.
TEST_F(DailyBoardTest, WithTheRelaxedClockTheResultShownIsTheOneRanked) {
    Pref::getInstance()->setRelaxedClock(true);
    bootToMenu();
    openDaily(-1);
    advance(6.f);  // some time on the clock
    playToTheEnd();
    const DailyResult& daily = result()->getDailyResult();
    DailyPlay play;
    play.moves = daily.result.moves;
    play.badMatches = daily.result.badMatches;
    play.timePlayed = daily.timePlayed;
    play.doubleFlips = daily.result.doubleFlips;
    play.tripleFlips = daily.result.tripleFlips;
    play.quadroFlips = daily.result.quadroFlips;
    const DailyBoard& b = board() ? board()->getDailyBoard() : daily.board;
    const GameResult ranked = scoreDailyPlay(
        play, b, modeScoreValues(GameData::kqWinScore, GameData::kqStars, b.modeColumn()));
    EXPECT_GT(daily.timePlayed, 6);
    EXPECT_EQ(daily.result.timeBonus, ranked.timeBonus);
    EXPECT_EQ(totalOf(daily.result), totalOf(ranked));
    EXPECT_EQ(daily.result.stars, ranked.stars);
    const std::string stars = ranked.stars >= 3   ? "⭐⭐⭐"
                              : ranked.stars == 2 ? "⭐⭐☆"
                              : ranked.stars == 1 ? "⭐☆☆"
                                                  : "☆☆☆";
    EXPECT_NE(result()->getShareText().find(stars), std::string::npos) << result()->getShareText();
    Pref::getInstance()->setRelaxedClock(false);
}

// A try scored offline with the device's clock set days ahead blocks nothing once the backend's
// day is known: today's board is scored.
TEST_F(DailyBoardTest, ATryScoredOfflineWithTheClockAheadBlocksNothingOnceTheBackendsDayIsKnown) {
    bootToMenu();
    const int64_t today = utcDayOf(std::time(nullptr));
    DailyTryRecord record;
    ASSERT_TRUE(claimScoredTry(record, today + 5));
    saveDailyTryRecord(record);
    GameData::runningTime = static_cast<int>(today * 86400 + 3600);  // the backend's clock
    const DailyBoard deal = dailyBoardForDay(today);
    openDailyWithAnswer(
        "{\"error\":0,\"data\":{\"day\":" + std::to_string(today) +
        ",\"seed\":" + std::to_string(deal.seed) + ",\"set\":" + std::to_string(deal.setId) +
        ",\"difficulty\":" + std::to_string(deal.difficulty) + ",\"boardSize\":3}}");
    EXPECT_TRUE(board()->isDailyScored());
    EXPECT_EQ(loadDailyTryRecord().lastScoredDay, today);
}

// The day's try is spent only on a board laid out with its pairs: a set whose sheet cannot be
// read gives no board, and the try stays.
TEST_F(DailyBoardTest, ABoardWithoutPairsSpendsNoTry) {
    bootToMenu();
    const int64_t today = utcDayOf(std::time(nullptr));
    engine::FileUtils* files = engine::FileUtils::getInstance();
    ASSERT_TRUE(files->createDirectory(files->getWritablePath() + "sheets"));
    const std::string sheet = files->getWritablePath() + "sheets/set" +
                              std::to_string(dailyBoardForDay(today).setId) + ".plist";
    ASSERT_TRUE(files->writeStringToFile("not a property list", sheet));
    testsupport::tap(menu()->getChildByTag(MainDialog::kDailyButton));
    advance(0.1f);
    ASSERT_TRUE(platform().respond("_daily_get", -1));
    advance(2.5f);
    EXPECT_EQ(board(), nullptr);
    EXPECT_LT(loadDailyTryRecord().lastScoredDay, today);

    // With the sheet back, the day's board is the scored try.
    ASSERT_EQ(std::remove(sheet.c_str()), 0);
    openDaily(-1);
    EXPECT_TRUE(board()->isDailyScored());
}

// The daily deal has numbers of its own: the generator the rest of the game shares goes on
// with its own sequence instead of starting over from the day's seed.
TEST_F(DailyBoardTest, TheDailyDealLeavesTheSharedGeneratorAlone) {
    bootToMenu();
    const DailyBoard deal = dailyBoardForDay(utcDayOf(std::time(nullptr)));
    engine::RandomHelper::seed(deal.seed);
    std::set<int> daySequence;
    for (int i = 0; i < 2000; ++i)
        daySequence.insert(engine::RandomHelper::random_int(0, 0x7fffffff));
    engine::RandomHelper::seed(424242);
    openDaily(-1);
    const int next = engine::RandomHelper::random_int(0, 0x7fffffff);
    EXPECT_EQ(daySequence.count(next), 0u);
}

}  // namespace

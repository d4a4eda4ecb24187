// Every screen in every language: each visible text stays inside what holds it, a button's
// caption inside its button, a row's text inside its row, a panel's text inside its panel and
// everything inside the screen. With PAWPAIRS_FIT_SHOTS set to a folder, each screen is also
// rendered there as <language>_<screen>.png for a person to look at.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "content/GameData.h"
#include "content/TextIds.h"
#include "content/Translation.h"
#include "dialogs/AchievementDialog.h"
#include "dialogs/BuyEnergyDialog.h"
#include "dialogs/ChallengeCodeDialog.h"
#include "dialogs/ChallengeEntryDialog.h"
#include "dialogs/ChallengeResultDialog.h"
#include "dialogs/DailyResultDialog.h"
#include "dialogs/GameDialog.h"
#include "dialogs/GameServiceSignInDialog.h"
#include "dialogs/GiftDialog.h"
#include "dialogs/HowToPlayDialog.h"
#include "dialogs/LeagueLevelsDialog.h"
#include "dialogs/MessageDialog.h"
#include "dialogs/OpenSetDialog.h"
#include "dialogs/PauseDialog.h"
#include "dialogs/PhotoCropDialog.h"
#include "dialogs/PhotoEditDialog.h"
#include "dialogs/PopUpParts.h"
#include "dialogs/ProfileDialog.h"
#include "dialogs/ProgressPage.h"
#include "dialogs/SettingsDialog.h"
#include "dialogs/StoreDialog.h"
#include "dialogs/TurnsResultDialog.h"
#include "dialogs/WinDialog.h"
#include "economy/CoinsManager.h"
#include "engine/base/Director.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextEntry.h"
#include "framework/NotificationNames.h"
#include "framework/Pref.h"
#include "framework/ZunConfig.h"
#include "framework/ZunUtils.h"
#include "game/CardFaces.h"
#include "game/PlayersChoice.h"
#include "photos/MyPetsSet.h"
#include "tests/online_screens/OnlineScreensFixture.h"
#include "tests/photos/PhotoFixtures.h"
#include "tests/support/HistoryGames.h"
#include "tests/support/SceneShot.h"
#include "widgets/ProgressBar.h"

#include <random>

#include "engine/platform/FileUtils.h"

using onlinetest::okBody;
using onlinetest::signedHeaders;

namespace {

// Widens the holder on each side in inside() and shrinks the text's box on each side in
// coveredBy(), so both checks forgive the same overhang.
constexpr float kTolerance = 2.f;  // pixels: the baked outline may reach a little further

bool inside(const engine::Rect& outer, const engine::Rect& inner) {
    // For a holder from x 0 to 100, a text from -2 to 102 still passes and one reaching 103 fails.
    return inner.getMinX() >= outer.getMinX() - kTolerance &&
           inner.getMaxX() <= outer.getMaxX() + kTolerance &&
           inner.getMinY() >= outer.getMinY() - kTolerance &&
           inner.getMaxY() <= outer.getMaxY() + kTolerance;
}

// What holds a text: its nearest button, else its nearest nine-slice panel (a row or a pop-up)
// or scrolling list, else nothing (the screen). A text that scrolls in a list may be taller than
// the list; only its width must fit.
const engine::Node* holderOf(const engine::Node* label, bool& widthOnly) {
    // Reset on every call, so a value left in the caller's variable never counts.
    widthOnly = false;
    // This pass climbs all the way to the root before the next one starts. A caption on a
    // nine-slice inside a button is therefore measured against the button, though the nine-slice
    // is nearer.
    for (const engine::Node* n = label->getParent(); n; n = n->getParent())
        if (dynamic_cast<const engine::ui::Button*>(n))
            return n;
    // Here the nearest match wins. Text in a row's panel inside a list is held by the panel in
    // both directions; text placed straight into the list is held by the list, by width only.
    for (const engine::Node* n = label->getParent(); n; n = n->getParent()) {
        if (dynamic_cast<const engine::Scale9Sprite*>(n))
            return n;
        if (dynamic_cast<const engine::ui::ScrollView*>(n)) {
            widthOnly = true;
            return n;
        }
    }
    // Null stands for the screen; walk() then uses _screen as the room.
    return nullptr;
}

// A picture beside the text, drawn after it, that lies over part of it (a badge on a title).
const engine::Sprite* coveredBy(const engine::Label* label) {
    // Only siblings are compared, so a label without a parent has nothing that could cover it.
    const engine::Node* parent = label->getParent();
    if (!parent)
        return nullptr;
    engine::Rect box = testsupport::worldBox(label);
    // The box shrinks inward, so a picture that just touches the edge is no cover: a 100x20 box at
    // (10,10) becomes 96x16 at (12,12).
    box = engine::Rect(box.origin.x + kTolerance, box.origin.y + kTolerance,
                       box.size.width - 2.f * kTolerance, box.size.height - 2.f * kTolerance);
    bool after = false;
    for (const engine::Node* sibling : parent->getChildren()) {
        if (sibling == label) {
            after = true;
            continue;
        }
        // A higher z-order is drawn later wherever the sibling stands in the list. At equal
        // z-order the list order decides, and "after" records whether the label has already been
        // passed.
        const bool drawnAfter = sibling->getLocalZOrder() > label->getLocalZOrder() ||
                                (after && sibling->getLocalZOrder() == label->getLocalZOrder());
        auto* sprite = dynamic_cast<const engine::Sprite*>(sibling);
        if (sprite && drawnAfter && sprite->isVisible() &&
            testsupport::worldBox(sprite).intersectsRect(box))
            return sprite;
    }
    return nullptr;
}

// A text and a sibling text or picture that overlap, whichever is drawn first (a title over
// its date, a coin pile over the note under it, a percentage running into its bar). A picture
// under the text's middle is its backdrop (a bar with its count on it) and may.
const engine::Node* collidesWithSibling(const engine::Label* label) {
    const engine::Node* parent = label->getParent();
    if (!parent)
        return nullptr;
    const engine::Rect full = testsupport::worldBox(label);
    const engine::Rect box(full.origin.x + kTolerance, full.origin.y + kTolerance,
                           full.size.width - 2.f * kTolerance, full.size.height - 2.f * kTolerance);
    const engine::Vec2 middle(full.getMidX(), full.getMidY());
    for (const engine::Node* sibling : parent->getChildren()) {
        if (sibling == label || !sibling->isVisible() || sibling->getDisplayedOpacity() == 0)
            continue;
        const engine::Rect other = testsupport::worldBox(sibling);
        if (!other.intersectsRect(box))
            continue;
        if (auto* text = dynamic_cast<const engine::Label*>(sibling)) {
            if (!text->getString().empty())
                return sibling;
        } else if (dynamic_cast<const engine::Sprite*>(sibling) ||
                   dynamic_cast<const engine::Scale9Sprite*>(sibling) ||
                   dynamic_cast<const ProgressBar*>(sibling)) {
            if (!other.containsPoint(middle))
                return sibling;
        }
    }
    return nullptr;
}

class TextFitTest : public onlinetest::OnlineScreensTest,
                    public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        OnlineScreensTest::SetUp();
        Translation::setLanguage(GetParam());
        // The menu was built before: it follows the language as it does for the player.
        ZunUtils::sendNotification(NotificationCode::Finished, NotificationName::LanguageChanged);
        _code = Translation::getLanguageIso();
        const engine::Size size = engine::Director::getInstance()->getVisibleSize();
        _screen = engine::Rect(0.f, 0.f, size.width, size.height);
    }

    // Shows a dialog the way its opener does and lets its build and transition end.
    template <typename T>
    T* show(int tag, bool popUp, const std::function<void(T*)>& before = nullptr) {
        T* dialog = T::create(mainLayer(), dialogCallback(&HelloWorld::processDialogCalls), tag);
        if (!dialog)
            return nullptr;
        // Runs between create() and run(), so values such as the set id or the starting page are
        // in place before the dialog starts.
        if (before)
            before(dialog);
        dialog->setStates(DialogState::Show, DialogState::Show);
        // Pop-ups enter from above and full screens from the right; both end at the origin.
        dialog->setPositions(popUp ? DialogPosition::Above : DialogPosition::Right,
                             DialogPosition::Origin);
        dialog->run();
        // Texts are measured where they come to rest. Measured during the transition, they would
        // still be on the way in and could lie outside the screen.
        testsupport::advance(2.f);
        return dialog;
    }

    // Checks every visible text under root and renders the screen when asked to.
    void check(engine::Node* root, const std::string& screen, bool hasTexts = true) {
        ASSERT_NE(root, nullptr) << screen;
        int texts = 0;
        walk(root, screen, texts);
        if (hasTexts) {
            EXPECT_GT(texts, 0) << _code << " " << screen << " shows no text";
        }
        if (const char* dir = std::getenv("PAWPAIRS_FIT_SHOTS"))
            render(std::string(dir) + "/" + _code + "_" + screen + ".png");
    }

    void walk(engine::Node* node, const std::string& screen, int& texts) {
        if (!node->isVisible())
            return;
        if (auto* label = dynamic_cast<engine::Label*>(node);
            label && !label->getString().empty() && label->getOpacity() > 0) {
            ++texts;
            engine::Rect box = testsupport::worldBox(label);
            bool widthOnly = false;
            const engine::Node* holder = holderOf(label, widthOnly);
            const engine::Rect room = holder ? testsupport::worldBox(holder) : _screen;
            if (widthOnly)
                box = engine::Rect(box.origin.x, room.origin.y, box.size.width, room.size.height);
            EXPECT_TRUE(inside(room, box))
                << _code << " " << screen << ": \"" << label->getString() << "\" " << describe(box)
                << " leaves " << (holder ? holder->describe() : "the screen") << " "
                << describe(room);
            if (const engine::Sprite* cover = coveredBy(label))
                ADD_FAILURE() << _code << " " << screen << ": \"" << label->getString()
                              << "\" is covered by " << cover->describe();
            if (const engine::Node* other = collidesWithSibling(label))
                ADD_FAILURE() << _code << " " << screen << ": \"" << label->getString() << "\" "
                              << describe(testsupport::worldBox(label)) << " runs into "
                              << other->describe() << " " << describe(testsupport::worldBox(other));
        }
        for (engine::Node* child : node->getChildren())
            walk(child, screen, texts);
    }

    // The texts under the board (the numbers and their captions) never overlap.
    void expectCounterTextsApart(engine::Node* board) {
        std::vector<engine::Label*> texts;
        // A std::function held by name, because the lambda has to call itself to go down the tree.
        std::function<void(engine::Node*)> collect = [&](engine::Node* n) {
            if (auto* label = dynamic_cast<engine::Label*>(n); label && n->isVisible())
                texts.push_back(label);
            for (engine::Node* child : n->getChildren())
                collect(child);
        };
        engine::Node* bar = board->getChildByTag(1);
        ASSERT_NE(bar, nullptr);
        collect(bar);
        // Also guards the loop below, which would find no overlap if the labels were missing.
        EXPECT_EQ(texts.size(), 4u) << _code << ": two numbers and two captions";
        // Starting j at i + 1 compares each pair once, so four texts give six comparisons. No
        // tolerance is applied here.
        for (std::size_t i = 0; i < texts.size(); ++i)
            for (std::size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(
                    testsupport::worldBox(texts[i]).intersectsRect(testsupport::worldBox(texts[j])))
                    << _code << ": \"" << texts[i]->getString() << "\" overlaps \""
                    << texts[j]->getString() << "\" " << describe(testsupport::worldBox(texts[i]))
                    << " " << describe(testsupport::worldBox(texts[j]));
    }

    static std::string describe(const engine::Rect& r) {
        char text[96];
        // Rounds to whole pixels, as in "(10,20 300x40)", so a box that is over by a fraction can
        // look equal in the message. The size limit cuts long text short instead of writing past
        // the buffer.
        std::snprintf(text, sizeof text, "(%.0f,%.0f %.0fx%.0f)", r.origin.x, r.origin.y,
                      r.size.width, r.size.height);
        return text;
    }

    // Pictures for people: with SDL_VIDEODRIVER=offscreen the accelerated renderer filters
    // linearly; otherwise software.
    void render(const std::string& path) {
        auto renderer = testsupport::drawOffscreen(scene(), static_cast<int>(_screen.size.width),
                                                   static_cast<int>(_screen.size.height), true);
        ASSERT_NE(renderer, nullptr);
        EXPECT_TRUE(renderer->savePNG(path)) << path;
    }

    void giveProducts() {
        const std::string type = std::to_string(ZunConfig::getInstance()->getStoreType());
        // The table is keyed by the store type as text, so the current type needs an entry there.
        const rapidjson::Value& table = ZunConfig::storeIap[type.c_str()];
        std::string products = R"({"products":[)";
        // The titles and prices the sandbox store shows, from the product table.
        for (rapidjson::SizeType i = 0; i < table.Size(); ++i) {
            const rapidjson::Value& row = table[i];
            // Rows without a title string show their id instead, so every product has a text to
            // measure.
            const std::string title = row.HasMember("title") && row["title"].IsString()
                                          ? row["title"].GetString()
                                          : row["id"].GetString();
            // Title and id are pasted in unescaped, so neither may contain a quote or a backslash.
            // Only these two come from the table; the price is the same text for every product.
            products += std::string(i ? "," : "") + R"({"title":")" + title +
                        R"(","price":"€14.99","identifier":")" + row["id"].GetString() + R"("})";
        }
        products += "]}";
        platform().deliverStoreResponse(-131, products);
    }

    // The faces of a card set's board of `pairs` pairs, each twice.
    static std::vector<std::string> facesOf(int setId, int pairs) {
        const engine::ValueMap plist =
            engine::FileUtils::getInstance()->getValueMapFromFile(cardSheetName(setId));
        return pickCardFaces(plist.at("frames").asValueMap(), cardBackFrame(setId), pairs);
    }

    // The menu, a 5 x 6 board (with the clock and with the relaxed clock's word) and the result.
    void checkAcrossTheWidth() {
        Dialog* menu = dynamic_cast<Dialog*>(holder()->getChildByTag(DialogTag::MainDialog));
        ASSERT_NE(menu, nullptr);
        check(menu, "landscape_menu");
        for (bool relaxed : {false, true}) {
            Pref::getInstance()->setRelaxedClock(relaxed);
            srand48(7);
            auto* board = show<GameDialog>(DialogTag::GameDialog, false,
                                           [](GameDialog* d) { d->setGameSettings(0, 3, 1, 1); });
            check(board, relaxed ? "landscape_board_relaxed" : "landscape_board");
            expectCounterTextsApart(board);
            if (!relaxed) {
                GameResult result;
                result.goodMatches = 15;
                result.badMatches = 9;
                result.stars = 1;
                auto* win = show<WinDialog>(DialogTag::WinDialog, true,
                                            [&](WinDialog* d) { d->setResult(result); });
                testsupport::advance(8.f);
                check(win, "landscape_result");
                win->removeFromParent();
            }
            board->removeFromParent();
        }
        Pref::getInstance()->setRelaxedClock(false);
    }

    std::string _code;
    // The room for texts that have no button, panel or list around them.
    engine::Rect _screen;
};

TEST_P(TextFitTest, EveryScreenKeepsItsTextsInside) {
    CoinsManager* cm = CoinsManager::getInstance();
    cm->addCoins(123456 - cm->getCoins());

    // The main menu: its row of text buttons and the players button.
    Dialog* menu = dynamic_cast<Dialog*>(holder()->getChildByTag(DialogTag::MainDialog));
    ASSERT_NE(menu, nullptr);
    check(menu, "menu");

    // Settings: main page, languages, credits.
    auto* settings = show<SettingsDialog>(DialogTag::SettingsDialog, true);
    ASSERT_NE(settings, nullptr);
    check(settings, "settings");
    testsupport::tap(testsupport::findByTag(settings, SettingsDialog::kLanguageButtonTag));
    testsupport::advance(0.5f);
    check(settings, "settings_languages");
    testsupport::tap(testsupport::findByTag(settings, SettingsDialog::kLanguageBackButtonTag));
    testsupport::advance(0.5f);
    testsupport::tap(testsupport::findByTag(settings, SettingsDialog::kCreditsButtonTag));
    testsupport::advance(0.5f);
    check(settings, "settings_credits");
    settings->removeFromParent();

    // The shop: sets, then the pay page with every product.
    auto* store = show<StoreDialog>(DialogTag::StoreDialog, false, [](StoreDialog* d) {
        d->setShowContent(StoreDialog::kCoinsPage);
    });
    ASSERT_NE(store, nullptr);
    check(store, "store_sets");
    giveProducts();
    store->showContent(StoreDialog::kPayPage);
    testsupport::advance(0.5f);
    check(store, "store_pay");
    store->removeFromParent();

    // The profile: statistics, ranking with entries, ranking offline.
    givePlayer();
    ZUNUserData::getInstance()->resetLeaderBoard();
    auto* profile = show<ProfileDialog>(DialogTag::ProfileDialog, false, [](ProfileDialog* d) {
        d->setShowContent(ProfileDialog::kStatsPage);
    });
    ASSERT_NE(profile, nullptr);
    check(profile, "profile_stats");
    const std::string board =
        okBody(R"({"list":[{"n":"Milo","v":[10,1,5400,3000]},{"n":"Luna","v":[11,1,5100,640]},)"
               R"({"n":"Biscuit","v":[13,0,4800,101]}]})");
    platform().respondSigned("_leaderboard", 0, board);
    profile->showContent(ProfileDialog::kLeaderboardPage);
    testsupport::advance(0.5f);
    check(profile, "profile_ranking");
    ZUNUserData::getInstance()->resetLeaderBoard();
    profile->fetchLeaderboard();
    platform().respond("_leaderboard", -1, "");
    testsupport::advance(0.5f);
    check(profile, "profile_offline");
    // Progress: no games yet, then a board with games behind it, then one game of another size.
    profile->showContent(ProfileDialog::kProgressPage);
    testsupport::advance(0.5f);
    check(profile, "profile_progress_empty");
    std::vector<GameRecord> games;
    std::mt19937 deal(5);
    for (int i = 0; i < 24; ++i) {
        std::vector<std::string> faces = facesOf(2, 6);
        std::shuffle(faces.begin(), faces.end(), deal);
        games.push_back(testsupport::sampleGame(2, 1, faces, (i * 7) % 5 + (i < 8 ? 3 : 0),
                                                95 - 2 * i + (i * 13) % 17));
    }
    std::vector<std::string> larger = facesOf(2, 10);
    std::shuffle(larger.begin(), larger.end(), deal);
    games.push_back(testsupport::sampleGame(2, 2, larger, 2, 141));
    testsupport::addToHistory(games);
    profile->refreshProgress();
    profile->getProgressPage()->showBoardSize(1);
    testsupport::advance(1.f);
    check(profile, "profile_progress");
    profile->getProgressPage()->showBoardSize(2);
    testsupport::advance(1.f);
    check(profile, "profile_progress_one");
    profile->removeFromParent();

    // Messages, with two and with none.
    const std::string type = std::to_string(ZunConfig::getInstance()->getStoreType());
    const std::string app =
        okBody(R"({"version":77,"messages":[{"n":1,"p":1,"i":"set1","t":"Welcome!",)"
               R"("m":"Match the pets and collect coins.","b":1,"u":{")" +
               type + R"(":"https://example.org/help"}}]})");
    platform().deliverAnswerTo("_app_data_sync", "k", 0, app, signedHeaders("k", app));
    auto* messages = show<MessageDialog>(DialogTag::MessageDialog, false);
    check(messages, "messages");
    messages->removeFromParent();
    const std::string none = okBody(R"({"version":78,"messages":[]})");
    platform().deliverAnswerTo("_app_data_sync", "k", 0, none, signedHeaders("k", none));
    messages = show<MessageDialog>(DialogTag::MessageDialog, false);
    check(messages, "messages_empty");
    messages->removeFromParent();

    auto* achievements = show<AchievementDialog>(DialogTag::AchievementDialog, false);
    check(achievements, "achievements");
    achievements->removeFromParent();

    auto* gift = show<GiftDialog>(DialogTag::GiftDialog, true);
    check(gift, "gift");
    gift->removeFromParent();

    // The gift just taken, with the coins it gave.
    GameData::runningTime = 1'000'000;
    gift = show<GiftDialog>(DialogTag::GiftDialog, true);
    testsupport::tap(testsupport::findByTagPath(gift, {NodeTag::DialogPanel, 21004}));
    testsupport::advance(0.4f);
    ASSERT_NE(gift->getChildByTag(PopUpParts::kAmountTag), nullptr);
    check(gift, "gift_claimed");
    gift->removeFromParent();
    GameData::runningTime = -1;

    auto* energy = show<BuyEnergyDialog>(DialogTag::BuyEnergyDialog, true);
    check(energy, "buy_energy");
    // Ten energy just bought, with what they gave and cost.
    testsupport::tap(testsupport::findByTagPath(energy, {NodeTag::DialogPanel, 21003}));
    testsupport::advance(0.4f);
    ASSERT_NE(testsupport::findByTagPath(energy, {NodeTag::DialogPanel, PopUpParts::kAmountTag}),
              nullptr);
    check(energy, "buy_energy_bought");
    energy->removeFromParent();

    for (bool cannotAfford : {false, true}) {
        auto* offer = show<OpenSetDialog>(DialogTag::OpenSetDialog, true, [&](OpenSetDialog* d) {
            d->setSetId(4);
            d->setCannotAfford(cannotAfford);
        });
        check(offer, cannotAfford ? "open_set_short" : "open_set");
        offer->removeFromParent();
    }

    for (int state = 0; state < 3; ++state) {
        platform().setSigned(state);
        auto* signIn = show<GameServiceSignInDialog>(DialogTag::GameServiceSignInDialog, true);
        check(signIn, "sign_in_" + std::to_string(state));
        signIn->removeFromParent();
    }

    // The board: its counters' captions fit and lie apart from every number.
    srand48(7);
    auto* game = show<GameDialog>(DialogTag::GameDialog, false,
                                  [](GameDialog* d) { d->setGameSettings(0, 2, 1, 1); });
    check(game, "board");
    expectCounterTextsApart(game);

    // The result: the score page with the memory grade beside the stars, then the memory page
    // with the board as dealt, two pets forgotten and the grade's rule.
    GameRecord record;
    record.grid = game->getRules().grid();
    record.faces = game->getCardFaces();
    MemoryReview review;
    review.forgotten.assign(record.faces.size(), 0);
    review.forgotten[1] = 2;
    review.forgotten[6] = 1;
    review.slips = 3;
    review.firstSightMisses = 12;
    review.grade = 72;
    GameResult result;
    result.goodMatches = 10;
    result.badMatches = 1;
    result.stars = 3;
    auto* win = show<WinDialog>(DialogTag::WinDialog, true, [&](WinDialog* d) {
        d->setResult(result);
        d->setMemoryReview(record, review);
        d->setChallengeOffer(true, ChallengeBoard{}, DailyPlay{});
    });
    testsupport::advance(8.f);
    // The score page with the grade beside the stars and the line on why the stars are so.
    check(win, "result_score");
    // The grade's caption breaks between words only: one word shrinks, it is never cut.
    if (auto* grade = testsupport::findByTag(win, WinDialog::kGradeTag)) {
        auto* caption = dynamic_cast<engine::Label*>(grade->getChildByTag(1));
        ASSERT_NE(caption, nullptr);
        if (caption->getString().find(' ') == std::string::npos) {
            EXPECT_EQ(caption->getStringNumLines(), 1) << caption->getString();
        }
    }
    win->showMemoryPage(true);
    check(win, "result_memory");
    win->removeFromParent();
    game->removeFromParent();
    // With the relaxed clock the clock's number becomes a word: it fits beside the others too.
    Pref::getInstance()->setRelaxedClock(true);
    srand48(7);
    auto* relaxed = show<GameDialog>(DialogTag::GameDialog, false,
                                     [](GameDialog* d) { d->setGameSettings(0, 2, 1, 1); });
    check(relaxed, "board_relaxed");
    expectCounterTextsApart(relaxed);
    relaxed->removeFromParent();
    Pref::getInstance()->setRelaxedClock(false);

    // Four players taking turns, and against the computer while it thinks: the bar's names and
    // pairs, the announcement and the thinking line.
    srand48(7);
    for (int choice : {4, PlayersChoice::Last}) {
        game = show<GameDialog>(DialogTag::GameDialog, false, [choice](GameDialog* d) {
            d->setGameSettings(0, 3, 1, 0);
            d->setTurnPlayers(turnPlayersFor(choice));
        });
        testsupport::advance(0.3f);
        check(game, choice == 4 ? "board_turns" : "board_against");
        game->removeFromParent();
    }

    // The ranking after turns: four players, a tie for second.
    TurnRules turns;
    turns.start(turnPlayersFor(4));
    BoardEvent step;
    for (const char letter : std::string("MMMMXMMXMMXX")) {
        step.kind = letter == 'M' ? BoardEvent::Kind::Matched : BoardEvent::Kind::Missed;
        turns.observe(step);
    }
    auto* ranking =
        show<TurnsResultDialog>(DialogTag::TurnsResultDialog, true,
                                [&turns](TurnsResultDialog* d) { d->setResult(turns); });
    check(ranking, "turns_result");
    ranking->removeFromParent();

    // How to play, and the pause pop-up that opens it.
    auto* rules = show<HowToPlayDialog>(DialogTag::HowToPlayDialog, true);
    check(rules, "how_to_play");
    rules->removeFromParent();
    auto* pause = show<PauseDialog>(DialogTag::PauseDialog, true);
    check(pause, "pause");
    pause->removeFromParent();

    auto* leagues = show<LeagueLevelsDialog>(DialogTag::LeagueLevelsDialog, true);
    check(leagues, "league_levels", false);  // pictures only
    leagues->removeFromParent();

    // The daily result of a scored try with the longest clock it can show.
    auto* daily =
        show<DailyResultDialog>(DialogTag::DailyResultDialog, true, [](DailyResultDialog* d) {
            DailyResult r;
            r.board = dailyBoardForDay(20811);
            r.result.goodMatches = 15;
            r.result.badMatches = 16;
            r.result.stars = 3;
            r.scored = false;
            r.timePlayed = 59 * 60 + 59;
            r.streak = 12;
            // The grade beside the stars and the most pets a result shows forgotten.
            r.grade = 100;
            const std::vector<std::string> faces = facesOf(r.board.setId, 5);
            for (size_t i = 0; i < faces.size(); i += 2)
                r.forgotten.push_back({r.board.setId, faces[i], 12 - static_cast<int>(i)});
            d->setDailyResult(r);
        });
    check(daily, "daily_result");
    daily->removeFromParent();
    // A scored try in which no pet was forgotten says so.
    auto* remembered =
        show<DailyResultDialog>(DialogTag::DailyResultDialog, true, [](DailyResultDialog* d) {
            DailyResult r;
            r.board = dailyBoardForDay(20811);
            r.result.goodMatches = 15;
            r.result.stars = 2;
            r.scored = true;
            r.timePlayed = 83;
            r.streak = 1;
            r.grade = 64;
            d->setDailyResult(r);
        });
    check(remembered, "daily_result_remembered");
    remembered->removeFromParent();

    // "My pets": the editing screen with a photo chosen (every button live), then the crop
    // step over it.
    auto photoFile = [&](int index, int w, int h) {
        const std::string path = writableDir() + "fit_photo" + std::to_string(index) + ".png";
        const photofixtures::Rgb colour{uint8_t(30 + 25 * index), 140, uint8_t(200 - 20 * index)};
        photofixtures::writeBytes(
            path,
            photofixtures::encode(photofixtures::makeImage(w, h, [&](int, int) { return colour; }),
                                  "png", writableDir() + "fit_scratch.png"));
        return path;
    };
    {
        PhotoLibrary photos = loadMyPets();
        for (int i = 0; i < 7; ++i)
            ASSERT_TRUE(photos.addPhotoFile(photoFile(i, 120, 80)).ok());
    }
    auto* editor = show<PhotoEditDialog>(DialogTag::PhotoEditDialog, true);
    ASSERT_NE(editor, nullptr);
    testsupport::tap(editor->photoItem(loadMyPets().photoIds()[0]));
    testsupport::advance(0.2f);
    check(editor, "my_pets_edit");
    const std::string second = photoFile(8, 80, 120);
    PhotoCropDialog::offerPhotoFile(editor, second);
    testsupport::advance(2.f);
    auto* crop = dynamic_cast<PhotoCropDialog*>(
        testsupport::findByTag(mainLayer(), DialogTag::PhotoCropDialog));
    check(crop, "my_pets_crop");
    if (crop)
        crop->removeFromParent();
    editor->removeFromParent();

    // Friend challenges: the code pad with each thing it can say, the code of a new challenge
    // (and what it says when none was made), and a challenge's result with six long names.
    givePlayer();
    auto* pad = show<ChallengeEntryDialog>(DialogTag::ChallengeEntryDialog, true);
    ASSERT_NE(pad, nullptr);
    check(pad, "challenge_pad");
    pad->getEntry()->insertText("ACDEFGHJ");
    const struct {
        int code;
        const char* body;
    } refusals[] = {
        {-117, ""},
        {-115, R"({"error":-404,"message":"no such challenge"})"},
        {-115, R"({"error":-410,"message":"challenge expired"})"},
        {-115, R"({"error":-400,"message":"malformed challenge code"})"},
        {-115, R"({"error":-429,"message":"too many challenge codes"})"},
        {-115, R"({"error":-500,"message":"storage failure"})"},
    };
    for (const auto& refusal : refusals) {
        testsupport::tap(testsupport::findByTag(pad, ChallengeEntryDialog::kPlayButton));
        testsupport::advance(0.1f);
        check(pad, "challenge_pad_looking_up");
        if (refusal.code == -115)
            platform().respondSigned("_challenge_get", refusal.code, refusal.body);
        else
            platform().respond("_challenge_get", refusal.code, refusal.body);
        testsupport::advance(0.1f);
        check(pad, "challenge_pad_refused");
    }
    pad->removeFromParent();
    const bool video = SDL_WasInit(SDL_INIT_VIDEO) != 0 || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    for (bool made : {false, true}) {
        auto* code = show<ChallengeCodeDialog>(DialogTag::ChallengeCodeDialog, true);
        ASSERT_NE(code, nullptr);
        check(code, "challenge_making");
        if (made)
            platform().respondSigned(
                "_challenge_create", 0,
                okBody(R"({"code":"WWWWMMMM","set":0,"difficulty":1,"boardSize":1,"seed":1,)"
                       R"("kept":1,"players":1,"played":1,"list":[]})"));
        else
            platform().respondSigned("_challenge_create", -115,
                                     R"({"error":-400,"message":"impossible result"})");
        testsupport::advance(0.5f);
        if (made && video) {
            EXPECT_EQ(code->getStatus(), Translation::text(TextId::CodeCopied));
        }
        check(code, made ? "challenge_code" : "challenge_not_made");
        code->removeFromParent();
    }
    for (bool scored : {true, false}) {
        auto* outcome = show<ChallengeResultDialog>(
            DialogTag::ChallengeResultDialog, true, [&](ChallengeResultDialog* d) {
                ChallengeResult r;
                r.board = ChallengeBoard{"WWWWMMMM", 0, 3, 3, 1};
                r.result.stars = 2;
                r.scored = scored;
                d->setChallengeResult(r);
            });
        ASSERT_NE(outcome, nullptr);
        check(outcome, "challenge_sending");
        std::string list;
        for (int i = 1; i <= 7; ++i)
            list += std::string(i > 1 ? "," : "") + R"({"n":"Wilhelmina Wolfgang)" +
                    std::to_string(i) + R"(","v":[)" + std::to_string(i) +
                    R"(,88888,3,99,21599],"creator":)" + (i == 1 ? "1" : "0") + R"(,"own":)" +
                    (i == 7 ? "1" : "0") + "}";
        platform().respondSigned(
            scored ? "_challenge_submit" : "_challenge_get", 0,
            okBody(R"({"code":"WWWWMMMM","set":0,"difficulty":3,"boardSize":3,"seed":1,"kept":)" +
                   std::string(scored ? "1" : "0") + R"(,"players":777,"played":1,"list":[)" +
                   list + "]}"));
        testsupport::advance(0.5f);
        EXPECT_EQ(outcome->getRows().size(), 6u);
        check(outcome, scored ? "challenge_result" : "challenge_result_practice");
        outcome->removeFromParent();
    }

    // Larger text: the screens whose texts sit closest to their pictures and bars.
    Pref::getInstance()->setLargerText(true);
    auto* largerProfile =
        show<ProfileDialog>(DialogTag::ProfileDialog, false,
                            [](ProfileDialog* d) { d->setShowContent(ProfileDialog::kStatsPage); });
    check(largerProfile, "profile_stats_larger");
    // The plots with the text scale the setting gives applied to every label, as the settings
    // screen applies it.
    ZunUtils::applyTextScale(Pref::getInstance()->getTextScale());
    largerProfile->showContent(ProfileDialog::kProgressPage);
    largerProfile->refreshProgress();
    largerProfile->getProgressPage()->showBoardSize(1);
    testsupport::advance(1.f);
    check(largerProfile, "profile_progress_larger");
    ZunUtils::applyTextScale(1.f);
    largerProfile->removeFromParent();
    auto* largerRules = show<HowToPlayDialog>(DialogTag::HowToPlayDialog, true);
    check(largerRules, "how_to_play_larger");
    largerRules->removeFromParent();
    auto* largerAchievements = show<AchievementDialog>(DialogTag::AchievementDialog, false);
    check(largerAchievements, "achievements_larger");
    largerAchievements->removeFromParent();
    for (bool cannotAfford : {false, true}) {
        auto* offer = show<OpenSetDialog>(DialogTag::OpenSetDialog, true, [&](OpenSetDialog* d) {
            d->setSetId(4);
            d->setCannotAfford(cannotAfford);
        });
        check(offer, cannotAfford ? "open_set_short_larger" : "open_set_larger");
        offer->removeFromParent();
    }
    Pref::getInstance()->setLargerText(false);
}

// The screens that lay out across a landscape screen, in every language at 16:9 and 16:10.
class LandscapeTextFitTest : public TextFitTest {
protected:
    LandscapeTextFitTest() { setViewSize(engine::Size(1920.f, 1080.f)); }
};

class NarrowLandscapeTextFitTest : public TextFitTest {
protected:
    NarrowLandscapeTextFitTest() { setViewSize(engine::Size(1280.f, 800.f)); }
};

TEST_P(LandscapeTextFitTest, TheMenuTheBoardAndTheResultKeepTheirTextsInside) {
    checkAcrossTheWidth();
}

TEST_P(NarrowLandscapeTextFitTest, TheMenuTheBoardAndTheResultKeepTheirTextsInside) {
    checkAcrossTheWidth();
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, TextFitTest,
                         ::testing::Range(0, Translation::kLanguageCount),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(Translation::_langCodes[info.param]);
                         });
INSTANTIATE_TEST_SUITE_P(AllLanguages, LandscapeTextFitTest,
                         ::testing::Range(0, Translation::kLanguageCount),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(Translation::_langCodes[info.param]);
                         });
INSTANTIATE_TEST_SUITE_P(AllLanguages, NarrowLandscapeTextFitTest,
                         ::testing::Range(0, Translation::kLanguageCount),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(Translation::_langCodes[info.param]);
                         });

}  // namespace

// Turning a running game between portrait and landscape (a phone turned sideways, a window or a
// page resized): the menu and the board lay out as a game started in the new shape would, and
// nothing of the game in play changes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "dialogs/DialogTags.h"
#include "dialogs/GameDialog.h"
#include "dialogs/MainDialog.h"
#include "dialogs/PauseDialog.h"
#include "dialogs/WinDialog.h"
#include "engine/base/Director.h"
#include "engine/base/ViewResize.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "gfxextensions/ZunNode.h"
#include "tests/support/GameApp.h"
#include "tests/support/MenuPlay.h"
#include "tests/support/SceneShot.h"

using testsupport::advance;

namespace {

const engine::Size kPortrait(1080.f, 1920.f);
const engine::Size kLandscape(1920.f, 1080.f);

// A node's box in fractions of the view, so that layouts of views of one shape compare.
engine::Rect viewShare(const engine::Node* node) {
    const engine::Rect box = testsupport::worldBox(node);
    const engine::Size view = ZunNode::getRelativeRect().size;
    return engine::Rect(box.origin.x / view.width, box.origin.y / view.height,
                        box.size.width / view.width, box.size.height / view.height);
}

// Where a node stands (its anchor point), in fractions of the view.
engine::Rect viewPoint(const engine::Node* node) {
    const engine::Vec2 at = node->getParent()->convertToWorldSpace(node->getPosition());
    const engine::Size view = ZunNode::getRelativeRect().size;
    return engine::Rect(at.x / view.width, at.y / view.height, 0.f, 0.f);
}

void expectSameShare(const engine::Rect& turned, const engine::Rect& started,
                     const std::string& what) {
    constexpr float kTolerance = 0.004f;
    EXPECT_NEAR(turned.origin.x, started.origin.x, kTolerance) << what;
    EXPECT_NEAR(turned.origin.y, started.origin.y, kTolerance) << what;
    EXPECT_NEAR(turned.size.width, started.size.width, kTolerance) << what;
    EXPECT_NEAR(turned.size.height, started.size.height, kTolerance) << what;
}

std::string labelText(engine::Node* node) {
    auto* label = dynamic_cast<engine::Label*>(node);
    return label ? label->getString() : "(none)";
}

class ViewTurnTest : public testsupport::GameFixture {
protected:
    // A fresh game in a view of `size`, at its menu.
    void startIn(const engine::Size& size) {
        TearDown();
        setViewSize(size);
        SetUp();
        boot();
        srand48(31);
        advance(0.2f);
        ASSERT_TRUE(platform().respond("_net_check_urlloading", -117));
        advance(4.f);
        ASSERT_NE(menu(), nullptr);
    }
    void turnTo(const engine::Size& size) {
        engine::resizeView(engine::Director::getInstance(), size);
        advance(0.1f);
    }
    // A picture for people when PAWPAIRS_LANDSCAPE_SHOTS names a folder.
    void shoot(const std::string& what) {
        const char* dir = std::getenv("PAWPAIRS_LANDSCAPE_SHOTS");
        if (!dir)
            return;
        const engine::Size view = ZunNode::getRelativeRect().size;
        auto renderer = testsupport::drawOffscreen(scene(), static_cast<int>(view.width),
                                                   static_cast<int>(view.height),
                                                   std::getenv("PAWPAIRS_SHOTS_GL") != nullptr);
        ASSERT_NE(renderer, nullptr);
        EXPECT_TRUE(renderer->savePNG(std::string(dir) + "/" + what + ".png"));
    }
    engine::Node* dialog(int tag) const { return holder()->getChildByTag(tag); }
    MainDialog* menu() const { return dynamic_cast<MainDialog*>(dialog(DialogTag::MainDialog)); }
    GameDialog* board() const { return dynamic_cast<GameDialog*>(dialog(DialogTag::GameDialog)); }
    // Set 0, then the 5 x 6 board of difficulty 1.
    GameDialog* openBoard() {
        testsupport::tapMenuListItem(testsupport::menuListItem(menu()->getSetsPanel(), "0"));
        advance(0.6f);
        testsupport::tapMenuListItem(testsupport::menuListItem(menu()->getModesPanel(), "dfc13"));
        advance(1.5f);
        return board();
    }
    // The board's cards (in the order of their places), counters and header as laid out.
    std::vector<std::pair<std::string, engine::Rect>> boardLayout(GameDialog* game) const {
        std::vector<std::pair<std::string, engine::Rect>> pieces;
        for (int tag : game->getCardTags()) {
            if (engine::Node* card = game->getCard(tag))
                pieces.emplace_back("card " + std::to_string(tag), viewShare(card));
        }
        std::sort(pieces.begin(), pieces.end(), [](const auto& a, const auto& b) {
            return a.second.origin.y != b.second.origin.y ? a.second.origin.y < b.second.origin.y
                                                          : a.second.origin.x < b.second.origin.x;
        });
        for (int icon : {2, 3}) {
            if (engine::Node* piece = testsupport::findByTagPath(game, {1, icon}))
                pieces.emplace_back("counter " + std::to_string(icon), viewShare(piece));
        }
        pieces.emplace_back("header", viewShare(game->getChildByTag(NodeTag::DialogPanel)));
        return pieces;
    }
    std::vector<std::pair<std::string, engine::Rect>> menuLayout() const {
        std::vector<std::pair<std::string, engine::Rect>> pieces;
        for (int tag :
             {MainDialog::kStoreButton, MainDialog::kGameServiceButton, MainDialog::kProfileButton,
              MainDialog::kGiftButton, MainDialog::kSettingsButton, MainDialog::kAchievementsButton,
              MainDialog::kMessagesButton, MainDialog::kDailyButton, MainDialog::kHowToPlayButton,
              MainDialog::kPlayersButton, MainDialog::kCounterBarTag}) {
            engine::Node* piece = menu()->getChildByTag(tag);
            if (!piece)
                continue;
            // The sign-in button sways for attention: only the point it stands on compares.
            pieces.emplace_back(std::to_string(tag), tag == MainDialog::kGameServiceButton
                                                         ? viewPoint(piece)
                                                         : viewShare(piece));
        }
        pieces.emplace_back("logo", viewShare(menu()->getChildByName("logo")));
        pieces.emplace_back("sets", viewShare(menu()->getSetsPanel()));
        pieces.emplace_back("modes", viewShare(menu()->getModesPanel()));
        return pieces;
    }
    static void expectSameLayout(const std::vector<std::pair<std::string, engine::Rect>>& turned,
                                 const std::vector<std::pair<std::string, engine::Rect>>& started) {
        ASSERT_EQ(turned.size(), started.size());
        for (std::size_t i = 0; i < turned.size(); ++i) {
            EXPECT_EQ(turned[i].first.substr(0, 5), started[i].first.substr(0, 5));
            expectSameShare(turned[i].second, started[i].second, turned[i].first);
        }
    }
};

// A 5 x 6 game started in portrait, one card turned, the phone turned sideways: the board lies
// as in a game started in landscape, the card is still up, the counters and the clock are as
// they were, and the game plays to its end.
TEST_F(ViewTurnTest, TheBoardTurnedSidewaysLaysOutAsALandscapeStartAndKeepsTheGame) {
    startIn(kLandscape);
    GameDialog* started = openBoard();
    ASSERT_NE(started, nullptr);
    const auto landscapeStart = boardLayout(started);

    startIn(kPortrait);
    GameDialog* game = openBoard();
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->getCardsLeft(), 30);
    const auto portraitStart = boardLayout(game);
    const int first = game->getCardTags().front();
    testsupport::tap(game->getCard(first));
    advance(0.6f);
    ASSERT_EQ(game->getOpenCards(), std::vector<int>{first});
    const std::vector<bool> turns = game->getTurns();
    const int allowance = game->getBadMatchAllowance();
    const int timeLeft = game->getTimeLeft();
    const int timePlayed = game->getTimePlayed();
    const int combo = game->getComboCount();
    const std::string moves = labelText(testsupport::findByTagPath(game, {1, 2, 1}));

    turnTo(kLandscape);
    ASSERT_TRUE(ZunNode::isLandscape());
    ASSERT_EQ(board(), game) << "the same game goes on";
    expectSameLayout(boardLayout(game), landscapeStart);
    EXPECT_EQ(game->getOpenCards(), std::vector<int>{first}) << "the turned card stays up";
    EXPECT_EQ(game->getTurns(), turns);
    EXPECT_EQ(game->getCardsLeft(), 30);
    EXPECT_EQ(game->getBadMatchAllowance(), allowance);
    EXPECT_EQ(game->getTimePlayed(), timePlayed);
    EXPECT_EQ(game->getTimeLeft(), timeLeft);
    EXPECT_EQ(game->getComboCount(), combo);
    EXPECT_EQ(labelText(testsupport::findByTagPath(game, {1, 2, 1})), moves);
    EXPECT_EQ(labelText(testsupport::findByTagPath(game, {1, 3, 1})), std::to_string(timeLeft));
    shoot("turned_board");

    // Its partner, found by a tap where the card now lies, and every other pair after it.
    const int partner = testsupport::partnerCardOf(game, first);
    ASSERT_NE(partner, -1);
    testsupport::tap(game->getCard(partner));
    advance(1.1f);
    EXPECT_EQ(game->getCardsLeft(), 28);
    EXPECT_EQ(testsupport::findEveryPair(game), 14);
    advance(9.f);
    auto* result = dynamic_cast<WinDialog*>(dialog(DialogTag::WinDialog));
    ASSERT_NE(result, nullptr);
    const engine::Rect panel = viewShare(result->getChildByTag(NodeTag::DialogPanel));
    EXPECT_NEAR(panel.getMidX(), 0.5f, 0.01f) << "the result is centred on the turned screen";
    EXPECT_GE(panel.getMinY(), -0.001f);
    EXPECT_LE(panel.getMaxY(), 1.001f);

    // And back: the portrait layout it started with.
    auto* again = dynamic_cast<GameDialog*>(dialog(DialogTag::GameDialog));
    ASSERT_NE(again, nullptr);
    turnTo(kPortrait);
    EXPECT_FALSE(ZunNode::isLandscape());
    const auto header = boardLayout(again).back();
    EXPECT_EQ(header.first, "header");
    expectSameShare(header.second, portraitStart.back().second, "header back in portrait");
}

// The pause pop-up open while the screen turns: it keeps its size, stands in the middle of the
// turned screen, and its Continue goes back to the same game.
TEST_F(ViewTurnTest, APopUpStaysCentredAndWholeAndStillAnswers) {
    startIn(kPortrait);
    GameDialog* game = openBoard();
    ASSERT_NE(game, nullptr);
    testsupport::tap(testsupport::findByTag(game, ButtonTag::Pause));
    advance(1.5f);
    auto* pause = dynamic_cast<PauseDialog*>(dialog(DialogTag::PauseDialog));
    ASSERT_NE(pause, nullptr);
    const engine::Size size = testsupport::worldBox(pause->getPanel()).size;

    turnTo(kLandscape);
    const engine::Rect panel = testsupport::worldBox(pause->getPanel());
    const engine::Rect view = ZunNode::getRelativeRect();
    EXPECT_NEAR(panel.size.width, size.width, 1.f);
    EXPECT_NEAR(panel.size.height, size.height, 1.f);
    EXPECT_NEAR(panel.getMidX(), view.getMidX(), 2.f);
    EXPECT_NEAR(panel.getMidY(), view.getMidY(), 2.f);
    engine::Node* shade = holder()->getChildByTag(NodeTag::PopUpShade);
    ASSERT_NE(shade, nullptr);
    EXPECT_NEAR(testsupport::worldBox(shade).size.width, view.size.width, 1.f)
        << "the shade covers the whole turned screen";

    testsupport::tap(pause->getPanel()->getChildByTag(PauseDialog::kContinueButton));
    advance(1.5f);
    EXPECT_EQ(board(), game);
    EXPECT_EQ(game->getCardsLeft(), 30);
    EXPECT_FALSE(game->isGameEnded());
}

// The menu turned sideways with a set chosen: its pieces lie as in a landscape start, the modes
// of the chosen set still show and open that set's board.
TEST_F(ViewTurnTest, TheMenuTurnedSidewaysLaysOutAsALandscapeStartAndKeepsTheChosenSet) {
    startIn(kLandscape);
    testsupport::tapMenuListItem(testsupport::menuListItem(menu()->getSetsPanel(), "0"));
    advance(0.6f);
    const auto landscapeStart = menuLayout();

    startIn(kPortrait);
    const auto portraitStart = menuLayout();
    testsupport::tapMenuListItem(testsupport::menuListItem(menu()->getSetsPanel(), "0"));
    advance(0.6f);
    ASSERT_TRUE(menu()->getModesPanel()->isVisible());

    turnTo(kLandscape);
    expectSameLayout(menuLayout(), landscapeStart);
    shoot("turned_menu");
    EXPECT_TRUE(menu()->getModesPanel()->isVisible()) << "the chosen set's modes still show";
    EXPECT_FALSE(menu()->getSetsPanel()->isVisible());

    turnTo(kPortrait);
    expectSameLayout(menuLayout(), portraitStart);

    turnTo(kLandscape);
    testsupport::tapMenuListItem(testsupport::menuListItem(menu()->getModesPanel(), "dfc13"));
    advance(1.5f);
    ASSERT_NE(board(), nullptr);
    EXPECT_EQ(board()->getSetId(), 0);
    EXPECT_EQ(board()->getCardsLeft(), 30);
}

}  // namespace

/*
 * Walks once per screen size from the menu through a 5 x 6 board to the result, and measures what
 * is laid out at each stop. Pieces are collected as pairs of a name and a world box, then checked
 * against the screen and against each other; the name tells which piece failed. Groups such as the
 * set pictures or the cards are first merged into one box. The stages build on each other, so a
 * fatal failure in the test body ends the walk there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/DialogTags.h"
#include "dialogs/GameDialog.h"
#include "dialogs/MainDialog.h"
#include "dialogs/WinDialog.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Scene.h"
#include "gfxextensions/ZunNode.h"
#include "tests/support/GameApp.h"
#include "tests/support/MenuPlay.h"
#include "tests/support/SceneShot.h"

using testsupport::advance;

namespace {

struct Screen {
    const char* name;
    int width, height;
};

// A window wider than tall (a desktop, a browser, a phone turned sideways): the menu and the
// board lay out across the width, and nothing overlaps or leaves the screen.
class LandscapeTest : public testsupport::GameFixture,
                      public ::testing::WithParamInterface<Screen> {
protected:
    // The view size is set in the constructor, before the test body calls boot(), so the first
    // layout already sees the wide screen.
    LandscapeTest() {
        setViewSize(engine::Size(static_cast<float>(GetParam().width),
                                 static_cast<float>(GetParam().height)));
    }
    engine::Node* dialog(int tag) const { return holder()->getChildByTag(tag); }
    MainDialog* menu() const { return dynamic_cast<MainDialog*>(dialog(DialogTag::MainDialog)); }
    engine::Rect screen() const {
        return engine::Rect(0.f, 0.f, static_cast<float>(GetParam().width),
                            static_cast<float>(GetParam().height));
    }
    // The smallest box around both. A first box without width means "nothing collected yet" and is
    // dropped, otherwise a default box would pull the result to the origin. Example: x 10 to 30, y
    // 10 to 30 joined with x 50 to 60, y 0 to 15 gives x 10 to 60, y 0 to 30.
    static engine::Rect joined(const engine::Rect& a, const engine::Rect& b) {
        if (a.size.width <= 0.f)
            return b;
        const float x = std::min(a.getMinX(), b.getMinX()), y = std::min(a.getMinY(), b.getMinY());
        return engine::Rect(x, y, std::max(a.getMaxX(), b.getMaxX()) - x,
                            std::max(a.getMaxY(), b.getMaxY()) - y);
    }
    // Allows one unit over each edge for rounding: on a 1280 wide screen a right edge at 1280.8
    // passes and one at 1281.5 fails.
    static bool inside(const engine::Rect& outer, const engine::Rect& inner) {
        return inner.getMinX() >= outer.getMinX() - 1.f &&
               inner.getMaxX() <= outer.getMaxX() + 1.f &&
               inner.getMinY() >= outer.getMinY() - 1.f && inner.getMaxY() <= outer.getMaxY() + 1.f;
    }
    // Every piece on the screen, and no two of them over each other.
    void expectApartAndOnScreen(const std::vector<std::pair<std::string, engine::Rect>>& pieces) {
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_TRUE(inside(screen(), pieces[i].second))
                << GetParam().name << ": " << pieces[i].first << " leaves the screen";
            // Starting at i + 1 tests each pair once and never a piece against itself.
            for (std::size_t j = i + 1; j < pieces.size(); ++j)
                EXPECT_FALSE(pieces[i].second.intersectsRect(pieces[j].second))
                    << GetParam().name << ": " << pieces[i].first << " overlaps "
                    << pieces[j].first;
        }
    }
    // A picture for people when PAWPAIRS_LANDSCAPE_SHOTS names a folder.
    void shoot(const std::string& what) {
        // Without the variable nothing is drawn, so an ordinary run needs no output folder.
        const char* dir = std::getenv("PAWPAIRS_LANDSCAPE_SHOTS");
        if (!dir)
            return;
        auto renderer = testsupport::drawOffscreen(scene(), GetParam().width, GetParam().height,
                                                   std::getenv("PAWPAIRS_SHOTS_GL") != nullptr);
        // A fatal failure here leaves only shoot(); the calling test goes on.
        ASSERT_NE(renderer, nullptr);
        EXPECT_TRUE(
            renderer->savePNG(std::string(dir) + "/" + what + "_" + GetParam().name + ".png"));
    }
};

TEST_P(LandscapeTest, TheMenuTheBoardAndTheResultUseTheWidth) {
    boot();
    // A fixed seed makes whatever draws from the drand48 family repeat from run to run.
    srand48(31);
    advance(0.2f);
    // Answers the loading screen's network check with a failure, which leads to the offline start.
    ASSERT_TRUE(platform().respond("_net_check_urlloading", -117));
    advance(4.f);
    ASSERT_NE(menu(), nullptr);
    // The expectations below hold only for the landscape layout, so stop if it was not chosen.
    ASSERT_TRUE(ZunNode::isLandscape());

    // The menu: the logo on one side, the counters and the text buttons on the other, the sets
    // across the whole width under them.
    std::vector<std::pair<std::string, engine::Rect>> pieces;
    for (int tag :
         {MainDialog::kStoreButton, MainDialog::kGameServiceButton, MainDialog::kProfileButton,
          MainDialog::kGiftButton, MainDialog::kSettingsButton, MainDialog::kAchievementsButton,
          MainDialog::kMessagesButton, MainDialog::kDailyButton, MainDialog::kHowToPlayButton}) {
        engine::Node* button = menu()->getChildByTag(tag);
        ASSERT_NE(button, nullptr) << tag;
        pieces.emplace_back(std::to_string(tag), testsupport::worldBox(button));
    }
    const engine::Rect logo = testsupport::worldBox(menu()->getChildByName("logo"));
    const engine::Rect counters =
        testsupport::worldBox(menu()->getChildByTag(MainDialog::kCounterBarTag));
    pieces.emplace_back("logo", logo);
    pieces.emplace_back("counters", counters);
    // The visible set pictures, as drawn (the carousel scales them).
    engine::Rect sets;
    for (const char* id : {"0", "1", "2"}) {
        engine::Node* item = testsupport::menuListItem(menu()->getSetsPanel(), id);
        ASSERT_NE(item, nullptr) << id;
        const engine::Rect box = testsupport::worldBox(item);
        // One box for all three pictures, so that neighbours in the carousel are not reported as
        // overlapping each other.
        sets = joined(sets, box);
    }
    pieces.emplace_back("sets", sets);
    expectApartAndOnScreen(pieces);
    EXPECT_LT(logo.getMaxX(), counters.getMinX()) << "the logo and the counters side by side";
    // Measures the panel and not the pictures, because the pictures need not fill it.
    EXPECT_NEAR(testsupport::worldBox(menu()->getSetsPanel()).size.width, screen().size.width, 1.f)
        << "the sets run across the width";
    shoot("menu");

    // A 5 x 6 board: bigger cards than the portrait column of this screen would give them,
    // with the counters beside the board.
    testsupport::tapMenuListItem(testsupport::menuListItem(menu()->getSetsPanel(), "0"));
    advance(0.6f);
    testsupport::tapMenuListItem(testsupport::menuListItem(menu()->getModesPanel(), "dfc13"));
    advance(1.5f);
    auto* board = dynamic_cast<GameDialog*>(dialog(DialogTag::GameDialog));
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(board->getCardsLeft(), 30);
    // Any card will do: the scale being tested belongs to the parent that holds them.
    engine::Node* cards = board->getCard(board->getCardTags().front())->getParent();
    const engine::Size laid = cards->getContentSize();
    const engine::Size column(ZunNode::saferect.size.width, screen().size.height);
    // The grid must fit both ways, so the smaller ratio wins. Say the column is 600 x 1000 and the
    // unscaled grid 500 x 600: the width gives 1.128, the height about 1.097, so 1.097 is taken
    // and the landscape scale must exceed about 1.26.
    const float portraitScale =
        std::min(0.94f * column.width / laid.width, 0.658f * column.height / laid.height);
    EXPECT_GT(cards->getScale(), 1.15f * portraitScale) << GetParam().name;

    engine::Node* bar = board->getChildByTag(1);
    ASSERT_NE(bar, nullptr);
    std::vector<std::pair<std::string, engine::Rect>> boardPieces;
    // Starts from a real card; joining that card again in the loop changes nothing.
    engine::Rect cardsBox = testsupport::worldBox(board->getCard(board->getCardTags().front()));
    for (int tag : board->getCardTags())
        cardsBox = joined(cardsBox, testsupport::worldBox(board->getCard(tag)));
    boardPieces.emplace_back("cards", cardsBox);
    // Must stay the second entry, because it is read and erased by index 1 below.
    boardPieces.emplace_back("header",
                             testsupport::worldBox(board->getChildByTag(NodeTag::DialogPanel)));
    for (engine::Node* piece : bar->getChildren())
        boardPieces.emplace_back("counter " + piece->describe(), testsupport::worldBox(piece));
    // The header is a full-width strip: only what lies under it must keep clear.
    engine::Rect header = boardPieces[1].second;
    // Taken out after its box was copied: the header's own top edge could not pass the test of
    // lying below its bottom edge.
    boardPieces.erase(boardPieces.begin() + 1);
    for (const auto& [name, box] : boardPieces) {
        EXPECT_TRUE(inside(screen(), box)) << name << " leaves the screen";
        // y grows upwards, so a piece lies under the header when its top edge is no higher than
        // the header's bottom edge, give or take one unit.
        EXPECT_LE(box.getMaxY(), header.getMinY() + 1.f) << name << " under the header";
        // The cards' box would intersect itself.
        if (name != "cards") {
            EXPECT_FALSE(box.intersectsRect(cardsBox)) << name << " over the cards";
        }
    }
    shoot("board_5x6");

    // The result over the emptied board stays whole on the screen.
    EXPECT_EQ(testsupport::findEveryPair(board), 15);
    // Leaves time for the last pair to finish and the result to open and settle before it is
    // measured.
    advance(9.f);
    auto* result = dynamic_cast<WinDialog*>(dialog(DialogTag::WinDialog));
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(
        inside(screen(), testsupport::worldBox(result->getChildByTag(NodeTag::DialogPanel))));
    shoot("result");
}

INSTANTIATE_TEST_SUITE_P(Screens, LandscapeTest,
                         ::testing::Values(Screen{"1920x1080", 1920, 1080},
                                           Screen{"1280x800", 1280, 800}),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs each name to be unique, so a new Screen must follow that too.
                             // The same name ends the picture files, as in menu_1280x800.png.
                             return std::string(info.param.name);
                         });

}  // namespace

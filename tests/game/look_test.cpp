#include <cstdlib>
#include <string>
#include <vector>

#include "BoardFixture.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Scene.h"
#include "gfxextensions/ZunNode.h"
#include "tests/support/SceneShot.h"

namespace {

using BoardLookTest = BoardFixture;

// Renders a 4 x 5 board of set 0 with two cards turned up in software and writes the picture to
// $PAWPAIRS_BOARD_SHOT (or the test's temporary directory) for a person to look at; checks that
// the cards, the header and the counters put pixels where they stand.
TEST_F(BoardLookTest, AFourByFiveBoardDrawsItsCardsHeaderAndCounters) {
    startOffline();
    GameDialog* board = openBoard(0, 2, 1);
    ASSERT_NE(board, nullptr);
    // Any other dialog (the menu) stays behind the board.
    tapCard(board, 1006);
    tapCard(board, 1013);
    testsupport::advance(0.3f);

    const engine::Size visible = ZunNode::getRelativeRect().size;
    const int w = static_cast<int>(visible.width);
    const int h = static_cast<int>(visible.height);
    auto renderer = testsupport::drawOffscreen(scene(), w, h);
    ASSERT_NE(renderer, nullptr);

    const char* env = std::getenv("PAWPAIRS_BOARD_SHOT");
    const std::string path = env ? env : writableDir() + "board.png";
    EXPECT_TRUE(renderer->savePNG(path)) << path;

    std::vector<uint8_t> rgba;
    int pw = 0, ph = 0;
    ASSERT_TRUE(renderer->readPixels(rgba, pw, ph));
    auto pixel = [&](engine::Vec2 p) {
        const uint8_t* px = &rgba[(static_cast<size_t>(ph - 1 - static_cast<int>(p.y)) * pw +
                                   static_cast<int>(p.x)) *
                                  4];
        return engine::Color3B(px[0], px[1], px[2]);
    };
    // The gap between two neighbouring cards shows the background, the cards themselves do not.
    const engine::Vec2 left = testsupport::worldCenter(board->getCard(1000));
    const engine::Vec2 right = testsupport::worldCenter(board->getCard(1001));
    const engine::Color3B between = pixel((left + right) * 0.5f);
    EXPECT_NE(pixel(left), between);
    for (int tag : board->getCardTags())
        EXPECT_NE(pixel(testsupport::worldCenter(board->getCard(tag))), engine::Color3B(0, 0, 0))
            << tag;
    EXPECT_NE(pixel(testsupport::worldCenter(
                  testsupport::findByTagPath(board, {NodeTag::DialogPanel, 20002}))),
              pixel(engine::Vec2(visible.width * 0.6f, visible.height - 5.f)));
}

}  // namespace

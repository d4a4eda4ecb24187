/*
 * Checks how a board is laid out: the grid and its tags, the faces and their shuffle, the size on
 * screen, the counters in the header and the smaller board that a short sheet gives. Boards are
 * opened through the fixture with set, board size and difficulty, and optionally a seed for the
 * shuffle. The expected allowance and time limit are worked out from the GameData tables, so
 * changed table values do not break the tests. The last test writes its own sheet and plays the
 * board to the end.
 */
#include <cmath>
#include <map>
#include <set>

#include <filesystem>
#include "BoardFixture.h"
#include "content/GameData.h"

#include "engine/platform/FileUtils.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "framework/ZunUtils.h"
#include "gfxextensions/ZunNode.h"

namespace {

using LayoutTest = BoardFixture;

// One board to open and the grid it must give. The board size alone decides the grid: 1 is 3 x 4,
// 2 is 4 x 5 and 3 is 5 x 6.
struct LayoutCase {
    int setId;
    int boardSize;
    int difficulty;
    int columns;
    int rows;
};

// Every board size on a few sets: the grid, the tags, the faces and the counters.
TEST_F(LayoutTest, BoardsOfEverySizeHoldEachPairTwiceOnAnEvenGrid) {
    startOffline();
    const LayoutCase cases[] = {
        {0, 1, 1, 3, 4}, {0, 2, 1, 4, 5}, {0, 3, 1, 5, 6}, {1, 2, 2, 4, 5}, {3, 3, 3, 5, 6},
    };
    for (const LayoutCase& c : cases) {
        // Names the case in a failure message, with the difficulty before the board size.
        SCOPED_TRACE(testing::Message()
                     << "set " << c.setId << " dfc" << c.difficulty << c.boardSize);
        GameDialog* board = openBoard(c.setId, c.boardSize, c.difficulty);
        ASSERT_NE(board, nullptr);
        const int cards = c.columns * c.rows;
        EXPECT_EQ(board->getColumns(), c.columns);
        EXPECT_EQ(board->getRows(), c.rows);
        EXPECT_EQ(board->getCardsLeft(), cards);
        ASSERT_EQ(board->getCardTags().size(), static_cast<size_t>(cards));
        ASSERT_EQ(board->getCardFaces().size(), static_cast<size_t>(cards));
        EXPECT_EQ(board->getBackFrame(), "top" + std::to_string(c.setId));

        std::map<std::string, int> faceCount;
        for (const std::string& face : board->getCardFaces())
            ++faceCount[face];
        // Half as many faces as cards, each found twice below: together this proves that every
        // card has exactly one partner.
        EXPECT_EQ(faceCount.size(), static_cast<size_t>(cards / 2));
        for (const auto& [face, n] : faceCount) {
            EXPECT_EQ(n, 2) << face;
            // A face equal to the back could not be told from a card that is face down.
            EXPECT_NE(face, board->getBackFrame());
            EXPECT_NE(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(face), nullptr);
        }

        // Tag 1000 + j + k x columns sits in column j, row k; the spacing is the same everywhere.
        const engine::Node* origin = board->getCard(1000);
        ASSERT_NE(origin, nullptr);
        const engine::Size size = origin->getContentSize();
        for (int k = 0; k < c.rows; ++k) {
            for (int j = 0; j < c.columns; ++j) {
                // With 4 columns, tag 1006 is column 2 in row 1. Row 0 is the bottom row, as y
                // grows upwards.
                engine::Node* card = board->getCard(1000 + j + k * c.columns);
                ASSERT_NE(card, nullptr);
                EXPECT_EQ(stateOf(card), FlipState::FaceDown);
                // Neighbours are one card width plus 1 unit apart, and positions are card centres:
                // the first card's centre lies half a width from the edge.
                EXPECT_FLOAT_EQ(card->getPositionX(), (size.width + 1.f) * j + size.width / 2.f);
                EXPECT_FLOAT_EQ(card->getPositionY(), (size.height + 1.f) * k + size.height / 2.f);
            }
        }

        // The board is centred and fits 94 % of the width and 65.8 % of the height.
        const engine::Size visible = ZunNode::getRelativeRect().size;
        const engine::Rect box = board->getBoard()->getBoundingBox();
        EXPECT_NEAR(box.origin.x + box.size.width / 2.f, visible.width / 2.f, 1.f);
        EXPECT_NEAR(box.origin.y + box.size.height / 2.f, visible.height / 2.f, 1.f);
        EXPECT_LE(box.size.width, visible.width * 0.94f + 0.5f);
        EXPECT_LE(box.size.height, visible.height * 0.658f + 0.5f);
        // The board must also reach one of the two limits; otherwise a board scaled far too small
        // would pass the checks above.
        EXPECT_TRUE(std::fabs(box.size.width - visible.width * 0.94f) < 1.f ||
                    std::fabs(box.size.height - visible.height * 0.658f) < 1.f);

        // Allowance from the largest star threshold, clock from the time-limit row.
        const int column = GameData::modeColumn(c.difficulty, c.boardSize);
        float maxPercent = 0.f;
        for (const auto& row : GameData::kqStars)
            maxPercent = std::max(maxPercent, row[static_cast<size_t>(column)].asFloat());
        // The percentage is taken of the pairs, not of the cards. A largest threshold of 25 on 20
        // cards gives 2.5, which lround turns into 3.
        EXPECT_EQ(board->getBadMatchAllowance(), std::lround(maxPercent / 100.f * cards / 2.f));
        const auto limitRow = ZunUtils::getValueVectorByValueColumn(GameData::kqWinScore, 0, 1);
        EXPECT_EQ(board->getResult().timeLimit, limitRow[static_cast<size_t>(column)].asInt());
        EXPECT_EQ(board->getTimeLeft(), board->getResult().timeLimit);
        EXPECT_EQ(board->getResult().modeColumn, column);

        // The board is taken out before the next case opens its own, so the lookups and
        // measurements of one case do not meet the cards of another.
        board->removeFromParent();
        testsupport::advance(0.1f);
    }
}

TEST_F(LayoutTest, TheShuffleFollowsTheSeededGeneratorAndDiffersBetweenSeeds) {
    startOffline();
    GameDialog* first = openBoard(0, 2, 1, 11);
    ASSERT_NE(first, nullptr);
    // The faces are copied, because the board they come from is removed before the comparison.
    const std::vector<std::string> faces = first->getCardFaces();
    first->removeFromParent();
    testsupport::advance(0.1f);
    GameDialog* same = openBoard(0, 2, 1, 11);
    EXPECT_EQ(same->getCardFaces(), faces);
    same->removeFromParent();
    testsupport::advance(0.1f);
    // Only the seed differs here. As each layout is fixed by its seed, the outcome of this
    // comparison is the same in every run.
    GameDialog* other = openBoard(0, 2, 1, 12);
    EXPECT_NE(other->getCardFaces(), faces);
}

TEST_F(LayoutTest, HeaderAndCounterBarShowIconsAllowanceAndClock) {
    startOffline();
    GameDialog* board = openBoard(0, 2, 1);
    ASSERT_NE(board, nullptr);
    engine::Node* header = board->getChildByTag(NodeTag::DialogPanel);
    ASSERT_NE(header, nullptr);
    EXPECT_NE(header->getChildByTag(20002), nullptr);
    // Both labels sit two levels below the node with tag 1: the allowance under tag 2, the clock
    // under tag 3.
    auto* moves = dynamic_cast<engine::Label*>(testsupport::findByTagPath(board, {1, 2, 1}));
    auto* clock = dynamic_cast<engine::Label*>(testsupport::findByTagPath(board, {1, 3, 1}));
    ASSERT_NE(moves, nullptr);
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(moves->getString(), std::to_string(board->getBadMatchAllowance()));
    EXPECT_EQ(clock->getString(), std::to_string(board->getTimeLeft()));
    EXPECT_EQ(moves->getColor(), engine::Color3B(0, 128, 21));
    EXPECT_EQ(clock->getColor(), engine::Color3B(0, 163, 191));
    EXPECT_EQ(board->getBoard()->getDisplayedOpacity(), 255);
}

TEST_F(LayoutTest, SetupOnALaidOutBoardDoesNothing) {
    startOffline();
    GameDialog* board = openBoard(0, 1, 1);
    ASSERT_FALSE(board->needsSetup());
    const auto faces = board->getCardFaces();
    // A second setup must neither add cards, which would make 24 children, nor shuffle the faces
    // again.
    board->setupGame();
    EXPECT_EQ(board->getBoard()->getChildrenCount(), 12u);
    EXPECT_EQ(board->getCardFaces(), faces);
}

}  // namespace

namespace {

using ShortSheetTest = BoardFixture;

// A sheet with fewer faces than the board has pairs lays out only the pairs it can fill, from
// the bottom row up, so that every card has a partner and the game can still be finished.
TEST_F(ShortSheetTest, ASheetWithTooFewFacesGivesASmallerBoardThatCanBeFinished) {
    startOffline();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const engine::ValueMap source = files->getValueMapFromFile("sheets/set0.plist");
    const engine::ValueMap& frames = source.at("frames").asValueMap();
    engine::ValueMap shortFrames;
    // The back frame is looked up as "top" followed by the set number, so set 99 needs its own
    // entry, here borrowed from set 0.
    shortFrames.set("top99", frames.at("top0"));
    for (const char* face : {"s0_01", "s0_02", "s0_03", "s0_04"})
        shortFrames.set(std::string("s99_") + (face + 3), frames.at(face));
    engine::ValueMap metadata = source.at("metadata").asValueMap();
    const std::string sheetPath = files->fullPathForFilename("sheets/set0.plist");
    const std::string picture = sheetPath.substr(0, sheetPath.find_last_of('/') + 1) + "set0.png";
    // The new sheet is written to another directory than the picture it uses, so the texture is
    // named by its full path.
    metadata.set("textureFileName", engine::Value(picture));
    engine::ValueMap doc;
    doc.set("frames", engine::Value(shortFrames));
    doc.set("metadata", engine::Value(metadata));
    std::filesystem::create_directories(writableDir() + "sheets");
    ASSERT_TRUE(files->writeValueMapToFile(doc, writableDir() + "sheets/set99.plist"));
    // Puts the writable directory in front of the search paths, so that set 99 is found there.
    // This has to happen before the board is opened.
    files->addSearchPath(writableDir(), true);

    GameDialog* board = openBoard(99, 1, 1);  // 3 x 4 wants 6 pairs; the sheet has 4
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->getCardsLeft(), 8);
    // The tags are listed column by column. Eight cards fill rows 0 and 1 and two places of row 2,
    // so the third column stops at 1005 and tag 1008 is absent.
    EXPECT_EQ(board->getCardTags(),
              (std::vector<int>{1000, 1003, 1006, 1001, 1004, 1007, 1002, 1005}));
    EXPECT_EQ(board->getCardFaces().size(), 8u);
    // Four matches end the game: the end depends on the cards laid out, not on the 12 places of
    // the grid.
    for (int i = 0; i < 4; ++i)
        matchOnePair(board);
    EXPECT_TRUE(board->isGameEnded());
}

}  // namespace

// The six game tables: the fixed loading order, masks, missing files, reset, and the packaged
// tables themselves.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ContentFixture.h"
#include "content/GameData.h"
#include "engine/platform/FileUtils.h"
#include "framework/BuildSettings.h"

namespace {

using testsettings::encryptForPackage;

// Turns a row into plain strings so that one comparison covers the cell count, the order and the
// text of each cell.
std::vector<std::string> rowTexts(const engine::ValueVector& row) {
    std::vector<std::string> out;
    for (const auto& cell : row)
        out.push_back(cell.asString());
    return out;
}

class GameDataTest : public contenttest::ContentFixture {
protected:
    // The tables are static members of GameData, so rows loaded by an earlier test in the same
    // process would still be there. They are emptied once the base fixture is ready.
    void SetUp() override {
        ContentFixture::SetUp();
        GameData::resetData();
    }
    void TearDown() override {
        GameData::resetData();
        ContentFixture::TearDown();
    }
    // Takes the table name without folder or extension and the plain text. The text is encrypted
    // before writing because loadTables reads the .enc file.
    void writeTable(const std::string& name, const std::string& text) {
        writeResource("docs/" + name + ".enc", encryptForPackage(text));
    }
    // The smallest set of tables the tests need. The first line of each text is a header and gives
    // no row, so kqsets with three lines loads as two rows. The tests rely on the exact counts:
    // two sets, one achievement, two score rows, one text, one star row and three settings.
    void writeAllTables() {
        writeTable("kqsets",
                   "id;title;price;offered;new;must\n0;Puppy Park;0;1;0;0\r\n"
                   "1;Cat Cafe;400;1;1;1\r\n");
        writeTable("kqachievements", "h\n40;Title;Win %d;1;5;10;x;y;z;10;20;30;1;2;3\n");
        writeTable("kqwinscore",
                   "id;name;unit;a;b;c;d;e;f;g;h;i\n1;time limit;seconds;35;60;100;40;70;115;50;90;"
                   "150\n13;cost;energy;1;2;3;2;3;4;3;4;5\n");
        writeTable("kqwintext", "h\nBad;One;Two;Three\n");
        writeTable("kqstars", "h\nthree;10;10;10;10;10;10;10;10;10;3\n");
        // Rows may differ in length. Once the label is dropped, the row of setting 2 keeps four
        // cells and the row of setting 4 keeps two.
        writeTable("kqsettings", "id;setting;v1;v2;v3\n2;start;300;0;20\n3;one;25\n4;ten;200\n");
    }
};

TEST_F(GameDataTest, LoadsEveryTableWithItsRules) {
    writeAllTables();
    GameData::loadTables();
    ASSERT_EQ(GameData::kqSets.size(), 2u);
    // The line ends in CR LF, so a last cell of exactly "1" also shows that the CR is stripped.
    EXPECT_EQ(rowTexts(GameData::kqSets[1]),
              (std::vector<std::string>{"1", "Cat Cafe", "400", "1", "1", "1"}));
    ASSERT_EQ(GameData::achiSets.size(), 1u);
    EXPECT_EQ(GameData::achiSets[0].size(), 15u);
    EXPECT_EQ(GameData::achiSets[0][14].asInt(), 3);
    // Mask 6: the name and unit columns never reach memory.
    ASSERT_EQ(GameData::kqWinScore.size(), 2u);
    // Bits 1 and 2 make the mask, 2 + 4 = 6, and stand for columns 1 and 2. The twelve cells of
    // the line become ten, and the first number moves from index 3 to index 1.
    EXPECT_EQ(
        rowTexts(GameData::kqWinScore[0]),
        (std::vector<std::string>{"1", "35", "60", "100", "40", "70", "115", "50", "90", "150"}));
    // Mode columns count in the masked row, where index 0 is the id. Difficulty 3 on board 3 gives
    // column 9, the last cell of row 13.
    EXPECT_EQ(GameData::kqWinScore[1][GameData::modeColumn(3, 3)].asInt(), 5);
    EXPECT_EQ(rowTexts(GameData::kqWinText[0]),
              (std::vector<std::string>{"Bad", "One", "Two", "Three"}));
    EXPECT_EQ(GameData::kqStars[0][10].asInt(), 3);
    EXPECT_FLOAT_EQ(GameData::kqStars[0][1].asFloat(), 10.f);
    // Mask 2: the setting's label is dropped.
    ASSERT_EQ(GameData::kqSettings.size(), 3u);
    EXPECT_EQ(rowTexts(GameData::kqSettings[0]), (std::vector<std::string>{"2", "300", "0", "20"}));
    EXPECT_EQ(rowTexts(GameData::kqSettings[2]), (std::vector<std::string>{"4", "200"}));

    // Loading again replaces the tables instead of appending.
    GameData::loadTables();
    // Appending would give 4 here and 6 below.
    EXPECT_EQ(GameData::kqSets.size(), 2u);
    EXPECT_EQ(GameData::kqSettings.size(), 3u);
}

TEST_F(GameDataTest, MissingOrDamagedFilesLeaveOnlyTheirTableEmpty) {
    writeAllTables();
    removeResource("docs/kqstars.enc");
    writeResource("docs/kqwintext.enc", "1234567");     // not whole blocks
    // This file has a header and one row, so reading it in place of the missing .enc file would
    // leave kqSets with one entry.
    writeResource("docs/kqsets.csv", "id\n0;plain\n");  // the plain file is never read
    removeResource("docs/kqsets.enc");
    GameData::loadTables();
    EXPECT_TRUE(GameData::kqSets.empty());
    EXPECT_TRUE(GameData::kqStars.empty());
    EXPECT_TRUE(GameData::kqWinText.empty());
    // Full counts here show that one failed table does not end the loading of the others.
    EXPECT_EQ(GameData::achiSets.size(), 1u);
    EXPECT_EQ(GameData::kqWinScore.size(), 2u);
    EXPECT_EQ(GameData::kqSettings.size(), 3u);
}

TEST_F(GameDataTest, ResetEmptiesOnlyTheTables) {
    writeAllTables();
    GameData::loadTables();
    // These members get recognisable values first, so a reset that reached beyond the six tables
    // would show.
    GameData::storeDoc.Parse("{\"products\":[]}");
    GameData::runningTime = 1000;
    GameData::runningTimeSpan = 15;
    GameData::resetData();
    for (const GameTable* t : {&GameData::kqSets, &GameData::achiSets, &GameData::kqWinScore,
                               &GameData::kqWinText, &GameData::kqStars, &GameData::kqSettings})
        EXPECT_TRUE(t->empty());
    EXPECT_TRUE(GameData::storeDoc.HasMember("products"));
    EXPECT_EQ(GameData::runningTime, 1000);
    EXPECT_EQ(GameData::runningTimeSpan, 15);
    // Put back by hand, because the resetData call in TearDown leaves these members alone and
    // later tests would see the values.
    GameData::storeDoc.SetNull();
    GameData::runningTime = -1;
    GameData::runningTimeSpan = 0;
    EXPECT_EQ(GameData::getInstance(), GameData::getInstance());
}

// The column is (difficulty - 1) * 3 + board, so difficulty 2 on board 3 gives 6. The nine results
// run from 1 to 9 without a gap, which leaves column 0 to the row id.
TEST(GameDataModeTest, ModeColumnOfEveryButton) {
    int expected = 1;
    for (int difficulty = 1; difficulty <= 3; ++difficulty) {
        for (int board = 1; board <= 3; ++board)
            EXPECT_EQ(GameData::modeColumn(difficulty, board), expected++);
    }
}

// The tables the game ships, read with the development settings, hold the rows and columns
// their readers use.
TEST_F(GameDataTest, PackagedTablesHoldTheColumnsTheGameReads) {
    // The macro is joined straight to the folder name, so its value has to end in a path
    // separator.
    const std::string packaged = std::string(PAWPAIRS_SOURCE_DIR) + "Resources/";
    if (!std::filesystem::exists(packaged + "docs/kqsets.enc"))
        GTEST_SKIP() << "Resources/ is not built";
    BuildSettings dev;
    std::string error;
    ASSERT_TRUE(readBuildSettingsFile(PAWPAIRS_SOURCE_DIR "config/dev.json", dev, error));
    // The keys have to be in place before loadTables, since the packaged files are decrypted with
    // the development settings and not with those of the test fixture.
    ZunConfig::getInstance()->setKeys(dev);
    engine::FileUtils::getInstance()->setResourceRoot(packaged);
    GameData::loadTables();

    ASSERT_FALSE(GameData::kqSets.empty());
    for (const auto& row : GameData::kqSets) {
        // An ASSERT, because the next lines index the row and must not run on an empty one.
        ASSERT_GE(row.size(), 6u);
        EXPECT_GE(row[0].asInt(), 0);
        EXPECT_LE(row[0].asInt(), 31);
    }
    ASSERT_FALSE(GameData::achiSets.empty());
    for (const auto& row : GameData::achiSets)
        EXPECT_GE(row.size(), 15u);
    // Rows are found by id and not by position, so their order in the file is free. Ten cells are
    // the id and the nine mode columns.
    for (int id = 1; id <= 13; ++id) {
        bool found = false;
        for (const auto& row : GameData::kqWinScore) {
            if (!row.empty() && row[0].asInt() == id) {
                EXPECT_GE(row.size(), 10u) << id;
                found = true;
                break;
            }
        }
        EXPECT_TRUE(found) << "kqWinScore row " << id;
    }
    ASSERT_FALSE(GameData::kqStars.empty());
    for (const auto& row : GameData::kqStars)
        EXPECT_GE(row.size(), 11u);
    EXPECT_FALSE(GameData::kqWinText.empty());
    // A row counts when it has the id and at least one value after it. The flag stays set once a
    // match is found.
    for (int id : {2, 3, 4}) {
        bool found = false;
        for (const auto& row : GameData::kqSettings)
            found = found || (!row.empty() && row[0].asInt() == id && row.size() >= 2);
        EXPECT_TRUE(found) << "kqSettings row " << id;
    }
    // ZunConfig is shared by the whole process, and tests that write their own encrypted tables
    // need the test keys again.
    ZunConfig::getInstance()->setKeys(testsettings::makeSettings());
}

}  // namespace

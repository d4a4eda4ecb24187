// The CSV reader family: splitting, masks, blank cells, the first-line flag and damaged input.

#include <gtest/gtest.h>

#include <random>

#include "content/CSVReader.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;
using Table = std::vector<engine::ValueVector>;

// Adds the row before its cells, so an empty row stays visible in comparisons instead of
// vanishing.
Rows texts(const Table& table) {
    Rows rows;
    for (const auto& row : table) {
        rows.emplace_back();
        for (const auto& cell : row) {
            EXPECT_EQ(cell.getType(), engine::Value::Type::STRING);
            rows.back().push_back(cell.asString());
        }
    }
    return rows;
}

// Uses a new reader and table each time, so no flag or row carries over between cases.
Rows readTable(const char* text, bool skipFirstLine, int32_t mask) {
    CSVReader<Table> reader;
    Table table;
    reader.ReadFile(text, table, skipFirstLine, mask);
    return texts(table);
}

TEST(CSVReaderTest, TableCellsFollowTheSplittingRules) {
    struct Case {
        const char* what;
        const char* text;
        bool skip;
        // Bit n drops file column n: 6 is binary 110, so "1;x;y;10;20" loses x and y and keeps 1,
        // 10 and 20.
        int32_t mask;
        Rows expected;
    };
    // Empty text has no lines and gives no rows, while a line without usable cells still gives an
    // empty row; a mask of -1 has all 32 bits set and leaves just that. Quotes are ordinary
    // characters, so a separator between them still splits.
    const Case cases[] = {
        {"blank middle cell takes no column", "a; ;b", false, 0, {{"a", "b"}}},
        {"empty middle cell", "a;;b", false, 0, {{"a", "b"}}},
        {"one line with the first-line flag", "id;name", true, 0, {}},
        {"mask 6 drops file columns 1 and 2", "1;x;y;10;20", false, 6, {{"1", "10", "20"}}},
        {"mask 2", "2;label;300;0;20", false, 2, {{"2", "300", "0", "20"}}},
        {"a line of only CR", "\r", false, 0, {{}}},
        {"inner blanks stay", " a b ", false, 0, {{"a b"}}},
        {"all trimmed blanks", "\ta\f;\vb\r;\n", false, 0, {{"a", "b"}}},
        {"final newline adds no line", "a;b\n", false, 0, {{"a", "b"}}},
        {"empty line gives an empty row", "a\n\nb", false, 0, {{"a"}, {}, {"b"}}},
        {"CRLF reads like LF", "h;h\r\n1;2\r\n3;4\r\n", true, 0, {{"1", "2"}, {"3", "4"}}},
        {"empty text", "", false, 0, {}},
        {"empty text with the flag", "", true, 0, {}},
        {"only a newline", "\n", false, 0, {{}}},
        {"only separators", ";;;", false, 0, {{}}},
        {"no quoting", "\"a;b\";c", false, 0, {{"\"a", "b\"", "c"}}},
        {"full mask", "a;b;c", false, -1, {{}}},
        {"flag drops only the first line", "h\nh\n", true, 0, {{"h"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readTable(c.text, c.skip, c.mask), c.expected) << c.what;
}

TEST(CSVReaderTest, ColumnsFrom32OnAreAlwaysDropped) {
    std::string line;
    for (int i = 0; i < 40; ++i)
        line += std::to_string(i) + ";";
    // Of the columns 0 to 39, the mask can describe only the first 32, so "31" is the last one
    // kept even with mask 0.
    Rows rows = readTable(line.c_str(), false, 0);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].size(), 32u);
    EXPECT_EQ(rows[0].back(), "31");
    // Bit 31 of the mask drops column 31.
    rows = readTable(line.c_str(), false, static_cast<int32_t>(0x80000000u));
    // Columns 0 to 30 remain; those from 32 on stay out although the mask has no bits for them.
    ASSERT_EQ(rows[0].size(), 31u);
    EXPECT_EQ(rows[0].back(), "30");
}

TEST(CSVReaderTest, ReadAppendsAndStoresItsArguments) {
    CSVReader<Table> reader;
    EXPECT_EQ(reader._skipColumns, -1);
    EXPECT_FALSE(reader._skipFirstLine);
    Table table;
    // Only "a" is added, since the flag drops "h". The flag is used up by that, while the mask
    // stays stored.
    reader.ReadFile("h\na", table, true, 6);
    EXPECT_EQ(reader._skipColumns, 6);
    EXPECT_FALSE(reader._skipFirstLine);  // cleared once the first line is dropped
    reader.ReadFile("b", table, false, 0);
    // Null text is accepted and adds nothing; the rows read earlier stay.
    reader.ReadFile(nullptr, table, false, 0);
    EXPECT_EQ(texts(table), (Rows{{"a"}, {"b"}}));
}

TEST(CSVReaderTest, TextLinesAreTrimmedAndAllKept) {
    CSVReader<std::vector<std::string>> reader;
    std::vector<std::string> lines;
    // Lines aren't split at ';'. The blank second line is trimmed to an empty text but keeps its
    // place, so line positions still match the file.
    reader.ReadFile("Loading\r\n  \r\n OK ;x\n\nlast", lines, false, 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"Loading", "", "OK ;x", "", "last"}));
    lines.clear();
    reader.ReadFile("first\nsecond\n", lines, true, 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"second"}));
}

TEST(CSVReaderTest, IntegerRowsHonourFlagAndMask) {
    CSVReader<std::vector<std::vector<int>>> reader;
    std::vector<std::vector<int>> rows;
    // Text without a leading number reads as 0 and "7abc" as 7, while the empty cell before "+4"
    // adds no value. 99999999999 is clamped to 2147483647.
    reader.ReadFile("id;a;b\n1; 2 ;x;-3;7abc;;+4\n\n5;99999999999", rows, true, 0);
    EXPECT_EQ(rows, (std::vector<std::vector<int>>{{1, 2, 0, -3, 7, 4}, {}, {5, 2147483647}}));
    rows.clear();
    reader.ReadFile("1;x;y;10;20\n", rows, false, 6);
    EXPECT_EQ(rows, (std::vector<std::vector<int>>{{1, 10, 20}}));
}

TEST(CSVReaderTest, MapRowsByTheirFirstColumn) {
    using Map = std::map<std::string, std::vector<int>>;
    CSVReader<Map> reader;
    Map map;
    // The first k1 row wins over the later one, and a line with an empty key is left out. Keys
    // keep their blanks, as " k2 " shows, and a key without values gets an empty list.
    reader.ReadFile("key;v\nk1;1;2\nk1;9\n;5\n k2 ;3; ;4\nk3\n", map, true, 0);
    EXPECT_EQ(map, (Map{{"k1", {1, 2}}, {" k2 ", {3, 4}}, {"k3", {}}}));
    // The first line is a row when the flag is off; a masked column 0 gives no key.
    map.clear();
    // Mask 4 has only bit 2 set, so z loses its 2 and keeps 1 and 3.
    reader.ReadFile("key;7\nz;1;2;3", map, false, 4);
    EXPECT_EQ(map, (Map{{"key", {7}}, {"z", {1, 3}}}));
    map.clear();
    reader.ReadFile("a;1\nb;2", map, false, 1);
    EXPECT_TRUE(map.empty());
}

// Random and truncated texts through every member: no crash, and the table rules hold.
TEST(CSVReaderTest, FuzzedTextsKeepTheRules) {
    // The fixed seed repeats the same texts on each run, so a failure can be reproduced.
    std::mt19937 rng(77);
    // The separator is listed twice to make it more frequent; '\xc3' brings in a byte outside
    // ASCII.
    const char pieces[] = {'a', '1', '-', ';', ';', '\n', '\r', ' ', '\t', '\f', '\v', 'x', '\xc3'};
    const std::string sample = "id;title;price\n0;Puppy Park;0;1\r\n1; ;250;;1\n";
    for (int i = 0; i < 4000; ++i) {
        std::string text;
        if (i % 2 == 0) {
            text.resize(rng() % 60);
            for (auto& c : text)
                c = pieces[rng() % sizeof(pieces)];
        } else {
            // Cuts the sample at a random length and then alters one byte. The new byte is 1 to
            // 255, never zero, which would end the C string early.
            text = sample.substr(0, rng() % (sample.size() + 1));
            if (!text.empty())
                text[rng() % text.size()] = static_cast<char>(rng() % 255 + 1);
        }
        bool skip = rng() % 2 == 0;
        int32_t mask = static_cast<int32_t>(rng());

        CSVReader<Table> tableReader;
        Table table;
        // Masks divisible by 3 become 0, so unmasked reading is covered as well.
        tableReader.ReadFile(text.c_str(), table, skip, mask % 3 == 0 ? 0 : mask);
        for (const auto& row : table) {
            for (const auto& cell : row) {
                std::string s = cell.asString();
                ASSERT_FALSE(s.empty());
                ASSERT_EQ(s.find(';'), std::string::npos);
                ASSERT_EQ(s.find('\n'), std::string::npos);
                ASSERT_FALSE(csvdetail::isBlank(s.front()) || csvdetail::isBlank(s.back()));
            }
        }
        CSVReader<std::vector<std::string>> lineReader;
        std::vector<std::string> lines;
        lineReader.ReadFile(text.c_str(), lines, skip, 0);
        // Each line gives one entry in each of these readers, whatever the mask removes from it.
        ASSERT_EQ(lines.size(), table.size());
        CSVReader<std::vector<std::vector<int>>> intReader;
        std::vector<std::vector<int>> ints;
        intReader.ReadFile(text.c_str(), ints, skip, mask);
        ASSERT_EQ(ints.size(), table.size());
        CSVReader<std::map<std::string, std::vector<int>>> mapReader;
        std::map<std::string, std::vector<int>> map;
        mapReader.ReadFile(text.c_str(), map, skip, mask);
        // Only an upper bound holds for the map, because repeated keys and lines without a key add
        // no entry.
        ASSERT_LE(map.size(), table.size());
    }
}

}  // namespace

// Checks the packaged content: the balance tables hold every column their readers use, the
// encrypted files decrypt to their plain sources with the configuration's local key, every
// translation has one line per text id with the English placeholders, and the theme and
// product documents hold what the game reads. Runs after scripts/assets has filled Resources/.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/ZunCipher.h"

namespace {

namespace fs = std::filesystem;

using Row = std::vector<std::string>;
using Table = std::vector<Row>;

// The macro is joined straight to relative paths such as "Resources/", so it must end with a
// slash. Every path in these tests starts from it, which makes them independent of the working
// directory.
const std::string kRoot = PAWPAIRS_SOURCE_DIR;
// Built from kRoot, so it must stay below it: constants in one source file are initialised in the
// order they are written.
const std::string kResources = kRoot + "Resources/";

// Each code names a file of screen texts, "<code>.dsv", and each code except "en" also one of
// table texts, "<code>_tables.dsv". A language added here needs both, or the translation checks
// fail.
const std::vector<std::string> kLanguages = {"en", "cs", "bg", "hr", "hu", "ro", "sk", "sl",
                                             "sr", "es", "it", "de", "fr", "nl", "zh", "ko"};

// Text ids some screen shows; the others stay empty lines.
const std::set<int> kUsedTextIds = {0, 2, 8, 12, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 26, 29, 32,
                                    34, 35, 38, 40, 41, 42, 43, 46, 47, 48, 49, 50, 51, 52, 53, 55,
                                    56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71,
                                    72, 73, 74, 75, 76, 77, 78, 79, 80, 82, 83, 84,
                                    // the daily challenge
                                    100, 101, 102, 103, 104, 105, 106, 107, 108,
                                    // accessibility, the quit question, the relaxed result
                                    109, 110, 111, 112, 113, 114, 115, 116, 117,
                                    // the captions of the board's counters
                                    118, 119,
                                    // a daily result the backend refused
                                    120,
                                    // the coins a set's purchase leaves, why the stars are
                                    // what they are
                                    121, 122, 123, 124, 125, 126, 127,
                                    // what the picture-only buttons do
                                    128, 129, 130, 131, 132, 133, 134, 135, 136,
                                    // the account is in use on another device; a daily
                                    // result after the day's ranked one
                                    137, 138,
                                    // turns on one device and the computer opponent
                                    140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151,
                                    152, 153, 154, 155, 156, 157,
                                    // the result's memory page
                                    170, 171, 172, 173, 174, 175,
                                    // the profile's Progress page, the daily result's memory
                                    176, 177, 178, 179, 180, 181, 182, 183, 184, 185,
                                    // the how-to-play page
                                    190, 191, 192, 193, 194, 195, 196, 197, 198, 199,
                                    // the player's own photo set: refusals, the alert's title,
                                    // the settings' privacy line, boards still short of photos,
                                    // how to add photos
                                    200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211,
                                    212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222,
                                    223, 224, 225, 226,
                                    // friend challenges
                                    230, 231, 232, 233, 234, 235, 236, 237, 238, 239, 240, 241,
                                    242, 243, 244, 245, 246};
// Ids start at 0 and a text's id is its line index, so this is the highest used id plus one: 246 +
// 1 = 247. A text added at the end has to change this number, the set above and every language
// file together.
constexpr int kTextCount = 247;

// The counters the game keeps for achievements, by their base progress index.
const std::set<int> kAchievementBases = {35, 38, 41, 44, 47, 50, 53, 56, 59, 62, 65, 68};

// A file that cannot be opened gives an empty string, not an error, so callers have to notice
// emptiness themselves. Binary mode keeps "\r" and zero bytes as stored, which the translation and
// decryption checks depend on.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The blanks include "\r", so a line from a file with Windows line ends trims to the same text as
// one without.
std::string trim(const std::string& s) {
    const char* blanks = " \t\n\r\f\v";
    size_t b = s.find_first_not_of(blanks);
    // Text made only of blanks has no first character to keep; without this return, b would be
    // npos and substr would throw.
    if (b == std::string::npos)
        return "";
    size_t e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

// Lines split at "\n"; a final "\n" makes no extra line.
std::vector<std::string> splitLines(const std::string& text) {
    // Blank lines in the middle are kept, since callers use the index as a text id or row number:
    // "a\n\nb\n" gives "a", "" and "b". Empty text gives no lines at all.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack its "\n". It then runs to the end of the text, and start moves
        // one past the size, which ends the loop.
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The game's table reading: first line skipped, cells split at ";", masked columns dropped,
// cells trimmed, empty cells dropped.
Table parseTable(const std::string& text, uint32_t mask) {
    Table table;
    std::vector<std::string> lines = splitLines(text);
    // Starting at 1 skips the heading line. Text with a heading alone, or no text, therefore gives
    // an empty table.
    for (size_t i = 1; i < lines.size(); ++i) {
        Row row;
        size_t start = 0;
        // column counts the pieces in the file, not the cells kept. Once pieces are dropped the
        // two differ: with mask 6, the line "1;x;y;10" becomes {"1", "10"}, so file column 3 is
        // read as row[1].
        for (int column = 0;; ++column) {
            size_t end = lines[i].find(';', start);
            std::string piece =
                lines[i].substr(start, end == std::string::npos ? end : end - start);
            // Bit n of the mask drops file column n, so 6 (binary 110) drops columns 1 and 2. The
            // test for 32 must come first, because shifting a 32-bit value by 32 or more is
            // undefined.
            bool masked = column >= 32 || (mask >> column) & 1u;
            if (!masked && !trim(piece).empty())
                row.push_back(trim(piece));
            // The check comes after the piece is stored, so the text behind the last ";" is kept
            // as a cell too.
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        // A blank line still adds a row, an empty one. Readers must check a row's size before they
        // index it.
        table.push_back(row);
    }
    return table;
}

// Reads the plain source table, not the packaged one. The ContentEncrypted tests show that the
// packaged file decrypts to the same bytes, so what the table checks find holds for both.
Table loadTable(const std::string& name, uint32_t mask) {
    return parseTable(readFile(kRoot + "assets/tables/" + name + ".csv"), mask);
}

// Needs at least one digit after an optional sign, so "", "-" and "1.5" all fail. The range is not
// looked at.
bool isInteger(const std::string& s) {
    size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
    return i < s.size() &&
           std::all_of(s.begin() + i, s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// strtod leaves end at the first character it could not use, so "2.5" passes and "2.5%" fails.
// Empty text needs its own test, because there end equals the start and would look fully read.
bool isNumber(const std::string& s) {
    char* end = nullptr;
    std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size();
}

// std::stoi throws on text that does not begin with a number and reads "12x" as 12. isInteger is
// the stricter test, used ahead of it where a cell's form is still in question.
int toInt(const std::string& s) {
    return std::stoi(s);
}

// First row whose column 0 equals id, or an empty row.
Row rowById(const Table& table, int id) {
    // The isInteger test keeps a stray text cell from throwing, so other rows can still be
    // searched. Ids are compared as numbers, and the first match wins if an id appears twice.
    for (const Row& row : table) {
        if (!row.empty() && isInteger(row[0]) && toInt(row[0]) == id)
            return row;
    }
    // With no match the caller gets a row of size 0, which the size assertions in the tests turn
    // into a failure before any cell is read.
    return {};
}

// The printf conversions of a text, in order ("%d", "%%", "%s", ...).
std::vector<std::string> conversions(const std::string& text) {
    std::vector<std::string> found;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        // Skips flags, width, precision and length up to the conversion letter, so "%5.2f" is
        // found whole. "%" is not among the skipped characters, so "%%" ends at its second sign
        // and counts as one conversion.
        size_t j = i + 1;
        while (j < text.size() &&
               std::string("-+ #0123456789.lhz").find(text[j]) != std::string::npos)
            ++j;
        // A "%" at the very end leaves j at the text's size; substr then cuts the length and
        // stores "%" alone. A stray sign therefore shows up in comparisons instead of vanishing.
        found.push_back(text.substr(i, j - i + 1));
        // Continues behind the conversion. Without this, the second sign of "%%" would be taken
        // for the start of another one.
        i = j;
    }
    return found;
}

bool isValidUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        // The high bits of the first byte tell how many bytes follow: 0xC3 matches the 0xC0
        // pattern, so one more is expected. A continuation byte in first place, such as 0xA9,
        // matches no pattern and gives -1.
        int extra = c < 0x80             ? 0
                    : (c & 0xE0) == 0xC0 ? 1
                    : (c & 0xF0) == 0xE0 ? 2
                    : (c & 0xF8) == 0xF0 ? 3
                                         : -1;
        // The negative case must be tested first, as extra is then added to an unsigned index. The
        // second half rejects a character cut off by the end of the text.
        if (extra < 0 || i + extra >= s.size())
            return false;
        for (int k = 1; k <= extra; ++k) {
            // Each following byte must have the form 10xxxxxx. This also catches a new character
            // that starts before the previous one is complete.
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += extra + 1;
    }
    return true;
}

// A parse error is not reported here: the returned document is then null, and the callers'
// IsObject checks fail on it.
rapidjson::Document parseJson(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    return doc;
}

// Resolution folders that hold art ("images/loading.png" marks a usable one).
std::vector<std::string> resolutionDirs() {
    // Folders without the marker picture are left out, so the list can be empty. A loop over an
    // empty list checks nothing, which is why the sheet tests first assert that it holds
    // something.
    std::vector<std::string> dirs;
    for (int i = 1; i <= 5; ++i) {
        std::string dir = kResources + "d" + std::to_string(i) + "/";
        if (fs::exists(dir + "images/loading.png"))
            dirs.push_back(dir);
    }
    return dirs;
}

// ---------------------------------------------------------------------------------------------
// Reader rules, so that the checks below read the tables as the game does.

TEST(ContentTableReading, FollowsTheGameRules) {
    Table t = parseTable("header\n1; x ;y;10;\t20\r\n\r\n3;;b\n", 6);
    // Three rows from five lines' worth of breaks: the heading is skipped, the line holding only
    // "\r" counts as an empty row, and the final "\n" adds none.
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0], (Row{"1", "10", "20"}));
    EXPECT_TRUE(t[1].empty());
    EXPECT_EQ(t[2], (Row{"3"}));  // column 2 ("b") is masked, the blank column 1 dropped
    EXPECT_TRUE(parseTable("only a header\n", 0).empty());
    EXPECT_EQ(conversions("Loading %d%% of %s"), (std::vector<std::string>{"%d", "%%", "%s"}));
}

// ---------------------------------------------------------------------------------------------
// Tables

TEST(ContentTables, SetsHaveEveryColumnAndAValidId) {
    // Mask 0 keeps every column, so cell indexes match file columns as long as no cell is blank. A
    // blank cell is dropped and moves the later ones left, which the size check below reports as a
    // short row.
    Table sets = loadTable("kqsets", 0);
    ASSERT_FALSE(sets.empty());
    std::set<int> ids;
    for (const Row& row : sets) {
        ASSERT_GE(row.size(), 6u) << "set row " << (row.empty() ? "?" : row[0]);
        ASSERT_TRUE(isInteger(row[0])) << row[0];
        int id = toInt(row[0]);
        // Owned sets are marked by one bit each, and 32 bits give room for ids 0 to 31.
        EXPECT_TRUE(id >= 0 && id <= 31) << "set id " << id << " has no owned bit";
        // insert reports false in second when the id is already there, so one pass finds
        // duplicates.
        EXPECT_TRUE(ids.insert(id).second) << "set id " << id << " twice";
        EXPECT_TRUE(isInteger(row[2]) && toInt(row[2]) >= 0) << "price of set " << id;
        for (int c : {3, 4, 5}) {
            EXPECT_TRUE(row[c] == "0" || row[c] == "1") << "set " << id << " column " << c;
        }
        // The price rule is one-way: a set that must be bought needs a price above 0, while a set
        // that need not be bought may still carry one.
        if (row[5] == "1") {
            EXPECT_GT(toInt(row[2]), 0) << "set " << id << " must be bought for 0";
        }
    }
}

TEST(ContentTables, SetsOfferFreePaidNewAndServerOnlySets) {
    Table sets = loadTable("kqsets", 0);
    int freeOffered = 0, paidOffered = 0, newPaid = 0, serverOnly = 0, newSetTaskIds = 0;
    for (const Row& row : sets) {
        ASSERT_GE(row.size(), 6u);
        bool offered = row[3] == "1", mustBuy = row[5] == "1";
        // Each condition adds 0 or 1, and a set can count more than once: one that is offered,
        // must be bought and is new raises both paidOffered and newPaid.
        freeOffered += offered && !mustBuy;
        paidOffered += offered && mustBuy;
        newPaid += offered && mustBuy && row[4] == "1";
        serverOnly += !offered;
        newSetTaskIds += toInt(row[0]) >= 24;
    }
    EXPECT_GE(freeOffered, 1);
    EXPECT_GE(paidOffered, 1);
    EXPECT_GE(newPaid, 1);
    EXPECT_GE(serverOnly, 1);
    EXPECT_GE(newSetTaskIds, 3) << "the newest-sets achievement needs three ids from 24";
    EXPECT_GE(sets.size(), 12u);
}

TEST(ContentTables, SetsMatchTheDrawnSets) {
    rapidjson::Document art = parseJson(readFile(kRoot + "assets/art/sets.json"));
    ASSERT_TRUE(art.IsObject() && art.HasMember("sets") && art["sets"].IsArray());
    // Keyed by id, so the order of the drawn sets does not matter. The comparison runs from the
    // table to the drawings only; a drawn set without a table row is accepted.
    std::map<int, std::string> drawn;
    for (const auto& s : art["sets"].GetArray())
        drawn[s["id"].GetInt()] = s["name"].GetString();
    for (const Row& row : loadTable("kqsets", 0)) {
        ASSERT_GE(row.size(), 2u);
        int id = toInt(row[0]);
        // count has to come before drawn[id], since operator[] on a map would quietly add an empty
        // title for an unknown id.
        ASSERT_TRUE(drawn.count(id)) << "set " << id << " is not drawn";
        EXPECT_EQ(row[1], drawn[id]) << "title of set " << id;
    }
}

TEST(ContentTables, EverySetHasItsSheetInEveryResolution) {
    std::vector<std::string> dirs = resolutionDirs();
    ASSERT_FALSE(dirs.empty()) << "no resolution folder under Resources/";
    for (const std::string& dir : dirs) {
        for (const Row& row : loadTable("kqsets", 0)) {
            ASSERT_FALSE(row.empty());
            // The file name uses the id cell as written, so an id typed as "07" would look for
            // "set07.plist" even though it equals 7 elsewhere.
            EXPECT_TRUE(fs::exists(dir + "sheets/set" + row[0] + ".plist"))
                << dir << " lacks the sheet of set " << row[0];
        }
    }
}

TEST(ContentTables, AchievementsCoverEveryCounterWithGrowingLevels) {
    Table achievements = loadTable("kqachievements", 0);
    std::set<int> bases;
    for (const Row& row : achievements) {
        // Column 2 is the description, 3 to 5 are the targets, 9 to 11 the coin rewards and 12 to
        // 14 the energy rewards, one per level. Columns 6 to 8 only have to be integers here.
        ASSERT_GE(row.size(), 15u) << "achievement " << (row.empty() ? "?" : row[0]);
        ASSERT_TRUE(isInteger(row[0]));
        int base = toInt(row[0]);
        EXPECT_TRUE(bases.insert(base).second) << "base " << base << " twice";
        // "%%" counts as a conversion too, so a description with a percent sign beside its number
        // fails as well.
        EXPECT_EQ(conversions(row[2]), std::vector<std::string>{"%d"})
            << "description of " << base << " must take exactly one integer";
        for (int c = 3; c <= 14; ++c)
            ASSERT_TRUE(isInteger(row[c])) << base << " column " << c;
        int t1 = toInt(row[3]), t2 = toInt(row[4]), t3 = toInt(row[5]);
        // Targets must grow strictly, or two levels would be reached at once. Rewards may stay
        // equal from one level to the next, and energy rewards may be 0, but each level pays some
        // coins.
        EXPECT_TRUE(0 < t1 && t1 < t2 && t2 < t3) << "targets of " << base;
        EXPECT_TRUE(0 < toInt(row[9]) && toInt(row[9]) <= toInt(row[10]) &&
                    toInt(row[10]) <= toInt(row[11]))
            << "coin rewards of " << base;
        EXPECT_TRUE(0 <= toInt(row[12]) && toInt(row[12]) <= toInt(row[13]) &&
                    toInt(row[13]) <= toInt(row[14]))
            << "energy rewards of " << base;
        // These counters never pass 3: screens visited, gift days in a row, newest sets played.
        if (base == 35 || base == 38 || base == 62) {
            // Together with the strict growth from above 0, a limit of 3 leaves only the targets
            // 1, 2 and 3.
            EXPECT_LE(t3, 3) << base;
        }
    }
    // Comparing whole sets catches both a counter without a row and a row for a counter that is
    // not in the list.
    EXPECT_EQ(bases, kAchievementBases);
}

TEST(ContentTables, CollectorTargetCanBeReached) {
    int buyable = 0;
    for (const Row& row : loadTable("kqsets", 0))
        buyable += row[3] == "1" && row[5] == "1";
    Row collector = rowById(loadTable("kqachievements", 0), 53);
    ASSERT_GE(collector.size(), 6u);
    // Cell 5 is the third and highest target. With 8 sets that are offered and must be bought, a
    // target of 8 passes and 9 could never be reached.
    EXPECT_LE(toInt(collector[5]), buyable);
}

TEST(ContentTables, WinScoreHasEveryRowForEveryMode) {
    // Mask 6 drops file columns 1 and 2, so the id stays in cell 0 and the value of mode m is in
    // cell m.
    Table score = loadTable("kqwinscore", 6);
    for (int id = 1; id <= 13; ++id) {
        Row row = rowById(score, id);
        // The size must be exact: one id plus nine modes. A blank cell would be dropped and give
        // each later mode its neighbour's value.
        ASSERT_EQ(row.size(), 10u) << "score row " << id;
        for (int mode = 1; mode <= 9; ++mode) {
            ASSERT_TRUE(isInteger(row[mode])) << "row " << id << " mode " << mode;
            EXPECT_GE(toInt(row[mode]), 0) << "row " << id << " mode " << mode;
        }
    }
    Row limit = rowById(score, 1), payback = rowById(score, 12), cost = rowById(score, 13);
    for (int mode = 1; mode <= 9; ++mode) {
        EXPECT_GT(toInt(limit[mode]), 0);
        // The menu shows the cost as the picture "bolt" + cost.
        EXPECT_TRUE(toInt(cost[mode]) >= 1 && toInt(cost[mode]) <= 5) << "cost of mode " << mode;
        EXPECT_GE(toInt(payback[mode]), toInt(cost[mode])) << "a good game pays back its energy";
    }
}

TEST(ContentTables, BoltPicturesExistForEveryCost) {
    Row cost = rowById(loadTable("kqwinscore", 6), 13);
    ASSERT_EQ(cost.size(), 10u);
    std::vector<std::string> dirs = resolutionDirs();
    ASSERT_FALSE(dirs.empty());
    for (const std::string& dir : dirs) {
        // The three sheets are joined because a picture may sit in any of them. A sheet that is
        // absent reads as empty text and adds no names.
        std::string gui = readFile(dir + "sheets/gui_sheet.plist") +
                          readFile(dir + "sheets/set_sheet.plist") +
                          readFile(dir + "sheets/gift_profile_sheet.plist");
        for (int mode = 2; mode <= 9; ++mode) {
            // The tags around the name make the match exact; a bare search for "bolt1" would also
            // accept "bolt10".
            std::string key = "<key>bolt" + cost[mode] + "</key>";
            EXPECT_NE(gui.find(key), std::string::npos) << dir << " lacks bolt" << cost[mode];
        }
    }
}

TEST(ContentTables, StarsGiveAtMostTwoAndAscend) {
    Table stars = loadTable("kqstars", 0);
    ASSERT_FALSE(stars.empty());
    // Pairs on the board by board size 1 to 3. Index 0 is a filler that the formula below never
    // reaches.
    const int pairs[4] = {0, 6, 10, 15};
    for (size_t r = 0; r < stars.size(); ++r) {
        ASSERT_EQ(stars[r].size(), 11u) << "stars row " << r;
        for (int mode = 1; mode <= 9; ++mode)
            ASSERT_TRUE(isNumber(stars[r][mode]));
        // Cell 10 holds the stars a row grants; cells 1 to 9 hold the percentage of misses allowed
        // in each mode.
        ASSERT_TRUE(isInteger(stars[r][10]));
        // The time bonus adds one star; results beyond three have no message and no trophies.
        EXPECT_TRUE(toInt(stars[r][10]) >= 1 && toInt(stars[r][10]) <= 2);
        if (r == 0)
            continue;
        // Rows are scanned from the top: a row below must accept more misses for fewer stars.
        EXPECT_LT(toInt(stars[r][10]), toInt(stars[r - 1][10]));
        for (int mode = 1; mode <= 9; ++mode) {
            EXPECT_GT(std::stod(stars[r][mode]), std::stod(stars[r - 1][mode])) << "mode " << mode;
        }
    }
    for (int mode = 1; mode <= 9; ++mode) {
        double highest = 0;
        for (const Row& row : stars)
            highest = std::max(highest, std::stod(row[mode]));
        // Modes run through the three sizes in turn: mode 1 gives 1, mode 3 gives 3, mode 4 gives
        // (4 - 1) % 3 + 1 = 1 again, and mode 9 gives 3.
        int boardSize = (mode - 1) % 3 + 1;
        // The allowance is a share of the pairs, rounded. On 6 pairs, 10 percent gives 0.6 and
        // rounds to 1, while 8 percent gives 0.48 and rounds to 0, so that no miss at all would
        // earn a star.
        EXPECT_GE(std::round(highest / 100 * pairs[boardSize]), 1) << "allowance of mode " << mode;
    }
}

TEST(ContentTables, WinTextHasAMessageForEveryStarCount) {
    // The columns are the messages for zero to three stars. A blank message is dropped in reading,
    // so it shows as a row shorter than four.
    Table texts = loadTable("kqwintext", 0);
    ASSERT_FALSE(texts.empty());
    for (const Row& row : texts)
        EXPECT_GE(row.size(), 4u);
}

// The result's heading is a word of praise in the player's language, never an ASCII face such as
// ":D" or "\\o/" (a face needs no translation, so it never got one).
TEST(ContentTables, WinTextMessagesAreWords) {
    // Looks for two letters in a row: ":D" has a run of one and fails. Bytes from 0x80 belong to
    // characters beyond ASCII and count as letters, so a single Chinese or accented character
    // already passes.
    auto isWord = [](const std::string& text) {
        int run = 0;
        for (unsigned char c : text) {
            run = (std::isalpha(c) || c >= 0x80) ? run + 1 : 0;
            if (run >= 2)
                return true;
        }
        return false;
    };
    for (const Row& row : loadTable("kqwintext", 0)) {
        for (const std::string& message : row)
            EXPECT_TRUE(isWord(message)) << message;
    }
}

TEST(ContentTables, SettingsHoldStartValuesAndEnergyPrices) {
    // Mask 2 drops file column 1, so each row's first value is in cell 1, right behind the id.
    Table settings = loadTable("kqsettings", 2);
    Row start = rowById(settings, 2), one = rowById(settings, 3), ten = rowById(settings, 4);
    ASSERT_GE(start.size(), 4u);
    ASSERT_GE(one.size(), 2u);
    ASSERT_GE(ten.size(), 2u);
    for (const std::string& cell : {start[1], start[2], start[3], one[1], ten[1]}) {
        ASSERT_TRUE(isInteger(cell)) << cell;
    }
    EXPECT_GT(toInt(one[1]), 0);
    EXPECT_LE(toInt(ten[1]), 10 * toInt(one[1]))
        << "ten energy must not cost more than ten times one";

    // A new player can start several games of the cheapest mode.
    Table score = loadTable("kqwinscore", 6);
    Row cost = rowById(score, 13), perMatch = rowById(score, 2), lostBonus = rowById(score, 10);
    ASSERT_EQ(cost.size(), 10u);
    // Mode 1 stands for the cheapest mode: if it costs 1 energy, a new player must start with at
    // least 3.
    EXPECT_GE(toInt(start[3]), 3 * toInt(cost[1]));
    // Even a lost game of the smallest board pays for the energy of the next one.
    EXPECT_GE(6 * toInt(perMatch[1]) + toInt(lostBonus[1]), toInt(one[1]) * toInt(cost[1]));
}

// ---------------------------------------------------------------------------------------------
// Encrypted files

struct EncryptedFile {
    std::string source;    // under the repository root
    std::string packaged;  // under Resources/
};

// Both tests below walk this list, so a newly encrypted file is checked only once it has an entry
// here.
const std::vector<EncryptedFile> kEncrypted = {
    {"assets/tables/kqsets.csv", "docs/kqsets.enc"},
    {"assets/tables/kqachievements.csv", "docs/kqachievements.enc"},
    {"assets/tables/kqwinscore.csv", "docs/kqwinscore.enc"},
    {"assets/tables/kqwintext.csv", "docs/kqwintext.enc"},
    {"assets/tables/kqstars.csv", "docs/kqstars.enc"},
    {"assets/tables/kqsettings.csv", "docs/kqsettings.enc"},
    {"assets/docs/iap.json", "docs/iap.enc"},
};

// The working local key: the configuration's hex key, unscrambled with its XOR key.
std::string localKey() {
    // An unreadable configuration, or one without either key, gives an empty key. The caller's
    // size check then fails with a clear message before anything is decrypted.
    rapidjson::Document config = parseJson(readFile(kRoot + "config/dev.json"));
    if (!config.IsObject() || !config.HasMember("localKey") || !config.HasMember("xorKey"))
        return "";
    return xorString(hexToString(config["localKey"].GetString()),
                     hexToString(config["xorKey"].GetString()));
}

TEST(ContentEncrypted, DecryptsToThePlainSource) {
    std::string key = localKey();
    // DES takes a key of exactly 8 bytes.
    ASSERT_EQ(key.size(), 8u) << "no local key in config/dev.json";
    for (const EncryptedFile& f : kEncrypted) {
        SCOPED_TRACE(f.packaged);
        std::string plain = readFile(kRoot + f.source);
        std::string stored = readFile(kResources + f.packaged);
        ASSERT_FALSE(stored.empty()) << "missing: run scripts/assets";
        ASSERT_EQ(stored.size() % 8, 0u);
        // The size is rounded up to whole 8-byte blocks: 17 bytes become (17 + 7) / 8 * 8 = 24,
        // and 16 stay 16, since zero padding adds no block to a full one.
        EXPECT_EQ(stored.size(), (plain.size() + 7) / 8 * 8);
        EXPECT_EQ(stored.find(plain.substr(0, 16)), std::string::npos) << "stored in the clear";
        std::string decrypted = des(key, stored, 0, DesModeEcb, "", DesPadZero);
        // Cuts the padding off at the first zero byte. This works because the sources are text
        // without zero bytes; when the size was already a multiple of 8, find gives npos and the
        // whole text stays.
        decrypted = decrypted.substr(0, decrypted.find('\0'));
        EXPECT_EQ(decrypted, plain);
    }
}

TEST(ContentEncrypted, NoPlainTableShips) {
    for (const EncryptedFile& f : kEncrypted) {
        // Joins the packaged path without ".enc" to the source's extension: "docs/kqsets.enc" and
        // ".csv" give "docs/kqsets.csv", the name a plain copy would have.
        std::string plainName =
            f.packaged.substr(0, f.packaged.rfind('.')) + f.source.substr(f.source.rfind('.'));
        EXPECT_FALSE(fs::exists(kResources + plainName)) << plainName;
    }
}

// ---------------------------------------------------------------------------------------------
// Translations

std::vector<std::string> translationLines(const std::string& code) {
    // Blank lines stay in the list, because a line's index is its text id; dropping one would
    // shift every text behind it.
    std::vector<std::string> lines;
    for (const std::string& line :
         splitLines(readFile(kResources + "translation/" + code + ".dsv")))
        lines.push_back(trim(line));
    return lines;
}

TEST(ContentTranslations, EveryLanguageHasEveryTextWithTheEnglishPlaceholders) {
    std::vector<std::string> english = translationLines("en");
    // Must be an ASSERT: the loop below reads english by id up to kTextCount, and a shorter file
    // would be read past its end.
    ASSERT_EQ(english.size(), static_cast<size_t>(kTextCount));
    for (const std::string& code : kLanguages) {
        SCOPED_TRACE(code);
        std::string raw = readFile(kResources + "translation/" + code + ".dsv");
        ASSERT_EQ(raw, readFile(kRoot + "assets/translation/" + code + ".dsv")) << "stale copy";
        EXPECT_TRUE(isValidUtf8(raw));
        // Searched in the raw text, since the lines are trimmed and would no longer show a "\r".
        EXPECT_EQ(raw.find('\r'), std::string::npos);
        std::vector<std::string> lines = translationLines(code);
        ASSERT_EQ(lines.size(), static_cast<size_t>(kTextCount));
        int sameAsEnglish = 0;
        for (int id = 0; id < kTextCount; ++id) {
            if (kUsedTextIds.count(id)) {
                EXPECT_FALSE(lines[id].empty()) << "text " << id;
                // The order counts as well as the kinds: printf arguments are taken in sequence,
                // so a "%s" and a "%d" that changed places would each receive the other's value.
                EXPECT_EQ(conversions(lines[id]), conversions(english[id])) << "text " << id;
                sameAsEnglish += code != "en" && lines[id] == english[id];
            } else {
                // An id in use but not listed in kUsedTextIds fails here, so the set cannot fall
                // behind the language files.
                EXPECT_TRUE(lines[id].empty()) << "unused text " << id;
            }
        }
        // Short words such as "OK" or "Menu" may be shared; whole screens of English may not.
        EXPECT_LE(sameAsEnglish, static_cast<int>(kUsedTextIds.size()) / 5);
    }
    EXPECT_EQ(conversions(english[12]), std::vector<std::string>({"%d", "%%"}));
}

// Every text a table shows to players has a line in each language's table texts, with the
// English cell's placeholders; every line names a row and column that exist.
TEST(ContentTranslations, EveryTableTextIsTranslatedInEveryLanguage) {
    // idInFirstColumn chooses how a row is named in a key: by its id cell, or, for a table without
    // ids, by its line number counted from 1 below the heading.
    struct Shown {
        std::string table;
        std::vector<std::string> columns;  // headings of the player-facing columns
        bool idInFirstColumn;
    };
    const Shown shown[] = {
        {"kqachievements", {"title", "description"}, true},
        {"kqsets", {"title"}, true},
        {"kqwintext", {"zero stars", "one star", "two stars", "three stars"}, false}};
    // "table;row;column" -> the English cell.
    std::map<std::string, std::string> english;
    for (const Shown& s : shown) {
        std::vector<std::string> lines =
            splitLines(readFile(kRoot + "assets/tables/" + s.table + ".csv"));
        ASSERT_GT(lines.size(), 1u) << s.table;
        // Unlike parseTable, this keeps blank cells and masks nothing, so a cell's index still
        // matches its heading's.
        auto cells = [](const std::string& line) {
            std::vector<std::string> out;
            size_t start = 0;
            for (;;) {
                size_t end = line.find(';', start);
                out.push_back(
                    trim(line.substr(start, end == std::string::npos ? end : end - start)));
                if (end == std::string::npos)
                    return out;
                start = end + 1;
            }
        };
        const std::vector<std::string> headings = cells(lines[0]);
        for (size_t r = 1; r < lines.size(); ++r) {
            const std::vector<std::string> row = cells(lines[r]);
            if (row.empty() || row[0].empty())
                continue;
            // Gives keys such as "kqsets;3;title" for a table with ids and "kqwintext;1;one star"
            // for the first row below that table's heading.
            const std::string key = s.idInFirstColumn ? row[0] : std::to_string(r);
            for (const std::string& column : s.columns) {
                auto at = std::find(headings.begin(), headings.end(), column);
                ASSERT_NE(at, headings.end()) << s.table << " has no column " << column;
                const size_t c = static_cast<size_t>(at - headings.begin());
                // Emoticons such as ":)" or ":D" (fewer than two letters) read the same everywhere.
                const std::string text = c < row.size() ? row[c] : "";
                // Texts below two letters get no entry, so a language file must not list them
                // either: its line would fail as an unknown table text.
                if (std::count_if(text.begin(), text.end(),
                                  [](unsigned char ch) { return std::isalpha(ch); }) >= 2)
                    english[s.table + ";" + key + ";" + column] = text;
            }
        }
    }
    // Guards against a pass on next to nothing, should the tables be short or the letter rule
    // leave out too much.
    ASSERT_GT(english.size(), 40u);
    for (const std::string& code : kLanguages) {
        if (code == "en")
            continue;
        SCOPED_TRACE(code);
        const std::string raw = readFile(kResources + "translation/" + code + "_tables.dsv");
        ASSERT_EQ(raw, readFile(kRoot + "assets/translation/" + code + "_tables.dsv"))
            << "stale copy";
        EXPECT_TRUE(isValidUtf8(raw));
        std::map<std::string, std::string> texts;
        for (const std::string& line : splitLines(raw)) {
            if (trim(line).empty())
                continue;
            // Finds the third ";", as the key itself holds two: "kqsets;3;title;Cats" splits into
            // "kqsets;3;title" and "Cats". Any later ";" belongs to the text.
            size_t cut = line.find(';');
            // npos is passed on unchanged, because npos + 1 wraps to 0 and the search would start
            // over at the beginning of the line.
            cut = cut == std::string::npos ? cut : line.find(';', cut + 1);
            cut = cut == std::string::npos ? cut : line.find(';', cut + 1);
            ASSERT_NE(cut, std::string::npos) << line;
            const std::string key = line.substr(0, cut);
            EXPECT_TRUE(english.count(key)) << "no such table text: " << key;
            EXPECT_FALSE(texts.count(key)) << "twice: " << key;
            texts[key] = trim(line.substr(cut + 1));
        }
        int sameAsEnglish = 0;
        // The loop above rejects lines that match no English cell; this one finds English cells
        // without a line. Both are needed for the two lists to agree.
        for (const auto& [key, text] : english) {
            auto it = texts.find(key);
            ASSERT_NE(it, texts.end()) << "missing " << key;
            EXPECT_FALSE(it->second.empty()) << key;
            EXPECT_EQ(conversions(it->second), conversions(text)) << key;
            sameAsEnglish += it->second == text;
        }
        // Names such as "Safari", loanwords and cheers such as "Super!" may be shared; whole
        // lists of English may not.
        EXPECT_LE(sameAsEnglish, static_cast<int>(english.size()) / 3);
    }
}

// ---------------------------------------------------------------------------------------------
// Theme and product documents

bool isColour(const rapidjson::Value& v, rapidjson::SizeType n) {
    // n is the number of channels, 3 or 4, and must match exactly.
    if (!v.IsArray() || v.Size() != n)
        return false;
    for (const auto& c : v.GetArray()) {
        // Channels must be written as whole numbers: IsInt is false for 255.0 as well as for text.
        if (!c.IsInt() || c.GetInt() < 0 || c.GetInt() > 255)
            return false;
    }
    return true;
}

TEST(ContentDocuments, ThemesHoldEveryMember) {
    std::string text = readFile(kResources + "docs/theme.json");
    ASSERT_EQ(text, readFile(kRoot + "assets/docs/theme.json")) << "stale copy";
    rapidjson::Document doc = parseJson(text);
    ASSERT_TRUE(doc.IsObject());
    ASSERT_TRUE(doc.HasMember("1")) << "theme 1 is every missing theme's fallback";
    EXPECT_GE(doc.MemberCount(), 4u);
    for (const auto& m : doc.GetObject()) {
        std::string number = m.name.GetString();
        SCOPED_TRACE("theme " + number);
        // Member names are compared as text, so "01" would be a different theme from "1"; a
        // leading zero is refused for that reason.
        EXPECT_TRUE(isInteger(number) && number[0] != '0' && number[0] != '-');
        const rapidjson::Value& theme = m.value;
        ASSERT_TRUE(theme.IsObject());
        for (const char* name : {"logo1", "bg1", "bg2"}) {
            // HasMember comes first because RapidJSON's operator[] expects the member to exist.
            // The same order is kept in the other checks here.
            ASSERT_TRUE(theme.HasMember(name) && theme[name].IsString()) << name;
            EXPECT_GT(theme[name].GetStringLength(), 0u) << name;
        }
        EXPECT_TRUE(theme.HasMember("startColor") && isColour(theme["startColor"], 3));
        EXPECT_TRUE(theme.HasMember("endColor") && isColour(theme["endColor"], 3));
        EXPECT_TRUE(theme.HasMember("color1") && isColour(theme["color1"], 4));
        // Only the logo is looked up as a file, in each resolution folder; the two backgrounds
        // just have to be names that are not empty.
        for (const std::string& dir : resolutionDirs()) {
            EXPECT_TRUE(fs::exists(dir + "images/" + theme["logo1"].GetString()))
                << dir << " lacks " << theme["logo1"].GetString();
        }
    }
}

TEST(ContentDocuments, ProductsHoldEveryMember) {
    // Reads the plain source; DecryptsToThePlainSource ties it to the packaged "docs/iap.enc".
    rapidjson::Document doc = parseJson(readFile(kRoot + "assets/docs/iap.json"));
    ASSERT_TRUE(doc.IsObject());
    ASSERT_TRUE(doc.HasMember("1") && doc["1"].IsArray()) << "no products for store type 1";
    ASSERT_GT(doc["1"].Size(), 0u);
    std::set<std::string> ids;
    for (const auto& p : doc["1"].GetArray()) {
        ASSERT_TRUE(p.IsObject());
        ASSERT_TRUE(p.HasMember("id") && p["id"].IsString());
        std::string id = p["id"].GetString();
        SCOPED_TRACE(id);
        EXPECT_TRUE(ids.insert(id).second) << "identifier twice";
        // rfind with start position 0 can only match at the very beginning, so this is a test for
        // the prefix.
        EXPECT_EQ(id.rfind("com.pawpairs.", 0), 0u);
        ASSERT_TRUE(p.HasMember("coins") && p["coins"].IsInt());
        ASSERT_TRUE(p.HasMember("energy") && p["energy"].IsInt());
        EXPECT_GE(p["coins"].GetInt(), 0);
        EXPECT_GE(p["energy"].GetInt(), 0);
        // Both amounts are at least 0 and either may be 0, as for a product of coins alone; the
        // sum shows that at least one is not.
        EXPECT_GT(p["coins"].GetInt() + p["energy"].GetInt(), 0) << "a product that gives nothing";
        for (const char* name : {"image", "imageEnergy"}) {
            ASSERT_TRUE(p.HasMember(name) && p[name].IsString()) << name;
            EXPECT_GT(p[name].GetStringLength(), 0u) << name;
        }
    }
}

// The credits scroll by themselves: a heading (a line in capitals) has its first line of text
// right under it, so the list never stops or passes on a heading with nothing below it.
TEST(ContentDocuments, EveryCreditsHeadingHasItsTextRightUnderIt) {
    std::istringstream credits(readFile(kRoot + "assets/docs/credits.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(credits, line);)
        lines.push_back(line);
    int headings = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // A line counts as a heading when it has no lower-case letter, so a line of digits or
        // dashes counts too and needs text right under it.
        const bool capitals =
            !line.empty() &&
            std::none_of(line.begin(), line.end(), [](unsigned char c) { return std::islower(c); });
        if (!capitals)
            continue;
        ++headings;
        // The bound is tested first, so a heading on the last line fails without reading beyond
        // the list.
        EXPECT_TRUE(i + 1 < lines.size() && !lines[i + 1].empty())
            << "\"" << line << "\" has nothing right under it";
    }
    // Without a minimum, an empty or missing file would pass, since the loop would find no heading
    // to check.
    EXPECT_GE(headings, 3);
}

TEST(ContentDocuments, CreditsShipWithTheLicences) {
    std::string credits = readFile(kResources + "docs/credits.txt");
    ASSERT_EQ(credits, readFile(kRoot + "assets/docs/credits.txt")) << "stale copy";
    std::string licences = readFile(kResources + "docs/licenses.txt");
    ASSERT_EQ(licences, readFile(kRoot + "assets/docs/licenses.txt")) << "stale copy";
    // The credits have to name each bundled font and licence, while the licence file has to hold
    // wording from the licences themselves. Both searches are exact, so a phrase broken over two
    // lines or in other capitals is not found.
    for (const char* notice : {"DejaVu", "Bitstream Vera", "Noto Sans CJK", "Noto Color Emoji",
                               "SIL Open Font License", "Apache License"}) {
        EXPECT_NE(credits.find(notice), std::string::npos) << notice;
    }
    for (const char* text : {"SIL OPEN FONT LICENSE Version 1.1", "TERMS AND CONDITIONS FOR USE",
                             "Permission is hereby granted, free of charge"}) {
        EXPECT_NE(licences.find(text), std::string::npos) << text;
    }
}

}  // namespace

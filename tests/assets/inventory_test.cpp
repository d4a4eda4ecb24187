// Checks that every file and sprite frame of assets/inventory exists in Resources/ in every
// resolution it belongs to, and that the names the content files choose (theme logos and panels,
// product pictures, card sets, energy costs) have their pictures too.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Returned as a path, so the parts added with the slash operator get their separator whether or
// not the macro ends with one.
fs::path sourceDir() {
    return fs::path(PAWPAIRS_SOURCE_DIR);
}
fs::path resourceRoot() {
    return sourceDir() / "Resources";
}

const std::vector<std::string> kAllResolutions = {"d1", "d2", "d3", "d4", "d5"};

// One parsed line of assets/inventory. A line such as "frame d1,d4 gui_sheet bolt5" gives where =
// d1 and d4, path = gui_sheet and frame = bolt5.
struct Entry {
    int line = 0;
    std::string kind;                // "file" or "frame"
    std::vector<std::string> where;  // "root" or resolution folders
    std::string path;                // file path, or the sheet of a frame
    std::string frame;               // frame name (frames only)
};

// "root", "d1-d5" or "d1,d3"; empty on a malformed field.
std::vector<std::string> parseWhere(const std::string& field) {
    if (field == "root")
        return {"root"};
    std::smatch m;
    // The match covers the whole field, so d0-d5 isn't taken as a range; it falls through to the
    // comma split and is rejected there. A reversed range such as d3-d1 runs no loop step and
    // comes out empty, which also means malformed.
    if (std::regex_match(field, m, std::regex("d([1-5])-d([1-5])"))) {
        std::vector<std::string> out;
        for (int i = std::stoi(m[1]); i <= std::stoi(m[2]); ++i)
            out.push_back("d" + std::to_string(i));
        return out;
    }
    std::vector<std::string> out;
    std::stringstream ss(field);
    std::string part;
    while (std::getline(ss, part, ',')) {
        // One bad part discards the whole list, so a typo can't quietly shrink the set of
        // resolutions that get checked.
        if (!std::regex_match(part, std::regex("d[1-5]")))
            return {};
        out.push_back(part);
    }
    return out;
}

// Bad lines are collected beside the good ones, so one run reports them all.
struct Inventory {
    std::vector<Entry> entries;
    std::vector<std::string> errors;
};

Inventory readInventory(const fs::path& path) {
    Inventory inv;
    std::ifstream in(path);
    if (!in) {
        // An unreadable file leaves entries empty, and the tests that loop over them would find
        // nothing missing; EveryLineIsWellFormed reports this error.
        inv.errors.push_back("cannot read " + path.string());
        return inv;
    }
    std::string text;
    // n also counts blank and comment lines, so the number in an error message is the one an
    // editor shows.
    for (int n = 1; std::getline(in, text); ++n) {
        if (text.empty() || text[0] == '#')
            continue;
        std::stringstream ss(text);
        Entry e;
        e.line = n;
        std::string where, extra;
        // Words that aren't there leave their strings empty, and the checks below depend on that.
        // Since blanks separate the words, a frame name with a space spills into extra and makes
        // the line malformed.
        ss >> e.kind >> where >> e.path >> e.frame >> extra;
        e.where = parseWhere(where);
        const bool fileOk = e.kind == "file" && !e.path.empty() && e.frame.empty();
        // A frame needs a resolution because its sheet is looked up in the folder of one; root has
        // no sheets to search.
        const bool frameOk = e.kind == "frame" && !e.frame.empty() && where != "root";
        if ((!fileOk && !frameOk) || e.where.empty() || !extra.empty()) {
            inv.errors.push_back("line " + std::to_string(n) + ": " + text);
            continue;
        }
        inv.entries.push_back(e);
    }
    return inv;
}

// A plist dict stores each key element followed by its value as the next sibling. A missing name
// gives an empty node, on which further pugixml lookups yield nothing, so calls can be chained
// without checks.
pugi::xml_node dictValue(pugi::xml_node dict, const char* name) {
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
        if (std::string(k.text().get()) == name)
            return k.next_sibling();
    }
    return {};
}

// Frame names of one sheet; cached because many entries ask the same sheet.
const std::set<std::string>& framesOf(const std::string& res, const std::string& sheet) {
    // The function returns references into this map. They stay valid as more sheets are added,
    // because std::map doesn't move its elements.
    static std::map<std::string, std::set<std::string>> cache;
    const std::string key = res + "/" + sheet;
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    std::set<std::string> names;
    pugi::xml_document doc;
    // A sheet that can't be loaded is cached as an empty set, so each frame asked of it is
    // reported missing.
    if (doc.load_file((resourceRoot() / res / "sheets" / (sheet + ".plist")).c_str())) {
        pugi::xml_node frames = dictValue(doc.child("plist").child("dict"), "frames");
        // Only direct keys of the frames dict are frame names; the keys inside each frame's own
        // dict aren't visited.
        for (pugi::xml_node k = frames.child("key"); k; k = k.next_sibling("key"))
            names.insert(k.text().get());
    }
    return cache.emplace(key, std::move(names)).first->second;
}

// Whether a frame is in any sheet the game loads at start (they share one frame cache).
bool inStartupSheets(const std::string& res, const std::string& frame) {
    // One hit is enough, so a picture may move between these sheets without breaking the tests
    // that call this.
    for (const char* sheet : {"gui_sheet", "set_sheet", "gift_profile_sheet"}) {
        if (framesOf(res, sheet).count(frame))
            return true;
    }
    return false;
}

// Gives an empty string for a file that can't be opened, and the tests use that to tell that a
// file isn't there.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Rows of a ';' separated table, header and comment lines skipped.
std::vector<std::vector<std::string>> readTable(const fs::path& path) {
    std::vector<std::vector<std::string>> rows;
    std::stringstream in(readText(path));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A data row starts with a digit, which is how the header is recognised. It also means
        // each returned row has a first cell, so callers may read row[0] without a check.
        if (line.empty() || line[0] == '#' || !std::isdigit(static_cast<unsigned char>(line[0])))
            continue;
        std::vector<std::string> cells;
        std::stringstream ls(line);
        std::string cell;
        // Empty cells in the middle are kept, but one after a final separator isn't: "1;;2;" gives
        // three cells. This matters to code that counts cells from the end.
        while (std::getline(ls, cell, ';'))
            cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

// Searches the raw text with a pattern instead of parsing JSON, so it finds the member at any
// depth, in file order. The closing quote in the pattern keeps image from matching imageEnergy.
// Escapes in values aren't decoded, and member must hold no regex special characters.
std::vector<std::string> stringMembers(const std::string& json, const std::string& member) {
    std::vector<std::string> out;
    const std::regex re("\"" + member + "\"\\s*:\\s*\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), re); it != std::sregex_iterator();
         ++it) {
        out.push_back((*it)[1]);
    }
    return out;
}

std::string joined(const std::vector<std::string>& items) {
    std::string s;
    for (const auto& i : items)
        s += "\n  " + i;
    return s;
}

class InventoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::is_directory(resourceRoot())) {
            // A skip in SetUp also skips the test body, so a checkout without built resources
            // doesn't report failures.
            GTEST_SKIP() << "Resources/ does not exist: run scripts/assets first";
        }
        inventory_ = readInventory(sourceDir() / "assets" / "inventory");
    }
    Inventory inventory_;
};

// A plain test without the fixture, so it runs even when Resources/ doesn't exist.
TEST(InventoryFormat, WhereFieldForms) {
    EXPECT_EQ(parseWhere("root"), std::vector<std::string>{"root"});
    EXPECT_EQ(parseWhere("d1-d5"), kAllResolutions);
    EXPECT_EQ(parseWhere("d2-d3"), (std::vector<std::string>{"d2", "d3"}));
    EXPECT_EQ(parseWhere("d1,d4"), (std::vector<std::string>{"d1", "d4"}));
    EXPECT_TRUE(parseWhere("d0-d5").empty());
    EXPECT_TRUE(parseWhere("d6").empty());
    EXPECT_TRUE(parseWhere("images").empty());
}

TEST_F(InventoryTest, EveryLineIsWellFormed) {
    EXPECT_TRUE(inventory_.errors.empty())
        << "malformed inventory lines:" << joined(inventory_.errors);
    // Catches an inventory that was emptied or cut short, with which the loops of the other tests
    // would pass having checked little.
    EXPECT_GT(inventory_.entries.size(), 200u);
}

TEST_F(InventoryTest, EveryFileExistsInEachOfItsResolutions) {
    std::vector<std::string> missing;
    for (const Entry& e : inventory_.entries) {
        if (e.kind != "file")
            continue;
        for (const auto& where : e.where) {
            const fs::path p =
                where == "root" ? resourceRoot() / e.path : resourceRoot() / where / e.path;
            // An empty file counts as missing. The type check comes first because file_size throws
            // for a path that doesn't exist.
            if (!fs::is_regular_file(p) || fs::file_size(p) == 0) {
                missing.push_back((where == "root" ? "" : where + "/") + e.path);
            }
        }
    }
    EXPECT_TRUE(missing.empty()) << missing.size() << " files missing:" << joined(missing);
}

TEST_F(InventoryTest, EveryFrameExistsInItsSheetInEachOfItsResolutions) {
    std::vector<std::string> missing;
    for (const Entry& e : inventory_.entries) {
        if (e.kind != "frame")
            continue;
        for (const auto& res : e.where) {
            if (!framesOf(res, e.path).count(e.frame))
                missing.push_back(res + "/" + e.path + ": " + e.frame);
        }
    }
    EXPECT_TRUE(missing.empty()) << missing.size() << " frames missing:" << joined(missing);
}

TEST_F(InventoryTest, ThemeLogosAndBackgroundsExist) {
    const std::string theme = readText(resourceRoot() / "docs" / "theme.json");
    ASSERT_FALSE(theme.empty()) << "docs/theme.json missing";
    const auto logos = stringMembers(theme, "logo1");
    auto panels = stringMembers(theme, "bg1");
    const auto bg2 = stringMembers(theme, "bg2");
    // Both kinds of background are looked up as frames in the startup sheets, while logos are
    // separate image files, so the two lists are checked in different ways below.
    panels.insert(panels.end(), bg2.begin(), bg2.end());
    EXPECT_FALSE(logos.empty());
    std::vector<std::string> missing;
    for (const auto& res : kAllResolutions) {
        for (const auto& logo : logos) {
            if (!fs::is_regular_file(resourceRoot() / res / "images" / logo))
                missing.push_back(res + "/images/" + logo);
        }
        for (const auto& p : panels) {
            if (!inStartupSheets(res, p))
                missing.push_back(res + " frame " + p);
        }
    }
    EXPECT_TRUE(missing.empty()) << joined(missing);
}

TEST_F(InventoryTest, ProductPicturesExist) {
    const std::string iap = readText(sourceDir() / "assets" / "docs" / "iap.json");
    if (iap.empty())
        GTEST_SKIP() << "assets/docs/iap.json not written yet";
    auto names = stringMembers(iap, "image");
    const auto energy = stringMembers(iap, "imageEnergy");
    names.insert(names.end(), energy.begin(), energy.end());
    std::vector<std::string> missing;
    for (const auto& res : kAllResolutions) {
        for (const auto& n : names) {
            // An empty name means there is no picture to look for, so it is passed over.
            if (!n.empty() && !inStartupSheets(res, n))
                missing.push_back(res + " frame " + n);
        }
    }
    EXPECT_TRUE(missing.empty()) << joined(missing);
}

TEST_F(InventoryTest, EverySetOfTheSetTableHasItsIconAndSheet) {
    const auto rows = readTable(sourceDir() / "assets" / "tables" / "kqsets.csv");
    if (rows.empty())
        GTEST_SKIP() << "assets/tables/kqsets.csv not written yet";
    std::vector<std::string> missing;
    for (const auto& res : kAllResolutions) {
        for (const auto& row : rows) {
            const std::string id = row[0];
            // The id is used as the text in the table. For id 7, set7 must be in a startup sheet
            // and top7 in the sheet called set7.
            if (!inStartupSheets(res, "set" + id))
                missing.push_back(res + " frame set" + id);
            if (!framesOf(res, "set" + id).count("top" + id))
                missing.push_back(res + "/sheets/set" + id + ".plist top" + id);
        }
    }
    EXPECT_TRUE(missing.empty()) << joined(missing);
}

TEST_F(InventoryTest, EveryEnergyCostOfTheScoreTableHasItsBoltBadge) {
    const auto rows = readTable(sourceDir() / "assets" / "tables" / "kqwinscore.csv");
    // The first cell is compared as text, and reading it is valid because readTable returns no row
    // without one.
    auto row = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r[0] == "13"; });
    if (row == rows.end())
        GTEST_SKIP() << "assets/tables/kqwinscore.csv has no cost row yet";
    // Guards the subtraction below, which would wrap around for a row shorter than nine cells, and
    // leaves at least the id cell in front of the costs.
    ASSERT_GE(row->size(), 10u);
    std::vector<std::string> missing;
    for (const auto& res : kAllResolutions) {
        // The costs are the last nine cells: a row of 12 cells is read from index 3 to 11.
        for (size_t i = row->size() - 9; i < row->size(); ++i) {
            // Going through a number drops leading zeros, so a cell 05 asks for bolt5. A cell that
            // isn't numeric throws, which GoogleTest reports as a failure of this test.
            const std::string frame = "bolt" + std::to_string(std::stoi((*row)[i]));
            if (!inStartupSheets(res, frame))
                missing.push_back(res + " frame " + frame);
        }
    }
    EXPECT_TRUE(missing.empty()) << joined(missing);
}

}  // namespace

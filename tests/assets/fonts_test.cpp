// Checks the packaged bitmap fonts of every resolution: each .fnt file parses, its pages exist
// within the size it declares, every glyph rectangle lies on its page and holds ink, a language
// needs only the shared pages and those of its own script, the baked style is
// there (outlined white captions, dark body text), sizes grow with the resolution, and every
// character of the translations, the tables and the credits has a glyph.
// The packaged outline fonts (system-font labels) cover the same texts with their fallback chain.
// Runs after scripts/assets has filled Resources/.

#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include "content/Translation.h"
#include "dialogs/SettingsDialog.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The macro must end in a slash, because "Resources/" and "assets/tables" are joined to it
// directly. The constants below are built from top to bottom, so kRoot has to stay above
// kResources.
const std::string kRoot = PAWPAIRS_SOURCE_DIR;
const std::string kResources = kRoot + "Resources/";
// Ordered from the smallest design size to the largest: SizesGrowWithTheResolution compares
// neighbours and divides the last by the first.
const std::vector<std::string> kResolutions = {"d1", "d2", "d3", "d4", "d5"};
const std::vector<std::string> kFonts = {"store", "button", "credits"};

// x, y, width and height are the rectangle on the page image, in pixels. The tests read yoffset as
// the distance from the top of the line down to the top of the glyph, in the same direction as
// base.
struct Glyph {
    int x = 0, y = 0, width = 0, height = 0;
    int xoffset = 0, yoffset = 0, xadvance = 0, page = 0;
};

// One parsed .fnt file. The declared counts come from the header lines and start at -1, so a file
// without a "chars" or "kernings" line can't match the number of entries found, even when that is
// 0.
struct FontFile {
    int size = 0;
    int lineHeight = 0;
    int base = 0;
    int scaleW = 0;
    int scaleH = 0;
    int pages = 0;
    std::map<int, std::string> pageFiles;
    int declaredChars = -1;
    std::map<uint32_t, Glyph> chars;
    int declaredKernings = -1;
    int kernings = 0;
};

// A file that can't be opened gives an empty string. parseFont accepts empty text as a font
// without entries, so SetUp checks that the file exists before it reads it. Binary mode keeps
// carriage returns, which parseFont strips.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// key=value pairs of one line after its first word; quoted values lose their quotes.
std::map<std::string, std::string> fields(const std::string& line) {
    std::map<std::string, std::string> out;
    // A line with a single word has no space, so i is npos, the loop is skipped and the map stays
    // empty.
    size_t i = line.find(' ');
    while (i != std::string::npos && i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        size_t eq = line.find('=', i);
        if (eq == std::string::npos)
            break;
        std::string key = line.substr(i, eq - i);
        size_t end;
        std::string value;
        // A quoted value may hold spaces. In `info face="A B" size=20` the '=' is at 9 and the
        // closing quote at 14, so the value is the 14 - 9 - 2 = 3 characters from 11 on, "A B",
        // and the scan goes on at 15. Without a closing quote the value runs to the end of the
        // line and the loop ends.
        if (eq + 1 < line.size() && line[eq + 1] == '"') {
            end = line.find('"', eq + 2);
            value = line.substr(eq + 2, end - eq - 2);
            end = end == std::string::npos ? end : end + 1;
        } else {
            end = line.find(' ', eq + 1);
            value = line.substr(eq + 1, end == std::string::npos ? end : end - eq - 1);
        }
        // A repeated key keeps its last value.
        out[key] = value;
        i = end;
    }
    return out;
}

// Clears ok on failure but never sets it back to true, so a caller can read many fields with one
// flag and test it once at the end. A missing, empty, malformed or out-of-range value returns 0.
int number(const std::map<std::string, std::string>& f, const std::string& key, bool& ok) {
    auto it = f.find(key);
    if (it == f.end() || it->second.empty()) {
        ok = false;
        return 0;
    }
    try {
        size_t used = 0;
        int v = std::stoi(it->second, &used);
        // stoi stops at the first character that isn't a digit, so "12px" would pass as 12.
        // Comparing the characters used (2) with the length (4) rejects it.
        ok = ok && used == it->second.size();
        return v;
    } catch (...) {
        ok = false;
        return 0;
    }
}

// Parses the text .fnt format; an error text names the first bad line.
bool parseFont(const std::string& text, FontFile& font, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // With Windows line ends the '\r' would stick to the last value of the line and make
        // number() reject it.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string kind = line.substr(0, line.find(' '));
        auto f = fields(line);
        bool ok = true;
        if (kind == "info") {
            font.size = number(f, "size", ok);
        } else if (kind == "common") {
            font.lineHeight = number(f, "lineHeight", ok);
            font.base = number(f, "base", ok);
            font.scaleW = number(f, "scaleW", ok);
            font.scaleH = number(f, "scaleH", ok);
            font.pages = number(f, "pages", ok);
        } else if (kind == "page") {
            int id = number(f, "id", ok);
            // A second page with the same id is an error, so the size of pageFiles equals the
            // number of page lines and can be compared with the header.
            ok = ok && f.count("file") && !f["file"].empty() && !font.pageFiles.count(id);
            font.pageFiles[id] = f["file"];
        } else if (kind == "chars") {
            font.declaredChars = number(f, "count", ok);
        } else if (kind == "char") {
            Glyph g;
            int id = number(f, "id", ok);
            g.x = number(f, "x", ok);
            g.y = number(f, "y", ok);
            g.width = number(f, "width", ok);
            g.height = number(f, "height", ok);
            g.xoffset = number(f, "xoffset", ok);
            g.yoffset = number(f, "yoffset", ok);
            g.xadvance = number(f, "xadvance", ok);
            g.page = number(f, "page", ok);
            // The range check comes before the cast, as a negative id would turn into a huge code
            // point. Refusing duplicates keeps chars.size() equal to the number of char lines,
            // which HeaderCountsAndPagesAgree compares with the declared count.
            ok = ok && id >= 0 && !font.chars.count(static_cast<uint32_t>(id));
            font.chars[static_cast<uint32_t>(id)] = g;
        } else if (kind == "kernings") {
            font.declaredKernings = number(f, "count", ok);
        } else if (kind == "kerning") {
            // The pair's values are checked for being numbers but not kept; the tests need just
            // the number of pairs.
            number(f, "first", ok);
            number(f, "second", ok);
            number(f, "amount", ok);
            ++font.kernings;
        } else if (!line.empty()) {
            // An unknown first word fails the parse, and so does a line that starts with a space,
            // since its first word is empty. Blank lines are allowed.
            ok = false;
        }
        // The entry of a bad line may already be stored by now, so font must not be used after a
        // false return.
        if (!ok) {
            error = "line " + std::to_string(lineNo) + ": " + line;
            return false;
        }
    }
    return true;
}

// Code points of UTF-8 text; a malformed sequence gives 0xFFFD so that it fails coverage.
std::vector<uint32_t> decodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The top bits of the lead byte give the number of bytes that follow: 0xC3 >> 5 is 6, so
        // one; 0xED >> 4 is 14, so two; 0xF0 >> 3 is 30, so three. A stray continuation byte such
        // as 0x95 matches none and gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // Keeps the loop below from reading past the end: the last byte of the sequence, at i +
        // extra, must lie inside the string.
        bool truncated = extra > 0 && i + static_cast<size_t>(extra) >= s.size();
        if (extra < 0 || truncated) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
        // three following bytes. For "한" (ED 95 9C) cp starts as 0x0D, becomes 0x355 and then
        // 0xD55C.
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool bad = false;
        for (int k = 1; k <= extra; ++k) {
            unsigned char n = static_cast<unsigned char>(s[i + k]);
            bad = bad || (n >> 6) != 2;
            cp = (cp << 6) | (n & 0x3F);
        }
        out.push_back(bad ? 0xFFFD : cp);
        // After a bad sequence just one byte is skipped, so a valid character that starts right
        // after the broken lead byte is still decoded.
        i += bad ? 1 : extra + 1;
    }
    return out;
}

// Characters a label may have to draw: everything but control characters and the byte order mark.
bool drawable(uint32_t cp) {
    return cp >= 0x20 && cp != 0x7F && cp != 0xFEFF;
}

// Lists the files whose characters the fonts must cover. A missing directory or credits file is
// left out without an error, so the result can be empty; callers have to check that they got
// enough text, or their coverage loops would pass with nothing to test.
std::vector<std::string> textFiles() {
    std::vector<std::string> files;
    auto addDir = [&](const std::string& dir, const std::string& ext) {
        if (!fs::is_directory(dir))
            return;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().extension() == ext)
                files.push_back(entry.path().string());
    };
    addDir(kResources + "translation", ".dsv");
    addDir(kRoot + "assets/tables", ".csv");
    if (fs::exists(kResources + "docs/credits.txt"))
        files.push_back(kResources + "docs/credits.txt");
    // Directory order is unspecified. Sorting makes the file named for a missing character the
    // same on each run, because the coverage test keeps the first file it meets.
    std::sort(files.begin(), files.end());
    return files;
}

// Pads to four digits and lets longer values grow: 0x41 gives "U+0041", 0x1F600 gives "U+1F600".
// Eight digits are the longest case and take 11 bytes with the terminator.
std::string hex(uint32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", cp);
    return buf;
}

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// Converts whatever format the image has to RGBA32, whose bytes lie in the order r, g, b, a on any
// byte order; pixelAt relies on that. The result is null if loading or converting fails, and the
// raw surface is freed on return.
Surface loadRgba(const std::string& path) {
    Surface raw(IMG_Load(path.c_str()));
    if (!raw)
        return nullptr;
    return Surface(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

struct Pixel {
    uint8_t r, g, b, a;
};

// Needs a surface from loadRgba and a position inside it, as nothing is checked here. Rows are
// stepped by pitch because a row may be padded beyond width * 4 bytes.
Pixel pixelAt(SDL_Surface* s, int x, int y) {
    const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

struct Case {
    std::string resolution;
    std::string font;
};

// GoogleTest finds this by argument lookup and uses it to show the parameter in its messages,
// instead of a dump of bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.resolution << "/fonts/" << c.font << ".fnt";
}

// Pairs each resolution with each font: 5 * 3 = 15 cases, and every TEST_P below runs once for
// each.
std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (const auto& r : kResolutions)
        for (const auto& f : kFonts)
            cases.push_back({r, f});
    return cases;
}

// Parses the font of the current case anew for each test, so a test that adds map entries through
// operator[] can't affect another. A failed assertion in SetUp keeps the test body from running.
class PackagedFont : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        dir = kResources + GetParam().resolution + "/fonts/";
        path = dir + GetParam().font + ".fnt";
        ASSERT_TRUE(fs::exists(path)) << path << " is missing (run scripts/assets)";
        std::string error;
        ASSERT_TRUE(parseFont(readFile(path), font, error)) << path << ": " << error;
    }

    std::string dir;
    std::string path;
    FontFile font;
};

TEST_P(PackagedFont, HeaderCountsAndPagesAgree) {
    EXPECT_GT(font.size, 0);
    EXPECT_GT(font.lineHeight, 0);
    EXPECT_GT(font.base, 0);
    EXPECT_LE(font.base, font.lineHeight);
    EXPECT_EQ(font.declaredChars, static_cast<int>(font.chars.size()));
    EXPECT_EQ(font.declaredKernings, font.kernings);
    ASSERT_GE(font.pages, 1);
    // Together with the loop below this proves that the ids are exactly 0 to pages - 1. With three
    // pages numbered 0, 1 and 3 the count agrees, but id 2 is reported.
    ASSERT_EQ(static_cast<int>(font.pageFiles.size()), font.pages);
    for (int id = 0; id < font.pages; ++id) {
        ASSERT_TRUE(font.pageFiles.count(id)) << "page id " << id << " missing";
        std::string page = dir + font.pageFiles[id];
        Surface s(IMG_Load(page.c_str()));
        ASSERT_TRUE(s) << page << ": " << IMG_GetError();
        // Each page is as large as what it holds; the header gives the largest.
        EXPECT_LE(s->w, font.scaleW) << page;
        EXPECT_LE(s->h, font.scaleH) << page;
    }
}

TEST_P(PackagedFont, GlyphsLieOnTheirPagesAndHoldInk) {
    std::vector<Surface> pages;
    for (int id = 0; id < font.pages; ++id) {
        // Loaded in id order, so that g.page can be used as the index into this vector.
        pages.push_back(loadRgba(dir + font.pageFiles[id]));
        ASSERT_TRUE(pages.back()) << font.pageFiles[id];
    }
    int empty = 0;
    for (const auto& [cp, g] : font.chars) {
        // These checks are assertions, not expectations, because the code after them indexes pages
        // by g.page and reads pixels inside the rectangle. Going on with a bad value would read
        // out of bounds.
        ASSERT_TRUE(g.page >= 0 && g.page < font.pages) << hex(cp);
        ASSERT_TRUE(g.x >= 0 && g.y >= 0 && g.width >= 0 && g.height >= 0) << hex(cp);
        ASSERT_LE(g.x + g.width, pages[g.page]->w) << hex(cp);
        ASSERT_LE(g.y + g.height, pages[g.page]->h) << hex(cp);
        EXPECT_GE(g.xadvance, 0) << hex(cp);
        if (g.width == 0 || g.height == 0) {
            ++empty;
            continue;
        }
        SDL_Surface* s = pages[g.page].get();
        // One pixel that is more than half opaque is enough. A rectangle pointing at an empty area
        // of the page stays at or near 0 and fails.
        int maxAlpha = 0;
        for (int y = g.y; y < g.y + g.height; ++y)
            for (int x = g.x; x < g.x + g.width; ++x)
                maxAlpha = std::max<int>(maxAlpha, pixelAt(s, x, y).a);
        EXPECT_GT(maxAlpha, 128) << hex(cp) << " has no visible pixels in its rectangle";
    }
    // Only blanks are empty: far fewer than the drawn glyphs.
    EXPECT_LT(empty, 40);
}

TEST_P(PackagedFont, LatinLettersSitOnTheLine) {
    for (char c : std::string("AHMXgjpqy0189")) {
        // Checked before the lookup below, since operator[] would add an empty glyph for a missing
        // character.
        ASSERT_TRUE(font.chars.count(static_cast<uint32_t>(c))) << c;
        const Glyph& g = font.chars[static_cast<uint32_t>(c)];
        EXPECT_GT(g.width, 0) << c;
        EXPECT_GT(g.xadvance, 0) << c;
        EXPECT_GE(g.yoffset, 0) << c;
        EXPECT_LE(g.yoffset + g.height, font.lineHeight) << c;
    }
    // Capitals reach from well above the baseline down to it; descenders go below it.
    const Glyph& h = font.chars['H'];
    // The top of H must lie more than half its height above the baseline. With base 40 and a
    // height of 30 the limit is 40 - 15 = 25, so a yoffset of 10 passes.
    EXPECT_LT(h.yoffset, font.base - h.height / 2);
    EXPECT_GT(font.chars['g'].yoffset + font.chars['g'].height, font.base);
    EXPECT_EQ(font.chars[' '].width, 0);
    // Also catches a font without a space: operator[] would then add a glyph of zeros, which
    // passes the width check above but fails here.
    EXPECT_GT(font.chars[' '].xadvance, 0);
    // Latin pairs such as "To" and "AV" come closer.
    EXPECT_GT(font.kernings, 20);
}

TEST_P(PackagedFont, CoversEveryCharacterOfTheTexts) {
    std::vector<std::string> files = textFiles();
    ASSERT_FALSE(files.empty()) << "no translation files under " << kResources;
    // Keyed by code point, so a character used in many files is reported once, with the first file
    // that holds it.
    std::map<uint32_t, std::string> missing;
    for (const auto& file : files) {
        for (uint32_t cp : decodeUtf8(readFile(file)))
            if (drawable(cp) && !font.chars.count(cp))
                missing.emplace(cp, fs::path(file).filename().string());
    }
    std::string list;
    for (const auto& [cp, file] : missing)
        list += hex(cp) + " (" + file + ") ";
    EXPECT_TRUE(missing.empty()) << path << " lacks " << list;
}

TEST_P(PackagedFont, CoversTheLanguageNames) {
    // The language list shows each language by its own name, e.g. Korean as "한국어", whatever
    // the language shown: the names lie on the shared pages ("<font>_<n>.png"), which every
    // language has (the browser fetches a script's own pages only for its languages).
    const std::string shared = GetParam().font + "_";
    std::string list, tagged;
    for (int i = 0; i < Translation::kLanguageCount; ++i) {
        for (uint32_t cp : decodeUtf8(SettingsDialog::languageName(i))) {
            auto it = font.chars.find(cp);
            if (it == font.chars.end()) {
                list += hex(cp) + " (" + SettingsDialog::languageName(i) + ") ";
                continue;
            }
            const std::string file = font.pageFiles[it->second.page];
            // Looks at the character after the prefix: "store_0.png" has a digit there and is
            // shared, "store_ko_0.png" has a 'k' and is tagged. The length test comes first so
            // that the index stays inside the name.
            if (file.size() <= shared.size() ||
                !std::isdigit(static_cast<unsigned char>(file[shared.size()])))
                tagged += hex(cp) + " on " + file + " ";
        }
    }
    EXPECT_TRUE(list.empty()) << path << " lacks " << list;
    EXPECT_TRUE(tagged.empty()) << path << ": " << tagged;
}

TEST_P(PackagedFont, CoversTheBaseAlphabets) {
    // Central European letters, Cyrillic, Chinese and Korean samples that any text may use.
    const std::string sample =
        "ÁáČčĎďÉěÍŇňÓŘřŠšŤťŮůÚÝŽžĄąĆćĘęŁłŃńŚśŹźŻżŐőŰűĂăÂâÎîȘșȚțŞşŢţĐđ"
        "ÄäÖöÜüßÀàÈèÉéÊêÇçÑñ¡¿€…„“”«»–—"
        "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгджзийклмнопрстуфхцчшщъыьэюяЂђЈјЉљЊњЋћЏџ";
    std::string list;
    for (uint32_t cp : decodeUtf8(sample))
        if (!font.chars.count(cp))
            list += hex(cp) + " ";
    EXPECT_TRUE(list.empty()) << path << " lacks " << list;
}

// A language loads only the pages its texts need: the shared pages (named "<font>_<n>.png") and
// those tagged with its own script ("<font>_<tag>_<n>.png"); Western European languages need no
// tagged page.
TEST_P(PackagedFont, EachLanguageNeedsOnlyTheSharedPagesAndThoseOfItsScript) {
    // Cuts the font name and its underscore, then takes what precedes the next underscore:
    // "store_ko_0.png" becomes "ko_0.png" and gives "ko", while "store_0.png" becomes "0.png" and
    // gives an empty tag, which stands for a shared page.
    auto tagOf = [&](int page) {
        std::string file = font.pageFiles[page];
        file = file.substr(GetParam().font.size() + 1);  // "<tag>_<n>.png" or "<n>.png"
        const std::size_t underscore = file.find('_');
        return underscore == std::string::npos ? std::string() : file.substr(0, underscore);
    };
    // The tagged pages each language may use. A code that isn't listed may use shared pages alone,
    // so a new language with its own script needs an entry here. Korean and Chinese both may use
    // "cjk" besides their own tag.
    const std::map<std::string, std::set<std::string>> scripts = {
        {"bg", {"cyrillic"}}, {"sr", {"cyrillic"}}, {"ko", {"ko", "cjk"}}, {"zh", {"zh", "cjk"}},
        {"cs", {"latinext"}}, {"hr", {"latinext"}}, {"hu", {"latinext"}}, {"ro", {"latinext"}},
        {"sk", {"latinext"}}, {"sl", {"latinext"}}};
    std::set<std::string> tagsSeen;
    for (int i = 0; i < Translation::kLanguageCount; ++i) {
        const std::string code = Translation::_langCodes[i];
        const auto own = scripts.find(code);
        std::set<std::string> used;
        for (const std::string& file : {code + ".dsv", code + "_tables.dsv"}) {
            for (uint32_t cp : decodeUtf8(readFile(kResources + "translation/" + file))) {
                auto it = font.chars.find(cp);
                // Missing glyphs are skipped here because CoversEveryCharacterOfTheTexts reports
                // them. Glyphs of zero width draw nothing, so the page they name doesn't matter.
                if (!drawable(cp) || it == font.chars.end() || it->second.width == 0)
                    continue;
                const std::string tag = tagOf(it->second.page);
                used.insert(tag);
                EXPECT_TRUE(tag.empty() || (own != scripts.end() && own->second.count(tag)))
                    << code << " needs " << hex(cp) << " from " << font.pageFiles[it->second.page];
            }
        }
        // Collected over all languages for the two checks at the end. Without them the test would
        // also pass if no page were tagged at all or the translation files read as empty.
        tagsSeen.insert(used.begin(), used.end());
    }
    // Korean and Chinese have pages of their own.
    EXPECT_TRUE(tagsSeen.count("ko"));
    EXPECT_TRUE(tagsSeen.count("zh"));
}

INSTANTIATE_TEST_SUITE_P(AllResolutions, PackagedFont, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // GoogleTest allows letters, digits and underscores in these names,
                             // so the parts are joined with '_', as in "d1_store".
                             return info.param.resolution + "_" + info.param.font;
                         });

struct Ink {
    long light = 0;  // opaque pixels with luma above 200
    long dark = 0;   // opaque pixels with luma below 90
};

// Opaque pixels of the glyphs of a few capitals, split by brightness.
Ink inkOf(const std::string& resolution, const std::string& name) {
    std::string dir = kResources + resolution + "/fonts/";
    FontFile font;
    std::string error;
    Ink ink;
    // The zero counts returned here make the caller's checks for a positive count fail, so a
    // broken font doesn't go unnoticed.
    if (!parseFont(readFile(dir + name + ".fnt"), font, error))
        return ink;
    std::vector<Surface> pages;
    for (int id = 0; id < font.pages; ++id)
        pages.push_back(loadRgba(dir + font.pageFiles[id]));
    for (char c : std::string("HOMEW")) {
        // A missing capital yields an empty glyph of size 0, which adds no pixels.
        const Glyph& g = font.chars[static_cast<uint32_t>(c)];
        if (g.page >= static_cast<int>(pages.size()) || !pages[g.page])
            continue;
        for (int y = g.y; y < g.y + g.height; ++y)
            for (int x = g.x; x < g.x + g.width; ++x) {
                Pixel p = pixelAt(pages[g.page].get(), x, y);
                // Skips the soft, half-transparent edges, whose colour says little about the
                // style.
                if (p.a < 230)
                    continue;
                // Integer luma with weights that add up to 1000, so white gives 255 and black 0.
                // Pure red gives 299 * 255 / 1000 = 76 and counts as dark. Values from 90 to 200
                // count as neither.
                int luma = (299 * p.r + 587 * p.g + 114 * p.b) / 1000;
                ink.light += luma > 200;
                ink.dark += luma < 90;
            }
    }
    return ink;
}

TEST(PackagedFontStyle, CaptionsAreLightWithADarkOutlineAndBodyTextIsDark) {
    for (const auto& res : kResolutions) {
        for (const std::string name : {"store", "button"}) {
            Ink ink = inkOf(res, name);
            EXPECT_GT(ink.light, 0) << res << "/" << name;
            // The outline must have more than a tenth as many dark pixels as the fill has light
            // ones: with 500 light pixels, at least 51 dark ones.
            EXPECT_GT(ink.dark, ink.light / 10) << res << "/" << name << " has no outline";
        }
        Ink body = inkOf(res, "credits");
        EXPECT_GT(body.dark, 0) << res << "/credits";
        EXPECT_EQ(body.light, 0) << res << "/credits must be dark text for cream panels";
    }
}

TEST(PackagedFontStyle, SizesGrowWithTheResolution) {
    for (const auto& name : kFonts) {
        std::vector<FontFile> fonts;
        for (const auto& res : kResolutions) {
            FontFile font;
            std::string error;
            ASSERT_TRUE(
                parseFont(readFile(kResources + res + "/fonts/" + name + ".fnt"), font, error))
                << res << "/" << name << ": " << error;
            fonts.push_back(font);
        }
        for (size_t i = 1; i < fonts.size(); ++i) {
            // Equal neighbours are allowed; the ratio check below is what catches sizes that don't
            // grow at all.
            EXPECT_GE(fonts[i].size, fonts[i - 1].size) << name << " " << kResolutions[i];
            EXPECT_GE(fonts[i].lineHeight, fonts[i - 1].lineHeight)
                << name << " " << kResolutions[i];
        }
        // d1 is a quarter of d5's design height, the fonts follow.
        double ratio = static_cast<double>(fonts.back().size) / fonts.front().size;
        // Accepts 3.6 to 4.4, which leaves room for sizes rounded to whole numbers: 50 over 12 is
        // about 4.17 and passes.
        EXPECT_NEAR(ratio, 4.0, 0.4) << name;
    }
}

// The outline fonts labels draw with: DejaVu first, then the Noto Sans CJK face of the script.
struct OutlineChain {
    const char* name;
    const char* latin;
    const char* korean;
    const char* chinese;
};

// Covers the Unicode blocks for Hangul Jamo, compatibility Jamo and syllables. It picks the
// fallback face in the test below: "한" (U+D55C) is looked up in the Korean face, "中" (U+4E2D) in
// the Chinese one.
bool isHangulLetter(uint32_t cp) {
    return (cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0x3130 && cp <= 0x318F) ||
           (cp >= 0xAC00 && cp <= 0xD7AF);
}

TEST(PackagedOutlineFonts, EachChainDrawsEveryCharacterOfTheTextsAndTheLanguageNames) {
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    const OutlineChain chains[] = {
        {"regular", "DejaVuSans.ttf", "NotoSansCJKkr-Regular.otf", "NotoSansCJKsc-Regular.otf"},
        {"bold", "DejaVuSans-Bold.ttf", "NotoSansCJKkr-Bold.otf", "NotoSansCJKsc-Bold.otf"},
    };
    std::set<uint32_t> needed;
    for (const auto& file : textFiles())
        for (uint32_t cp : decodeUtf8(readFile(file)))
            if (drawable(cp))
                needed.insert(cp);
    for (int i = 0; i < Translation::kLanguageCount; ++i)
        for (uint32_t cp : decodeUtf8(SettingsDialog::languageName(i)))
            needed.insert(cp);
    // Guards against a run without texts, where nothing could be missing and the chains would pass
    // untested.
    ASSERT_GT(needed.size(), 500u) << "no texts under " << kResources;
    for (const OutlineChain& chain : chains) {
        // The size is needed to open a font but has no bearing on which characters it provides.
        auto open = [](const char* name) {
            return TTF_OpenFont((kResources + "fonts/" + name).c_str(), 16);
        };
        TTF_Font* latin = open(chain.latin);
        TTF_Font* korean = open(chain.korean);
        TTF_Font* chinese = open(chain.chinese);
        ASSERT_TRUE(latin && korean && chinese) << chain.name << ": " << TTF_GetError();
        std::string missing;
        for (uint32_t cp : needed) {
            TTF_Font* cjk = isHangulLetter(cp) ? korean : chinese;
            // A character is missing only if both faces of its chain lack it. The 32-bit call
            // takes whole code points, also those above U+FFFF, which the 16-bit variant can't
            // express.
            if (!TTF_GlyphIsProvided32(latin, cp) && !TTF_GlyphIsProvided32(cjk, cp))
                missing += hex(cp) + " ";
        }
        EXPECT_TRUE(missing.empty()) << chain.name << " lacks " << missing;
        // Fonts have to be closed before TTF_Quit shuts the library down.
        for (TTF_Font* font : {latin, korean, chinese})
            TTF_CloseFont(font);
    }
    TTF_Quit();
}

TEST(PackagedOutlineFonts, AreSubsetsFarSmallerThanTheirSources) {
    // The whole Chinese, Japanese and Korean font is about 20 MB; the game needs a small part.
    std::uintmax_t total = 0;
    for (const char* name :
         {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "NotoSansCJKkr-Regular.otf",
          "NotoSansCJKsc-Regular.otf", "NotoSansCJKkr-Bold.otf", "NotoSansCJKsc-Bold.otf"}) {
        const std::string path = kResources + "fonts/" + name;
        // Checked first because file_size throws for a missing file, which would hide the name of
        // the path.
        ASSERT_TRUE(fs::is_regular_file(path)) << path;
        total += fs::file_size(path);
    }
    // The limit is 4194304 bytes for the six files together, not for each one.
    EXPECT_LT(total, 4u * 1024 * 1024);
}

}  // namespace

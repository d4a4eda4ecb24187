#include <gtest/gtest.h>

#include "engine/render/TextLayout.h"

using namespace engine;

namespace {

// Every character 10 wide, spaces 5, no kerning; returns the lines as text.
std::vector<std::u32string> lay(const std::u32string& text, float max, float extra = 0.f) {
    std::vector<LayoutGlyph> glyphs;
    for (char32_t cp : text)
        glyphs.push_back({cp, cp == U' ' ? 5.f : 10.f, 0.f});
    TextLines lines = layoutLines(glyphs, max, extra);
    // Sized by the widths, not by the glyphs, so a line without glyphs still comes back as an
    // empty string.
    std::vector<std::u32string> out(lines.widths.size());
    for (const PlacedGlyph& g : lines.glyphs)
        out[g.line].push_back(text[g.source]);
    return out;
}

}  // namespace

TEST(TextLayout, BreaksWhereTheRulesAllow) {
    struct Case {
        const char* name;
        std::u32string text;
        float max;
        std::vector<std::u32string> lines;
    };
    // A limit of 0 means none. In "words", "aa bb" takes 45 of 50 and "cc" would reach 70, so it
    // moves down. Spaces at a break stay on the upper line even past the limit.
    const Case cases[] = {
        {"no limit", U"aa bb cc", 0, {U"aa bb cc"}},
        {"words", U"aa bb cc", 50, {U"aa bb ", U"cc"}},
        {"exact fit", U"aa bb", 45, {U"aa bb"}},
        {"word longer than a line", U"abcdefgh", 30, {U"abc", U"def", U"gh"}},
        {"long word after a short one", U"a bcdefg", 30, {U"a ", U"bcd", U"efg"}},
        {"chinese per character", U"你好世界你", 25, {U"你好", U"世界", U"你"}},
        {"korean inside words", U"모든 애완동물", 35, {U"모든 애", U"완동물"}},
        {"latin then chinese", U"ab你好", 25, {U"ab", U"你好"}},
        {"line feeds", U"a\n\nb", 0, {U"a", U"", U"b"}},
        {"spaces after a break are dropped", U"aa   bb", 30, {U"aa   ", U"bb"}},
        {"empty", U"", 30, {U""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lay(c.text, c.max), c.lines);
    }
}

TEST(TextLayout, WidthsLeaveOutTrailingSpacesAndCountSpacing) {
    std::vector<LayoutGlyph> glyphs = {{U'a', 10, 0}, {U'b', 10, -2}, {U' ', 5, 0}};
    TextLines lines = layoutLines(glyphs, 0, 0);
    ASSERT_EQ(lines.widths.size(), 1u);
    // b starts at 10 - 2 = 8 and ends at 18. Spacing of 3 moves it to 11 and its end to 21, with
    // nothing added after it.
    EXPECT_FLOAT_EQ(lines.widths[0], 18.f);
    EXPECT_FLOAT_EQ(lines.glyphs[1].x, 8.f);
    lines = layoutLines(glyphs, 0, 3);
    EXPECT_FLOAT_EQ(lines.glyphs[1].x, 11.f);
    EXPECT_FLOAT_EQ(lines.widths[0], 21.f);
}

TEST(TextLayout, DecodesOnlyTheShortestFormOfEachCharacter) {
    // Overlong forms would smuggle "/" or a zero past checks of the text; surrogates and
    // values past U+10FFFF are not characters. Each such sequence reads as one U+FFFD.
    struct Case {
        const char* name;
        std::string utf8;
        std::u32string decoded;
    };
    const Case cases[] = {
        {"overlong zero",
         std::string("a\xC0\x80"
                     "b"),
         U"a\uFFFDb"},
        {"overlong slash", "\xC0\xAF", U"\uFFFD"},
        {"overlong slash in three bytes", "\xE0\x80\xAF", U"\uFFFD"},
        {"overlong slash in four bytes", "\xF0\x80\x80\xAF", U"\uFFFD"},
        {"overlong U+07FF", "\xE0\x9F\xBF", U"\uFFFD"},
        {"overlong U+FFFF", "\xF0\x8F\xBF\xBF", U"\uFFFD"},
        {"high surrogate", "\xED\xA0\x80", U"\uFFFD"},
        {"low surrogate", "\xED\xBF\xBF", U"\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD"},
        {"lead byte past U+10FFFF", "\xF7\xBF\xBF\xBF", U"\uFFFD"},
        {"smallest two-byte form", "\xC2\x80", U"\u0080"},
        {"smallest three-byte form", "\xE0\xA0\x80", U"\u0800"},
        {"last before the surrogates", "\xED\x9F\xBF", U"\uD7FF"},
        {"first after the surrogates", "\xEE\x80\x80", U"\uE000"},
        {"smallest four-byte form", "\xF0\x90\x80\x80", U"\U00010000"},
        {"largest character", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeUtf8(c.utf8), c.decoded) << c.name;
}

TEST(TextLayout, DecodesUtf8AndReplacesBrokenBytes) {
    EXPECT_EQ(decodeUtf8("až你😀"), U"až你😀");
    // The literal is split because b is a hex digit and would be read as part of the escape.
    EXPECT_EQ(decodeUtf8("a\xff"
                         "b"),
              U"a\uFFFDb");
    EXPECT_EQ(decodeUtf8("\xe4\xbd"), U"\uFFFD\uFFFD");  // truncated sequence
    EXPECT_TRUE(isCJK(U'你'));
    EXPECT_TRUE(isCJK(U'짝'));
    EXPECT_FALSE(isCJK(U'ř'));
}

#pragma once

#include <string>
#include <vector>

namespace engine {

// Code points of UTF-8 text; a malformed byte reads as U+FFFD.
std::u32string decodeUtf8(const std::string& text);
// Chinese, Japanese and Korean characters (and their punctuation): a line may break between any
// two.
bool isCJK(char32_t cp);

// One character to lay out: how far it moves the pen, and the kerning against the one before.
struct LayoutGlyph {
    char32_t cp = 0;
    float advance = 0.f;
    float kerning = 0.f;
};

struct PlacedGlyph {
    std::size_t source = 0;  // index into the input
    float x = 0.f;           // pen position within its line
    int line = 0;
};

struct TextLines {
    std::vector<PlacedGlyph>
        glyphs;                 // every input glyph except line feeds and spaces dropped at breaks
    std::vector<float> widths;  // per line, trailing spaces left out
};

// Greedy line filling: "\n" always breaks; with maxWidth > 0 a line breaks at its last
// opportunity (after a space, or before or after a CJK character) when the next character would
// pass maxWidth, and between characters when a word alone is longer than a line. extraSpacing is
// added after every character.
TextLines layoutLines(const std::vector<LayoutGlyph>& glyphs, float maxWidth, float extraSpacing);

}  // namespace engine

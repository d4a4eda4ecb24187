/*
 * Decodes UTF-8 text into code points and arranges measured characters into lines. layoutLines
 * fills one line at a time and, when a character would pass the width, moves everything after the
 * last break opportunity to the next line. Its output refers to the input by index, so the
 * caller's glyph array must stay unchanged for as long as those indices are used. Nothing is kept
 * between calls.
 */
#include "engine/render/TextLayout.h"

#include <algorithm>

namespace engine {

// The lead byte tells how many continuation bytes follow, and each of those adds six bits. E4 B8
// AD starts with 0x4, then takes in 0x38 and 0x2D, which gives U+4E2D.
std::u32string decodeUtf8(const std::string& text) {
    std::u32string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        unsigned char c = s[i];
        char32_t cp;
        int extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            // A continuation byte without a lead, or F8 to FF. Stepping over one byte keeps the
            // loop moving.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= n || (s[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Only the lead byte is skipped, so the bytes after it are judged afresh: E4 41 gives
        // U+FFFD and "A", and a text cut off after E4 B8 gives two U+FFFD.
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Overlong forms (C0 80 for U+0000, C0 AF for "/"), surrogates and values past U+10FFFF
        // are not characters: the whole sequence reads as one replacement character.
        static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kSmallest[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            cp = 0xFFFD;
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

bool isCJK(char32_t cp) {
    return (cp >= 0x1100 && cp <= 0x11FF) ||  // Hangul Jamo
           (cp >= 0x2E80 && cp <= 0x2FDF) ||  // radicals
           (cp >= 0x3000 && cp <= 0x30FF) ||  // CJK punctuation, kana
           (cp >= 0x3130 && cp <= 0x318F) ||  // Hangul compatibility Jamo
           (cp >= 0x3400 && cp <= 0x4DBF) ||  // extension A
           (cp >= 0x4E00 && cp <= 0x9FFF) ||  // unified ideographs
           (cp >= 0xAC00 && cp <= 0xD7AF) ||  // Hangul syllables
           (cp >= 0xF900 && cp <= 0xFAFF) ||  // compatibility ideographs
           (cp >= 0xFF00 && cp <= 0xFFEF) ||  // full-width forms
           (cp >= 0x20000 && cp <= 0x2FFFF);
}

namespace {
// U+3000 is in isCJK's range as well, so canBreakBefore tests for spaces first; otherwise a line
// could break before it. A no-break space is not listed and holds its neighbours together.
bool isSpace(char32_t cp) {
    return cp == U' ' || cp == U'\t' || cp == 0x3000;
}
}  // namespace

TextLines layoutLines(const std::vector<LayoutGlyph>& glyphs, float maxWidth, float extraSpacing) {
    TextLines out;
    std::vector<PlacedGlyph> line;  // the line being filled
    float pen = 0.f;
    int lineNo = 0;

    // Scans back to the last visible character. The extra spacing after that character is not
    // counted, and a line that is empty or all spaces has width 0.
    auto widthOf = [&](const std::vector<PlacedGlyph>& l) {
        for (auto it = l.rbegin(); it != l.rend(); ++it) {
            if (!isSpace(glyphs[it->source].cp))
                return it->x + glyphs[it->source].advance;
        }
        return 0.f;
    };
    // An empty line still gets a width entry, so lineNo stays equal to the number of finished
    // lines.
    auto finishLine = [&](std::vector<PlacedGlyph> l) {
        out.widths.push_back(widthOf(l));
        for (auto& g : l)
            out.glyphs.push_back(g);
        ++lineNo;
    };
    // Breaking before line[k] is allowed after a space or next to a CJK character.
    auto canBreakBefore = [&](std::size_t k) {
        if (k == 0 || k >= line.size())
            return false;
        char32_t prev = glyphs[line[k - 1].source].cp, cur = glyphs[line[k].source].cp;
        if (isSpace(cur))
            return false;
        return isSpace(prev) || isCJK(prev) || isCJK(cur);
    };

    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const LayoutGlyph& g = glyphs[i];
        if (g.cp == U'\n') {
            finishLine(std::move(line));
            line.clear();
            pen = 0.f;
            continue;
        }
        // Kerning is relative to the character before, so the first one on a line ignores it.
        float x = pen + (line.empty() ? 0.f : g.kerning);
        // Spaces may hang past the edge without causing a break, and an empty line takes a
        // character of any width, so a very narrow maxWidth still makes progress.
        if (maxWidth > 0.f && !isSpace(g.cp) && !line.empty() && x + g.advance > maxWidth) {
            // Find the last break opportunity, counting a break right before this character.
            line.push_back({i, x, lineNo});
            // With advances of 10, no kerning or spacing and maxWidth 40, "ab cd" overflows at "d"
            // (40 + 10). The search goes from k = 4 to k = 3, just after the space; "cd" moves
            // down to x 0 and 10, and the pen ends at 20.
            std::size_t k = line.size() - 1;
            while (k > 0 && !canBreakBefore(k))
                --k;
            bool onlySpacesBefore = true;
            for (std::size_t m = 0; m < line.size() - 1; ++m) {
                if (!isSpace(glyphs[line[m].source].cp))
                    onlySpacesBefore = false;
            }
            // Without an opportunity the cut falls right before the current character: at maxWidth
            // 30, "abcde" with advances of 10 leaves "abc" on the first line.
            if (k == 0)
                k = onlySpacesBefore ? 0 : line.size() - 1;  // a word longer than a line
            if (k == 0) {
                line.pop_back();
            } else {
                std::vector<PlacedGlyph> rest(line.begin() + static_cast<long>(k), line.end());
                line.resize(k);
                finishLine(std::move(line));
                line.clear();
                // Spaces at the start of the new line are dropped.
                std::size_t first = 0;
                while (first < rest.size() && isSpace(glyphs[rest[first].source].cp))
                    ++first;
                // Subtracting one shift from all carried characters keeps the kerning and spacing
                // between them.
                float shift = first < rest.size() ? rest[first].x : 0.f;
                for (std::size_t m = first; m < rest.size(); ++m) {
                    PlacedGlyph p = rest[m];
                    p.x -= shift;
                    p.line = lineNo;
                    line.push_back(p);
                }
                // The line cannot be empty here, because the carried part ends with the current
                // character, which is not a space.
                const PlacedGlyph& last = line.back();
                pen = last.x + glyphs[last.source].advance + extraSpacing;
                continue;
            }
        }
        line.push_back({i, x, lineNo});
        pen = x + g.advance + extraSpacing;
    }
    // The last line is finished even when empty: empty input yields one line of width 0, and a
    // closing line feed yields an empty line after it.
    finishLine(std::move(line));
    return out;
}

}  // namespace engine

/*
 * Lays out UTF-8 text as glyph boxes and draws it, either from the page pictures of a bitmap font
 * or from one picture rasterised with SDL_ttf. A change of text, font or box goes through
 * updateLayout, which rebuilds _quads, the line count and the content size at once. The costlier
 * work waits for draw: _verticesDirty makes it rebuild the bitmap font's vertex lists,
 * _textureDirty makes it rasterise again. Positions are local with y pointing up, while page
 * pictures and SDL surfaces count rows downwards, so y is flipped wherever the two meet.
 */
#include "engine/scene/Label.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/base/Autorelease.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/ContentScale.h"
#include "engine/render/FontCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextLayout.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {

// Covers the Hangul syllables, the Jamo and the compatibility Jamo blocks. layoutSystemFont passes
// the answer to fallbackChain when it picks the faces to try for a character.
bool isHangul(char32_t cp) {
    return (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0x1100 && cp <= 0x11FF) ||
           (cp >= 0x3130 && cp <= 0x318F);
}

// Multiplies two channels where 255 stands for 1, rounded to nearest. 255 leaves the other value
// as it is: (255 * 200 + 127) / 255 = 200. The operands are promoted to int, so the product cannot
// overflow.
uint8_t mul(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>((a * b + 127) / 255);
}

// Draws a white-on-transparent glyph picture onto an RGBA canvas in one colour ("over").
void compositeGlyph(SDL_Surface* glyph, SDL_Surface* canvas, int left, int top,
                    const Color4B& color) {
    SDL_Surface* g = glyph;
    // The loop below reads coverage from the top 8 bits of a 32-bit pixel, which holds only for
    // ARGB8888, so other formats are converted first.
    if (glyph->format->format != SDL_PIXELFORMAT_ARGB8888) {
        g = SDL_ConvertSurfaceFormat(glyph, SDL_PIXELFORMAT_ARGB8888, 0);
        if (!g)
            return;
    }
    for (int y = 0; y < g->h; ++y) {
        const int cy = top + y;
        // Rows and columns that fall outside the canvas are cut here, so left and top may be
        // negative.
        if (cy < 0 || cy >= canvas->h)
            continue;
        const auto* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(g->pixels) +
                                                            y * g->pitch);
        uint8_t* dst = static_cast<uint8_t*>(canvas->pixels) + cy * canvas->pitch;
        for (int x = 0; x < g->w; ++x) {
            const int cx = left + x;
            if (cx < 0 || cx >= canvas->w)
                continue;
            const uint8_t coverage = static_cast<uint8_t>(src[x] >> 24);
            if (coverage == 0)
                continue;
            // The glyph's coverage is scaled by the colour's own alpha, so a half-transparent
            // colour gives a half-transparent glyph.
            const float sa = mul(coverage, color.a) / 255.f;
            uint8_t* d = dst + cx * 4;
            const float da = d[3] / 255.f;
            // The canvas keeps colours not multiplied by alpha, so the blended colour is divided
            // by the resulting alpha. Red at 0.5 over blue at 0.5 gives alpha 0.75, red 255 * 0.5
            // / 0.75 = 170 and blue 255 * 0.25 / 0.75 = 85.
            const float oa = sa + da * (1.f - sa);
            if (oa <= 0.f)
                continue;
            const uint8_t sc[3] = {color.r, color.g, color.b};
            for (int k = 0; k < 3; ++k) {
                d[k] =
                    static_cast<uint8_t>(std::lround((sc[k] * sa + d[k] * da * (1.f - sa)) / oa));
            }
            d[3] = static_cast<uint8_t>(std::lround(oa * 255.f));
        }
    }
    // Frees only the converted copy; the glyph passed in still belongs to the caller.
    if (g != glyph)
        SDL_FreeSurface(g);
}

}  // namespace

Label::Label() {
    _anchorPoint = Vec2::ANCHOR_MIDDLE;
}

// Gives back the references taken by loadPage and rasterise. Slots of pages that were never needed
// are null.
Label::~Label() {
    for (Texture2D* page : _pages) {
        if (page)
            page->release();
    }
    if (_rendered)
        _rendered->release();
}

bool Label::init() {
    return true;
}

Label* Label::create() {
    auto* l = new Label();
    return autoreleasedOrNull(l, l->init());
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text,
                               TextHAlignment hAlignment, int maxLineWidth,
                               const Vec2& imageOffset) {
    auto* l = new Label();
    // The font is set before the text because a font that fails here must give no label. This
    // first layout runs on the still empty text; setString then lays out the real one.
    bool ok = l->init() && l->setBMFontFilePath(fntFile, imageOffset);
    if (ok) {
        l->_hAlignment = hAlignment;
        l->_maxLineWidth = static_cast<float>(std::max(0, maxLineWidth));
        l->setString(text);
    }
    return autoreleasedOrNull(l, ok);
}

// The fields are written directly instead of through the setters, so the layout runs once, in
// setString, with all of them in place.
Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName,
                                   float fontSize, const Size& dimensions,
                                   TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* l = new Label();
    l->init();
    l->_systemFontName = fontName.empty() ? std::string("AvenirNext-Regular") : fontName;
    l->_systemFontSize = fontSize;
    l->_dimensions = dimensions;
    l->_hAlignment = hAlignment;
    l->_vAlignment = vAlignment;
    l->setString(text);
    return autoreleasedOrNull(l, true);
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment,
                            TextVAlignment vAlignment) {
    // A font file that cannot be opened gives no label (logged once by the font cache).
    std::string full = FileUtils::getInstance()->fullPathForFilename(fontFile);
    // An unresolved name is tried as it stands, so getTTF below decides whether it can be opened.
    if (full.empty())
        full = fontFile;
    // Only a probe that the file opens, with the size kept at 1 or more. layoutSystemFont asks for
    // the font again at the size it really needs, which includes textScale.
    if (!FontCache::getInstance()->getTTF(full, 0, std::max(1, static_cast<int>(fontSize)), 0)) {
        return nullptr;
    }
    auto* l = new Label();
    l->init();
    l->_systemFontName = fontFile;
    l->_ttfFile = full;
    l->_systemFontSize = fontSize;
    l->_dimensions = dimensions;
    l->_hAlignment = hAlignment;
    l->_vAlignment = vAlignment;
    l->setString(text);
    return autoreleasedOrNull(l, true);
}

// Both checks come before any member is changed, so on false the label keeps its former font,
// pages and layout.
bool Label::setBMFontFilePath(const std::string& fntFile, const Vec2&) {
    auto config = FontCache::getInstance()->getBMFont(fntFile);
    if (!config)
        return false;
    // Pages are loaded when a glyph on them is laid out (a language needs only the pages of
    // its script, which may even arrive later, as in the browser); the first page, which holds
    // the characters all languages share, must be there now.
    if (config->pages[0].empty() || !FileUtils::getInstance()->isFileExist(config->pages[0])) {
        std::fprintf(stderr, "engine: bitmap font \"%s\" lacks its page picture\n",
                     fntFile.c_str());
        return false;
    }
    for (Texture2D* t : _pages) {
        if (t)
            t->release();
    }
    // One empty slot for each page of the new font. This must happen before updateLayout, since
    // loadPage checks page numbers against this size and fills the slots.
    _pages.assign(config->pages.size(), nullptr);
    _bmFont = std::move(config);
    _bmFontPath = fntFile;
    updateLayout();
    return true;
}

// Makes sure the texture of a page is held by this label and returns false when it cannot be had.
// A page number outside the font's page list is refused, not indexed.
bool Label::loadPage(int page) {
    if (page < 0 || page >= static_cast<int>(_pages.size()))
        return false;
    if (_pages[static_cast<std::size_t>(page)])
        return true;
    Texture2D* t = TextureCache::getInstance()->addImage(_bmFont->pages[page]);
    if (!t)
        return false;
    // The label's own reference keeps the page alive while the cache drops unused pictures. It is
    // released when the bitmap font is replaced or the label destroyed.
    t->retain();
    _pages[static_cast<std::size_t>(page)] = t;
    return true;
}

// The font file and the bitmap font are cleared because both take precedence over the name during
// layout.
void Label::setSystemFontName(const std::string& fontName) {
    _systemFontName = fontName;
    _ttfFile.clear();
    _bmFont.reset();
    _bmFontPath.clear();
    updateLayout();
}

void Label::setSystemFontSize(float size) {
    _systemFontSize = size;
    // With a bitmap font set, the size is only stored, and it takes effect once a system font is
    // laid out.
    if (!_bmFont)
        updateLayout();
}

void Label::setString(const std::string& text) {
    // The same text again is laid out again only when a page it needed could not be loaded.
    if (text == _text && _laidOut && !_pagesMissing)
        return;
    _text = text;
    updateLayout();
}

// Counts code points, line breaks included, not bytes: "é" takes two bytes in UTF-8 but counts as
// 1.
int Label::getStringLength() const {
    return static_cast<int>(decodeUtf8(_text).size());
}

void Label::setAlignment(TextHAlignment h) {
    _hAlignment = h;
    updateLayout();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    _hAlignment = h;
    _vAlignment = v;
    updateLayout();
}

void Label::setHorizontalAlignment(TextHAlignment h) {
    setAlignment(h);
}

void Label::setVerticalAlignment(TextVAlignment v) {
    setAlignment(_hAlignment, v);
}

// Has an effect only while the dimensions have no width, see wrapWidth. Negative values become 0,
// which means no width is set.
void Label::setMaxLineWidth(float width) {
    _maxLineWidth = std::max(0.f, width);
    updateLayout();
}

// A side of 0 is not fixed: placeLines then takes it from the text, the widest line or the sum of
// the line heights.
void Label::setDimensions(float width, float height) {
    _dimensions = Size(std::max(0.f, width), std::max(0.f, height));
    updateLayout();
}

void Label::setAdditionalKerning(float space) {
    _additionalKerning = space;
    updateLayout();
}

// 0 goes back to the font's own line spacing.
void Label::setLineHeight(float height) {
    _lineHeight = std::max(0.f, height);
    updateLayout();
}

float Label::getLineHeight() const {
    if (_lineHeight > 0.f)
        return _lineHeight;
    // Converts page pixels to points as layoutBMFont does: a font line of 40 at content scale 2
    // and text scale 1 gives 20.
    if (_bmFont)
        return static_cast<float>(_bmFont->lineHeight) * textScale() / contentScaleFactor();
    // An estimate from the size alone, 24 for size 20 at text scale 1. layoutSystemFont uses the
    // line skip of the opened fonts instead, so the drawn spacing can differ.
    return _systemFontSize * textScale() * 1.2f;
}

void Label::setTextColor(const Color4B& color) {
    if (color == _textColor)
        return;
    _textColor = color;
    // The raster of a system font has the text colour painted in, so it must be made again.
    // Positions do not change, and a bitmap font is tinted at each draw, so no layout is needed.
    _textureDirty = true;
}

void Label::enableOutline(const Color4B& color, int size) {
    _outlineColor = color;
    _outlineSize = size > 0 ? size : 1;
    // A new layout is needed because the outline fonts are chosen for each glyph there. For a
    // bitmap font the values are only stored.
    if (!_bmFont)
        updateLayout();
}

void Label::disableEffect() {
    _outlineSize = 0;
    if (!_bmFont)
        updateLayout();
}

// The fixed width of the box wins over the maximum line width; 0 means that neither is set.
float Label::wrapWidth() const {
    return _dimensions.width > 0.f ? _dimensions.width : _maxLineWidth;
}

// Gives the left edge of each line and the top of the first one, and sets the content size.
// Centred lines of 60 and 100 without a fixed width start at 20 and 0. A line wider than a fixed
// box starts at a negative x when centred or right-aligned.
void Label::placeLines(const std::vector<float>& widths, float lineHeight,
                       std::vector<float>& lineX, float& yTop) {
    float widest = 0.f;
    for (float w : widths)
        widest = std::max(widest, w);
    const float boxW = _dimensions.width > 0.f ? _dimensions.width : widest;
    const float textH = lineHeight * static_cast<float>(widths.size());
    const float boxH = _dimensions.height > 0.f ? _dimensions.height : textH;
    lineX.clear();
    for (float w : widths) {
        switch (_hAlignment) {
            case TextHAlignment::LEFT:
                lineX.push_back(0.f);
                break;
            case TextHAlignment::CENTER:
                lineX.push_back(std::round((boxW - w) / 2.f));
                break;
            case TextHAlignment::RIGHT:
                lineX.push_back(boxW - w);
                break;
        }
    }
    // Measured upwards from the bottom of the box. A text 48 high in a box of 100 has its top at
    // 100 for TOP, 100 - 26 = 74 for CENTER and 48 for BOTTOM.
    switch (_vAlignment) {
        case TextVAlignment::TOP:
            yTop = boxH;
            break;
        case TextVAlignment::CENTER:
            yTop = boxH - std::round((boxH - textH) / 2.f);
            break;
        case TextVAlignment::BOTTOM:
            yTop = textH;
            break;
    }
    // Calls Node's own version, so no override runs in the middle of a layout.
    Node::setContentSize(Size(boxW, boxH));
}

// Rebuilds everything derived from the text and font settings. Old quads are dropped first because
// they refer to pages and fonts that may have changed, and both dirty flags are set so that draw
// does not reuse stale vertices or an old raster. Without any font the label is just an empty box
// of the given dimensions.
void Label::updateLayout() {
    _quads.clear();
    _numLines = 0;
    _textureDirty = true;
    _verticesDirty = true;
    if (_bmFont) {
        layoutBMFont();
    } else if (!_systemFontName.empty() || !_ttfFile.empty()) {
        layoutSystemFont();
    } else {
        Node::setContentSize(_dimensions);
    }
    _laidOut = true;
}

// Measures the characters, breaks them into lines, then makes one quad for each glyph that has a
// picture. Dividing by scale turns page pixels into points: at content scale 2 and text scale 1 an
// advance of 30 becomes 15.
void Label::layoutBMFont() {
    const BMFontConfiguration& font = *_bmFont;
    _pagesMissing = false;
    // Font metrics are pixels of the font's pages; the layout is in points.
    const float scale = contentScaleFactor() / textScale();
    const std::u32string text = decodeUtf8(_text);
    std::vector<LayoutGlyph> glyphs;
    glyphs.reserve(text.size());
    char32_t prev = 0;
    for (char32_t cp : text) {
        LayoutGlyph g;
        g.cp = cp;
        auto it = font.chars.find(cp);
        // A character the font lacks still gets an entry, because PlacedGlyph::source is used
        // below as an index into this list.
        if (it != font.chars.end())
            g.advance = static_cast<float>(it->second.xadvance) / scale;
        g.kerning = prev ? static_cast<float>(font.kerning(prev, cp)) / scale : 0.f;
        glyphs.push_back(g);
        // A line break resets the previous character, so the first glyph of a line is not kerned
        // against the line before.
        prev = cp == U'\n' ? 0 : cp;
    }
    const TextLines lines = layoutLines(glyphs, wrapWidth(), _additionalKerning);
    const float lineHeight = getLineHeight();
    std::vector<float> lineX;
    float yTop = 0.f;
    placeLines(lines.widths, lineHeight, lineX, yTop);
    _numLines = static_cast<int>(lines.widths.size());
    for (const PlacedGlyph& p : lines.glyphs) {
        auto it = font.chars.find(glyphs[p.source].cp);
        if (it == font.chars.end())
            continue;
        const BMFontChar& c = it->second;
        // Characters without a picture have taken their room in the line already and must not
        // cause a page to load.
        if (c.width <= 0 || c.height <= 0)
            continue;
        if (!loadPage(c.page)) {
            // The glyph is left out but keeps its room. The flag makes setString lay out the same
            // text again, which retries the page.
            _pagesMissing = true;
            continue;
        }
        GlyphQuad q;
        const float top = yTop - lineHeight * static_cast<float>(p.line) - c.yoffset / scale;
        q.local = Rect(lineX[p.line] + p.x + c.xoffset / scale, top - c.height / scale,
                       static_cast<float>(c.width) / scale, static_cast<float>(c.height) / scale);
        // Stays in page pixels; buildVertexLists divides it by the size of the page's texture.
        q.texRect = Rect(static_cast<float>(c.x), static_cast<float>(c.y),
                         static_cast<float>(c.width), static_cast<float>(c.height));
        q.page = c.page;
        q.cp = glyphs[p.source].cp;
        _quads.push_back(q);
    }
}

// Picks a font for each character, breaks the text into lines and records pen, baseline and box of
// each visible glyph. Nothing is drawn here: rasterise paints the quads later with the fonts
// chosen now. Font pixels are used directly as local units, without the content scale.
void Label::layoutSystemFont() {
    FontCache* cache = FontCache::getInstance();
    const int pixelSize = std::max(1, static_cast<int>(std::lround(_systemFontSize * textScale())));
    bool bold = false;
    const std::string primary =
        _ttfFile.empty() ? cache->fontFileForName(_systemFontName, bold) : _ttfFile;
    const std::u32string text = decodeUtf8(_text);

    // The fonts chosen for one character and its box relative to the pen on the baseline. The list
    // runs parallel to glyphs, so both are indexed by PlacedGlyph::source.
    struct Choice {
        TTF_Font* font = nullptr;
        TTF_Font* outline = nullptr;
        int minx = 0, maxx = 0, miny = 0, maxy = 0;
    };
    std::vector<LayoutGlyph> glyphs;
    std::vector<Choice> choices;
    glyphs.reserve(text.size());
    int ascent = 0, lineSkip = 0;
    TTF_Font* primaryFont = cache->getTTF(primary, 0, pixelSize, 0);
    if (primaryFont) {
        ascent = TTF_FontAscent(primaryFont);
        lineSkip = TTF_FontLineSkip(primaryFont);
    }
    TTF_Font* prevFont = nullptr;
    char32_t prev = 0;
    for (char32_t cp : text) {
        LayoutGlyph g;
        g.cp = cp;
        Choice c;
        // A line break keeps a null font, so it gets no advance from a font and no quad.
        if (cp != U'\n') {
            for (const FontCache::Face& face : cache->fallbackChain(primary, bold, isHangul(cp))) {
                TTF_Font* f = cache->getTTF(face.path, face.index, pixelSize, 0);
                // The first face in the chain that has the character wins, so one text may mix
                // several fonts.
                if (f && TTF_GlyphIsProvided32(f, cp)) {
                    c.font = f;
                    if (_outlineSize > 0) {
                        // Same face and size as the fill, so that the outline follows the same
                        // shape.
                        c.outline = cache->getTTF(face.path, face.index, pixelSize, _outlineSize);
                    }
                    break;
                }
            }
            if (!c.font)
                c.font = primaryFont;  // shows the font's missing-glyph box
        }
        if (c.font) {
            int advance = 0;
            TTF_GlyphMetrics32(c.font, cp, &c.minx, &c.maxx, &c.miny, &c.maxy, &advance);
            g.advance = static_cast<float>(advance);
            // Kerning pairs exist only within one font, so a change of font gives none, nor does
            // the start of a line.
            if (c.font == prevFont && prev) {
                g.kerning = static_cast<float>(TTF_GetFontKerningSizeGlyphs32(c.font, prev, cp));
            }
            // The tallest font in use sets the ascent and spacing for the whole label: a fallback
            // with ascent 30 beside a primary font with 24 makes it 30 on each line.
            ascent = std::max(ascent, TTF_FontAscent(c.font));
            lineSkip = std::max(lineSkip, TTF_FontLineSkip(c.font));
        }
        glyphs.push_back(g);
        choices.push_back(c);
        prevFont = c.font;
        prev = cp == U'\n' ? 0 : cp;
    }
    // Keeps the line height above zero when no font could be opened.
    if (lineSkip <= 0)
        lineSkip = pixelSize;
    const TextLines lines = layoutLines(glyphs, wrapWidth(), _additionalKerning);
    const float lineHeight = _lineHeight > 0.f ? _lineHeight : static_cast<float>(lineSkip);
    std::vector<float> lineX;
    float yTop = 0.f;
    placeLines(lines.widths, lineHeight, lineX, yTop);
    _numLines = static_cast<int>(lines.widths.size());
    // The first line's ascent sits at the top of its line box; the rest follow at lineHeight.
    const float ascentInLine = std::min(static_cast<float>(ascent), lineHeight);
    for (const PlacedGlyph& p : lines.glyphs) {
        const Choice& c = choices[p.source];
        const char32_t cp = glyphs[p.source].cp;
        // Blanks have moved the pen during layout and need no picture.
        if (!c.font || cp == U' ' || cp == U'\t')
            continue;
        GlyphQuad q;
        q.font = c.font;
        q.outlineFont = c.outline;
        q.cp = cp;
        q.penX = lineX[p.line] + p.x;
        q.baseline = yTop - lineHeight * static_cast<float>(p.line) - ascentInLine;
        q.local = Rect(q.penX + c.minx, q.baseline + c.miny, static_cast<float>(c.maxx - c.minx),
                       static_cast<float>(c.maxy - c.miny));
        _quads.push_back(q);
    }
}

// Boxes in local space, in layout order. Characters without a quad are left out, so an index here
// is not a position in the text.
std::vector<Rect> Label::getGlyphRects() const {
    std::vector<Rect> out;
    out.reserve(_quads.size());
    for (const GlyphQuad& q : _quads)
        out.push_back(q.local);
    return out;
}

// Paints the quads into one surface and makes a texture of it. The flag is cleared first, so after
// a failure _rendered stays null and no new try is made until the layout or the text colour
// changes.
void Label::rasterise() {
    _textureDirty = false;
    if (_rendered) {
        _rendered->release();
        _rendered = nullptr;
    }
    if (_quads.empty())
        return;
    const int o = _outlineSize;
    // The canvas covers the box and every glyph, with room for the outline.
    float x0 = 0.f, y0 = 0.f, x1 = _contentSize.width, y1 = _contentSize.height;
    for (const GlyphQuad& q : _quads) {
        auto* f = static_cast<TTF_Font*>(q.font);
        x0 = std::min(x0, q.local.getMinX());
        // This is the right edge of the glyph, or the pen if that lies further right, plus 1: a
        // pen at 10 and a box from 12 to 20 give 21.
        x1 = std::max(x1,
                      q.penX + std::max(q.local.size.width + q.local.origin.x - q.penX, 0.f) + 1.f);
        // The font's full descent and ascent count, not the glyph's own box, because the glyph
        // picture is placed by the font's ascent.
        y0 = std::min(y0, q.baseline + TTF_FontDescent(f));
        y1 = std::max(y1, q.baseline + TTF_FontAscent(f));
    }
    // Whole numbers make one canvas pixel equal one local unit. With outline 2, edges at -0.4 and
    // 100.2 become -3 and 103, a width of 106.
    x0 = std::floor(x0) - o;
    y0 = std::floor(y0) - o;
    x1 = std::ceil(x1) + o;
    y1 = std::ceil(y1) + o;
    const int w = static_cast<int>(x1 - x0), h = static_cast<int>(y1 - y0);
    // An empty canvas, or one over 16384 pixels on a side, is not made, and the label then draws
    // nothing.
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384)
        return;
    // RGBA32 puts the bytes in memory as R, G, B, A on any byte order, which compositeGlyph relies
    // on when it writes channels by index.
    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!canvas)
        return;
    SDL_memset(canvas->pixels, 0, static_cast<std::size_t>(canvas->pitch) * h);
    // Glyphs are rendered in white because only their alpha is used; the real colour is applied by
    // compositeGlyph.
    const SDL_Color white{255, 255, 255, 255};
    // Outlines first, so that no outline covers a neighbouring glyph's fill.
    for (int pass = (o > 0 ? 0 : 1); pass < 2; ++pass) {
        for (const GlyphQuad& q : _quads) {
            auto* f = static_cast<TTF_Font*>(pass == 0 ? q.outlineFont : q.font);
            // A glyph without an outline font is skipped in the first pass and still gets its fill
            // in the second.
            if (!f)
                continue;
            SDL_Surface* g = TTF_RenderGlyph32_Blended(f, q.cp, white);
            if (!g)
                continue;
            // Both passes measure with the fill font, so outline and fill share one origin and
            // differ only by the outline size.
            auto* fill = static_cast<TTF_Font*>(q.font);
            int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
            TTF_GlyphMetrics32(fill, q.cp, &minx, &maxx, &miny, &maxy, &adv);
            // The glyph picture starts at the pen (or at minx when the glyph reaches left of
            // it) and its top is the font's ascent above the baseline.
            const float left = q.penX + std::min(0, minx) - (pass == 0 ? o : 0);
            const float top = q.baseline + TTF_FontAscent(fill) + (pass == 0 ? o : 0);
            // Surface rows count down from y1: with y1 60 and top 52 the picture starts at row 8.
            // Across, a pen at 10, minx -2 and x0 -4 put the fill at column 12, and an outline of
            // 3 at column 9.
            compositeGlyph(g, canvas, static_cast<int>(std::lround(left - x0)),
                           static_cast<int>(std::lround(y1 - top)),
                           pass == 0 ? _outlineColor : _textColor);
            SDL_FreeSurface(g);
        }
    }
    _rendered = Texture2D::createWithSurface(canvas);
    // This reference is released by the next rasterise or by the destructor.
    if (_rendered)
        _rendered->retain();
    _renderedRect = Rect(x0, y0, static_cast<float>(w), static_cast<float>(h));
}

// Groups the quads by page so that draw needs one call per page in use. The lists stay in local
// space and last until the next layout, so moving or tinting the label does not rebuild them.
void Label::buildVertexLists() {
    _verticesDirty = false;
    _localVertices.clear();
    _localIndices.clear();
    _pageRuns.clear();
    for (std::size_t page = 0; page < _pages.size(); ++page) {
        const Texture2D* tex = _pages[page];
        if (!tex)
            continue;
        const float tw = static_cast<float>(tex->getPixelsWide());
        const float th = static_cast<float>(tex->getPixelsHigh());
        PageRun run;
        run.page = static_cast<int>(page);
        run.firstVertex = static_cast<int>(_localVertices.size());
        run.firstIndex = static_cast<int>(_localIndices.size());
        for (const GlyphQuad& q : _quads) {
            if (q.page != run.page)
                continue;
            // Indices count from the first vertex of the run, not of the whole list, because draw
            // passes a pointer to that vertex.
            const int base = static_cast<int>(_localVertices.size()) - run.firstVertex;
            const Rect& r = q.local;
            const Rect& s = q.texRect;
            const Color4B none;
            // Corners go bottom left, bottom right, top left, top right. The bottom ones take the
            // larger v, as page rows run downwards. A texRect starting at x 64 on a page 256 wide
            // gives u 0.25. The colour is filled in by draw.
            _localVertices.push_back(
                {Vec2(r.getMinX(), r.getMinY()), Vec2(s.getMinX() / tw, s.getMaxY() / th), none});
            _localVertices.push_back(
                {Vec2(r.getMaxX(), r.getMinY()), Vec2(s.getMaxX() / tw, s.getMaxY() / th), none});
            _localVertices.push_back(
                {Vec2(r.getMinX(), r.getMaxY()), Vec2(s.getMinX() / tw, s.getMinY() / th), none});
            _localVertices.push_back(
                {Vec2(r.getMaxX(), r.getMaxY()), Vec2(s.getMaxX() / tw, s.getMinY() / th), none});
            // Two triangles that share the diagonal between corners 1 and 2.
            for (int k : {0, 1, 2, 2, 1, 3})
                _localIndices.push_back(base + k);
        }
        run.vertexCount = static_cast<int>(_localVertices.size()) - run.firstVertex;
        run.indexCount = static_cast<int>(_localIndices.size()) - run.firstIndex;
        if (run.indexCount > 0)
            _pageRuns.push_back(run);
    }
}

void Label::draw(Renderer* renderer, const AffineTransform& t) {
    if (!renderer || _quads.empty() || _displayedOpacity == 0)
        return;
    if (_bmFont) {
        if (_verticesDirty)
            buildVertexLists();
        // The node's inherited colour and opacity multiply the text colour here: opacity 128 with
        // a text alpha of 255 gives 128.
        const Color4B color(
            mul(_displayedColor.r, _textColor.r), mul(_displayedColor.g, _textColor.g),
            mul(_displayedColor.b, _textColor.b), mul(_displayedOpacity, _textColor.a));
        // The transform and colour can change at each draw, so they go into a second list and the
        // local one stays untouched.
        _drawnVertices.resize(_localVertices.size());
        for (std::size_t i = 0; i < _localVertices.size(); ++i) {
            _drawnVertices[i].position = t.apply(_localVertices[i].position);
            _drawnVertices[i].texCoord = _localVertices[i].texCoord;
            _drawnVertices[i].color = color;
        }
        for (const PageRun& run : _pageRuns) {
            renderer->drawTriangles(_pages[static_cast<std::size_t>(run.page)],
                                    _drawnVertices.data() + run.firstVertex, run.vertexCount,
                                    _localIndices.data() + run.firstIndex, run.indexCount);
        }
        return;
    }
    // A raster whose renderer lost its textures is drawn again.
    if (_textureDirty || (_rendered && _rendered->isLost()))
        rasterise();
    // Nothing was visible, or the raster could not be made.
    if (!_rendered)
        return;
    // The text colour is already painted into the raster, so only the node's own colour and
    // opacity are applied.
    const Color4B color(_displayedColor, _displayedOpacity);
    const Rect& r = _renderedRect;
    // Same corner order as in buildVertexLists. The canvas starts with its top row, so the bottom
    // corners take v 1 and the top ones v 0.
    Vertex2D quad[4] = {{t.apply(Vec2(r.getMinX(), r.getMinY())), Vec2(0.f, 1.f), color},
                        {t.apply(Vec2(r.getMaxX(), r.getMinY())), Vec2(1.f, 1.f), color},
                        {t.apply(Vec2(r.getMinX(), r.getMaxY())), Vec2(0.f, 0.f), color},
                        {t.apply(Vec2(r.getMaxX(), r.getMaxY())), Vec2(1.f, 0.f), color}};
    renderer->drawQuad(_rendered, quad);
}

std::string Label::describe() const {
    return "Label \"" + _text + "\"";
}

}  // namespace engine

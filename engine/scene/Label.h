#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

struct BMFontConfiguration;

// Text from a bitmap font (text ".fnt" files) or a TrueType font (SDL_ttf). Lines break at "\n"
// and, with a maximum line width, between words (at spaces) for alphabetic scripts and between
// any two characters of Chinese, Japanese and Korean; a word longer than a line is split between
// characters. The content size is the laid-out text (its widest line by its lines' height) or
// the dimensions when they are set; lines align inside that box. Colour and opacity tint the
// text; a system-font label rasterises its text (with its outline) into a texture when the text
// or the look changes, not each frame. Layout happens in every setter, so the content size is
// always current.
class Label : public Node {
public:
    // An empty label with no font; give it one with setBMFontFilePath or setSystemFontName.
    static Label* create();
    // Null (logged once) when the font or its page picture is missing or malformed.
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::LEFT,
                                   int maxLineWidth = 0, const Vec2& imageOffset = Vec2::ZERO);
    // Font names map to font files: "AvenirNext-Regular" and unknown names to DejaVu Sans,
    // "AvenirNext-Bold" (and names ending in "-Bold") to DejaVu Sans Bold; a name ending in
    // ".ttf"/".ttc"/".otf" is a font file. Characters the font lacks come from Noto Sans CJK.
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName,
                                       float fontSize, const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    // Null (logged once) when the font file cannot be opened.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile,
                                float fontSize, const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    ~Label() override;

    // Font choice. setBMFontFilePath returns false (and keeps the old font) when it cannot load.
    bool setBMFontFilePath(const std::string& fntFile, const Vec2& imageOffset = Vec2::ZERO);
    const std::string& getBMFontFilePath() const { return _bmFontPath; }
    void setSystemFontName(const std::string& fontName);
    const std::string& getSystemFontName() const { return _systemFontName; }
    void setSystemFontSize(float size);
    float getSystemFontSize() const { return _systemFontSize; }
    bool isBMFont() const { return _bmFont != nullptr; }

    // Text as UTF-8.
    virtual void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    // Characters (code points) in the text.
    int getStringLength() const;
    int getStringNumLines() const { return _numLines; }

    void setAlignment(TextHAlignment h);
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h);
    void setVerticalAlignment(TextVAlignment v);
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }

    // 0 = no wrapping.
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return _maxLineWidth; }
    // A fixed box; a width wraps the text like a maximum line width, a height of 0 follows the
    // text. Size::ZERO returns to the laid-out size.
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return _dimensions; }
    void setWidth(float width) { setDimensions(width, _dimensions.height); }
    void setHeight(float height) { setDimensions(_dimensions.width, height); }

    // Extra space after every character, in points.
    void setAdditionalKerning(float space);
    float getAdditionalKerning() const { return _additionalKerning; }
    // Distance between baselines; 0 restores the font's own.
    void setLineHeight(float height);
    float getLineHeight() const;

    // The text's own colour, multiplied with the node colour and opacity.
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }
    // An outline of `size` pixels around system-font glyphs (bitmap fonts carry their own).
    void enableOutline(const Color4B& color, int size = -1);
    void disableEffect();

    // Where each character's picture lands in the label's own space (bitmap fonts and system
    // fonts), in text order without line breaks and spaces; for tests and hit tests.
    std::vector<Rect> getGlyphRects() const;

    void draw(Renderer* renderer, const AffineTransform& transform) override;
    // Lays the text out again, for a changed text scale.
    void relayout() { updateLayout(); }

    std::string describe() const override;

protected:
    Label();
    bool init() override;

    struct GlyphQuad {
        Rect local;    // label space, y up
        Rect texRect;  // page pixels, origin top-left
        int page = 0;
        // System fonts: the face, the outline face, the pen and the baseline (label space).
        void* font = nullptr;
        void* outlineFont = nullptr;
        char32_t cp = 0;
        float penX = 0.f, baseline = 0.f;
    };

    // Lays the text out again and marks the system-font picture stale.
    void updateLayout();
    void layoutBMFont();
    void layoutSystemFont();
    void rasterise();
    // The box of laid-out lines: sets the content size and gives each line's left edge and the
    // top of the first line.
    void placeLines(const std::vector<float>& lineWidths, float lineHeight,
                    std::vector<float>& lineX, float& yTop);
    float wrapWidth() const;
    // Bitmap fonts: makes sure a page's picture is loaded and held; false when it cannot be.
    bool loadPage(int page);
    // Bitmap fonts: the glyph quads as vertex lists in label space, one run per page.
    void buildVertexLists();

    std::string _text;
    std::string _bmFontPath;
    std::shared_ptr<const BMFontConfiguration> _bmFont;
    std::vector<Texture2D*> _pages;  // null until a glyph on the page is laid out
    bool _pagesMissing = false;      // a laid-out glyph's page could not be loaded
    std::string _systemFontName;
    std::string _ttfFile;  // set for createWithTTF
    float _systemFontSize = 12.f;

    TextHAlignment _hAlignment = TextHAlignment::LEFT;
    TextVAlignment _vAlignment = TextVAlignment::TOP;
    float _maxLineWidth = 0.f;
    Size _dimensions;
    float _additionalKerning = 0.f;
    float _lineHeight = 0.f;
    Color4B _textColor = Color4B::WHITE;
    Color4B _outlineColor = Color4B::BLACK;
    int _outlineSize = 0;

    bool _textureDirty = true;
    bool _laidOut = false;
    int _numLines = 0;
    std::vector<GlyphQuad> _quads;

    // Kept from one frame to the next until the text, font or layout changes: a label that
    // does not change draws without allocating.
    struct PageRun {
        int page = 0;
        int firstVertex = 0, vertexCount = 0;
        int firstIndex = 0, indexCount = 0;
    };
    bool _verticesDirty = true;
    std::vector<Vertex2D> _localVertices;  // label space; the colour is set when drawn
    std::vector<int> _localIndices;        // from each run's first vertex
    std::vector<PageRun> _pageRuns;
    std::vector<Vertex2D> _drawnVertices;  // world space, refilled each frame
    Texture2D* _rendered = nullptr;        // system-font text picture
    Rect _renderedRect;                    // where it is drawn, label space
};

}  // namespace engine

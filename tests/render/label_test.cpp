#include <gtest/gtest.h>

#include "PixelCanvas.h"
#include "engine/base/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/FontCache.h"
#include "engine/scene/Label.h"
#include "tests/support/AllocationCounter.h"

using namespace engine;
using namespace rendertest;

namespace {

const char* const kTinyFont = R"(info face="Tiny" size=8 bold=0 italic=0 charset="" unicode=1
common lineHeight=10 base=8 scaleW=32 scaleH=8 pages=1 packed=0
page id=0 file="tiny.png"
chars count=3
char id=32   x=0  y=0  width=0  height=0  xoffset=0  yoffset=0  xadvance=4  page=0  chnl=15
char id=65   x=0  y=0  width=6  height=8  xoffset=1  yoffset=2  xadvance=7  page=0  chnl=15
char id=66   x=8  y=0  width=6  height=8  xoffset=0  yoffset=1  xadvance=7  page=0  chnl=15
kernings count=1
kerning first=65  second=66  amount=-2
)";

// A bitmap font of two letters, A and B, on an all-white page.
class BitmapLabel : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        testsupport::EngineFixture::SetUp();
        ASSERT_TRUE(savePng(makeTexture(32, 8, [](int, int) { return kWhite; }),
                            writableDir() + "tiny.png"));
        writeFile(writableDir() + "tiny.fnt", kTinyFont);
        font = writableDir() + "tiny.fnt";
    }
    std::string font;
};

}  // namespace

TEST_F(BitmapLabel, GlyphsSitByOffsetsAdvancesAndKerning) {
    Label* l = Label::createWithBMFont(font, "AB");
    ASSERT_NE(l, nullptr);
    const std::vector<Rect> glyphs = l->getGlyphRects();
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0], Rect(1, 0, 6, 8));  // xoffset 1, yoffset 2 below the line top (10)
    EXPECT_EQ(glyphs[1], Rect(5, 1, 6, 8));  // advance 7, kerning -2
    EXPECT_EQ(l->getContentSize(), Size(12, 10));
    EXPECT_EQ(l->getStringNumLines(), 1);

    l->setAdditionalKerning(3);
    EXPECT_EQ(l->getGlyphRects()[1].origin.x, 8.f);
    EXPECT_EQ(l->getContentSize().width, 15.f);
}

TEST_F(BitmapLabel, WrapsAtWordsAndAlignsLines) {
    struct Case {
        TextHAlignment align;
        float secondLineX;  // where the second line's first A starts
    };
    const Case cases[] = {
        {TextHAlignment::LEFT, 1}, {TextHAlignment::CENTER, 9}, {TextHAlignment::RIGHT, 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        Label* l = Label::createWithBMFont(font, "AB AB AB", c.align, 30);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->getStringNumLines(), 2);
        EXPECT_EQ(l->getContentSize(), Size(28, 20));  // "AB AB" is 28 wide
        const std::vector<Rect> glyphs = l->getGlyphRects();
        ASSERT_EQ(glyphs.size(), 6u);
        EXPECT_EQ(glyphs[0], Rect(1, 10, 6, 8));
        EXPECT_EQ(glyphs[4], Rect(c.secondLineX, 0, 6, 8));
    }
}

TEST_F(BitmapLabel, LineBreaksLineHeightDimensionsAndWordsLongerThanALine) {
    Label* l = Label::createWithBMFont(font, "A\nB");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getStringNumLines(), 2);
    l->setLineHeight(15);
    EXPECT_EQ(l->getContentSize(), Size(7, 30));

    l->setString("ABABAB");  // 33 wide as one word
    l->setLineHeight(0);
    l->setMaxLineWidth(15);
    EXPECT_EQ(l->getStringNumLines(), 3);
    EXPECT_LE(l->getContentSize().width, 15.f);

    l->setMaxLineWidth(0);
    l->setDimensions(50, 40);
    l->setAlignment(TextHAlignment::RIGHT, TextVAlignment::BOTTOM);
    EXPECT_EQ(l->getContentSize(), Size(50, 40));
    const Rect last = l->getGlyphRects().back();
    EXPECT_FLOAT_EQ(last.getMinX(), 50.f - 7.f);  // the last B ends at the right edge
    EXPECT_FLOAT_EQ(last.getMaxY(), 9.f);         // its line is the bottom one
    EXPECT_EQ(l->getString(), "ABABAB");
    EXPECT_EQ(l->describe(), "Label \"ABABAB\"");
}

TEST_F(BitmapLabel, DrawsTintedGlyphs) {
    PixelCanvas canvas;
    Label* l = Label::createWithBMFont(font, "A");
    ASSERT_NE(l, nullptr);
    l->setAnchorPoint(Vec2::ZERO);
    l->setPosition(10, 10);
    l->setColor(Color3B(255, 0, 0));
    Node* root = Node::create();
    root->addChild(l);
    canvas.render(root);
    EXPECT_EQ(canvas.litBounds(), Rect(11, 10, 6, 8));
    EXPECT_EQ(canvas.at(12, 12), kRed);
}

TEST_F(BitmapLabel, AnUnchangedLabelDrawsWithoutAllocatingAndFollowsItsNode) {
    PixelCanvas canvas;
    Label* l = Label::createWithBMFont(font, "AB A");
    ASSERT_NE(l, nullptr);
    l->setAnchorPoint(Vec2::ZERO);
    l->setPosition(10, 10);
    Node* root = Node::create();
    root->addChild(l);
    SdlRenderer* renderer = canvas.renderer();
    auto frame = [&] {
        renderer->beginFrame();
        root->visit(renderer, AffineTransform::identity());
        renderer->endFrame();
    };
    frame();  // the first frame makes the page's texture and the vertex lists

    // Moving, fading and tinting the node, and setting the same text, keep the lists.
    testsupport::AllocationCounter allocations;
    for (int i = 1; i <= 5; ++i) {
        l->setPosition(10.f + i, 10.f);
        l->setOpacity(static_cast<uint8_t>(255 - i));
        l->setColor(Color3B(255, 0, 0));
        l->setString("AB A");
        frame();
    }
    EXPECT_EQ(allocations.count(), 0);
    canvas.render(root);
    EXPECT_EQ(canvas.litBounds().origin, Vec2(16, 10));
    EXPECT_EQ(canvas.at(17, 12), (RGBA{250, 0, 0, 255}));

    // New text is laid out and drawn anew.
    l->setString("B");
    canvas.render(root);
    EXPECT_EQ(canvas.litBounds(), Rect(15, 11, 6, 8));
}

namespace {

// Exposes the picture a system-font label draws.
class ProbeLabel : public Label {
public:
    static ProbeLabel* make(const std::string& text, float size) {
        auto* l = new ProbeLabel();
        l->init();
        l->autorelease();
        l->setSystemFontName("AvenirNext-Regular");
        l->setSystemFontSize(size);
        l->setString(text);
        return l;
    }
    Texture2D* picture() const { return _rendered; }
};

float widthOf(const std::string& text) {
    return Label::createWithSystemFont(text, "AvenirNext-Regular", 24)->getContentSize().width;
}

class SystemLabel : public testsupport::EngineFixture {};

}  // namespace

TEST_F(SystemLabel, WrapsLatinAtWordsAndChineseAndKoreanAtCharacters) {
    struct Case {
        const char* name;
        const char* text;
        const char* fitsOnFirstLine;
        int lines;
    };
    const Case cases[] = {
        {"latin", "hello world again", "hello world", 2},
        {"czech", "Příliš žluťoučký kůň", "Příliš žluťoučký", 2},
        {"chinese", "找到所有的宠物配对", "找到所有的", 2},
        {"korean", "모든 애완동물 짝을", "모든 애완", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float max = widthOf(c.fitsOnFirstLine) + 1.f;
        Label* l = Label::createWithSystemFont(c.text, "AvenirNext-Regular", 24);
        const float oneLineHeight = l->getContentSize().height;
        EXPECT_GT(l->getContentSize().width, max);
        l->setMaxLineWidth(max);
        EXPECT_EQ(l->getStringNumLines(), c.lines);
        EXPECT_LE(l->getContentSize().width, max);
        EXPECT_NEAR(l->getContentSize().height, oneLineHeight * c.lines, 0.5f);
    }
    // A Latin word is never split while it fits a line: "world" moves down whole.
    Label* l = Label::createWithSystemFont("hello world", "AvenirNext-Regular", 24);
    l->setMaxLineWidth(widthOf("hello wor") + 1.f);
    EXPECT_EQ(l->getStringNumLines(), 2);
    EXPECT_NEAR(l->getContentSize().width, widthOf("world"), 1.f);
}

TEST_F(SystemLabel, EveryScriptGetsRealGlyphsFromTheFallbackChain) {
    // Each character is drawn by a font that has it: its glyph box is no missing-glyph box of
    // the first font (which would be as wide for every character).
    for (const char* text : {"ř", "ж", "宠", "짝"}) {
        SCOPED_TRACE(text);
        Label* l = Label::createWithSystemFont(text, "AvenirNext-Regular", 40);
        const auto rects = l->getGlyphRects();
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_GT(rects[0].size.width, 8.f);
        EXPECT_GT(rects[0].size.height, 8.f);
    }
    // Bold maps to a bolder face: the same text comes out wider.
    EXPECT_GT(
        Label::createWithSystemFont("Paws", "AvenirNext-Bold", 40)->getContentSize().width,
        Label::createWithSystemFont("Paws", "AvenirNext-Regular", 40)->getContentSize().width);
}

TEST_F(SystemLabel, FontsComeFromThePackagedContentOnly) {
    // Every face of every chain is a file of the package, never one of the machine's fonts.
    FileUtils* files = FileUtils::getInstance();
    FontCache* cache = FontCache::getInstance();
    const std::string packaged = files->getResourceRoot() + "fonts/";
    for (const char* name : {"AvenirNext-Regular", "AvenirNext-Bold"}) {
        bool bold = false;
        const std::string primary = cache->fontFileForName(name, bold);
        EXPECT_EQ(primary.rfind(packaged, 0), 0u) << primary;
        for (bool hangul : {false, true}) {
            const auto chain = cache->fallbackChain(primary, bold, hangul);
            EXPECT_EQ(chain.size(), 2u + (primary.empty() ? 1u : 0u));
            for (const FontCache::Face& face : chain)
                EXPECT_EQ(face.path.rfind(packaged, 0), 0u) << face.path;
        }
    }
    // A package without fonts draws no glyphs rather than reaching for the machine's own.
    const std::string root = files->getResourceRoot();
    files->setResourceRoot(writableDir());
    cache->removeAll();
    Label* empty = Label::createWithSystemFont("Paws 宠", "AvenirNext-Regular", 40);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getContentSize().width, 0.f);
    files->setResourceRoot(root);
    cache->removeAll();
    EXPECT_GT(Label::createWithSystemFont("Paws", "AvenirNext-Regular", 40)->getContentSize().width,
              40.f);
}

TEST_F(SystemLabel, RasterisesOnlyWhenTheTextChangesAndDrawsInItsBox) {
    PixelCanvas canvas(200, 100);
    ProbeLabel* l = ProbeLabel::make("Pets", 40);
    l->setPosition(100, 50);
    Node* root = Node::create();
    root->addChild(l);
    canvas.render(root);
    Texture2D* first = l->picture();
    ASSERT_NE(first, nullptr);
    canvas.render(root);
    EXPECT_EQ(l->picture(), first);
    l->setPosition(90, 50);
    canvas.render(root);
    EXPECT_EQ(l->picture(), first);
    const Rect lit = canvas.litBounds();
    const Size size = l->getContentSize();
    EXPECT_GT(lit.size.width, size.width * 0.8f);
    EXPECT_GE(lit.getMinX(), 90.f - size.width / 2 - 1);
    EXPECT_LE(lit.getMaxX(), 90.f + size.width / 2 + 1);
    l->setString("Cats");
    canvas.render(root);
    EXPECT_NE(l->picture(), nullptr);
    EXPECT_EQ(l->getString(), "Cats");
    // The outline widens what is drawn.
    l->enableOutline(Color4B(0, 0, 255, 255), 3);
    canvas.render(root);
    const Rect outlined = canvas.litBounds();
    EXPECT_GT(outlined.size.width, lit.size.width);
}

TEST_F(BitmapLabel, ContentScaleTurnsFontPixelsIntoPoints) {
    // Art of a resolution with half as many pixels per point is drawn twice as large.
    engine::Director::getInstance()->setContentScaleFactor(0.5f);
    Label* l = Label::createWithBMFont(font, "AB");
    ASSERT_NE(l, nullptr);
    const std::vector<Rect> glyphs = l->getGlyphRects();
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0], Rect(2, 0, 12, 16));
    EXPECT_EQ(glyphs[1], Rect(10, 2, 12, 16));
    EXPECT_EQ(l->getContentSize(), Size(24, 20));
    EXPECT_EQ(l->getLineHeight(), 20.f);
    // A width limit stays in points: 30 points hold "AB " but not "AB AB".
    l->setMaxLineWidth(30);
    l->setString("AB AB");
    EXPECT_EQ(l->getStringNumLines(), 2);
}

#include <gtest/gtest.h>

#include <cmath>

#include "PixelCanvas.h"
#include "engine/render/FontCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using namespace rendertest;

namespace {

// Pictures decoded ahead on worker threads against the same pictures decoded on the main thread.
class Preload : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        testsupport::EngineFixture::SetUp();
        // Colour and alpha ramps, so that any change in decoding or conversion shows.
        picture = writableDir() + "ramps.png";
        ASSERT_TRUE(savePng(makeTexture(37, 23,
                                        [](int x, int y) {
                                            return RGBA{uint8_t(x * 7), uint8_t(y * 11),
                                                        uint8_t((x * y) % 256),
                                                        uint8_t(40 + x * 5)};
                                        }),
                            picture));
        ASSERT_TRUE(savePng(makeTexture(16, 8,
                                        [](int x, int) {
                                            return RGBA{255, 255, 255, uint8_t(x * 16)};
                                        }),
                            writableDir() + "page.png"));
        writeFile(writableDir() + "ramp.fnt",
                  "info face=\"Ramp\" size=8\n"
                  "common lineHeight=10 base=8 scaleW=16 scaleH=8 pages=1\n"
                  "page id=0 file=\"page.png\"\n"
                  "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=9 page=0\n"
                  "char id=66 x=8 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=9 page=0\n");
        font = writableDir() + "ramp.fnt";
    }
    void TearDown() override {
        TextureCache::getInstance()->removeAllTextures();
        FontCache::getInstance()->removeAll();
        testsupport::EngineFixture::TearDown();
    }

    // Draws a sprite of the picture turned and scaled, and a label in the font, and gives the
    // frame's bytes.
    std::vector<uint8_t> draw() {
        PixelCanvas canvas(120, 80);
        Node* root = Node::create();
        Sprite* s = Sprite::create(picture);
        EXPECT_NE(s, nullptr);
        if (s) {
            s->setPosition(40, 40);
            s->setRotation(17.f);
            s->setScale(1.6f);
            root->addChild(s);
        }
        Label* l = Label::createWithBMFont(font, "ABBA");
        EXPECT_NE(l, nullptr);
        if (l) {
            l->setPosition(90, 20);
            root->addChild(l);
        }
        canvas.render(root);
        std::vector<uint8_t> bytes;
        int w = 0, h = 0;
        canvas.renderer()->readPixels(bytes, w, h);
        return bytes;
    }
    void forgetEverything() {
        TextureCache::getInstance()->removeAllTextures();
        FontCache::getInstance()->removeAll();
    }

    std::string picture, font;
};

}  // namespace

TEST_F(Preload, PicturesDecodedOnWorkersDrawExactlyLikeThoseDecodedOnTheMainThread) {
    const std::vector<uint8_t> onMainThread = draw();
    forgetEverything();

    TextureCache* cache = TextureCache::getInstance();
    cache->preloadImages({picture});
    FontCache::getInstance()->preloadBMFont(font, "ABBA");
    EXPECT_TRUE(cache->isPreloading(picture));
    EXPECT_TRUE(cache->isPreloading(writableDir() + "page.png"));
    EXPECT_EQ(cache->getTextureCount(), 0u);
    const std::vector<uint8_t> onWorkers = draw();
    EXPECT_FALSE(cache->isPreloading(picture));
    EXPECT_FALSE(cache->isPreloading(writableDir() + "page.png"));
    EXPECT_EQ(onWorkers, onMainThread);
    Texture2D* t = cache->getTextureForKey(picture);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPath(), picture);

    // A picture loaded already is not decoded again.
    cache->preloadImages({picture});
    EXPECT_FALSE(cache->isPreloading(picture));
}

// A font whose second page holds the glyph of another script: a text in the first script loads
// and preloads only the first page; the other comes when a text needs it, drawn in that frame.
TEST_F(Preload, AFontPageIsLoadedOnlyWhenATextNeedsIt) {
    ASSERT_TRUE(savePng(makeTexture(8, 8,
                                    [](int, int) {
                                        return RGBA{255, 0, 0, 255};
                                    }),
                        writableDir() + "hangul.png"));
    writeFile(writableDir() + "two.fnt",
              "info face=\"Two\" size=8\n"
              "common lineHeight=10 base=8 scaleW=16 scaleH=8 pages=2\n"
              "page id=0 file=\"page.png\"\n"
              "page id=1 file=\"hangul.png\"\n"
              "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=9 page=0\n"
              "char id=44032 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=9 page=1\n");
    const std::string two = writableDir() + "two.fnt";
    const std::string hangulPage = writableDir() + "hangul.png";
    TextureCache* cache = TextureCache::getInstance();

    FontCache::getInstance()->preloadBMFont(two, "AAA");
    EXPECT_TRUE(cache->isPreloading(writableDir() + "page.png"));
    EXPECT_FALSE(cache->isPreloading(hangulPage));

    PixelCanvas canvas(40, 20);
    Label* l = Label::createWithBMFont(two, "A");
    ASSERT_NE(l, nullptr);
    l->setPosition(20, 10);
    canvas.render(l);
    EXPECT_NE(cache->getTextureForKey(writableDir() + "page.png"), nullptr);
    EXPECT_EQ(cache->getTextureForKey(hangulPage), nullptr);

    // "가": the second page is loaded by the change and its red glyph drawn at once.
    l->setString("\xea\xb0\x80");
    canvas.render(l);
    EXPECT_NE(cache->getTextureForKey(hangulPage), nullptr);
    std::vector<uint8_t> bytes;
    int w = 0, h = 0;
    canvas.renderer()->readPixels(bytes, w, h);
    bool red = false;
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4)
        red = red || (bytes[i] > 200 && bytes[i + 1] < 50 && bytes[i + 2] < 50);
    EXPECT_TRUE(red);

    // A missing first page makes no label; a missing later page leaves out its glyphs until
    // the picture is there and a text needs it again.
    writeFile(writableDir() + "gone.fnt",
              "common lineHeight=10 base=8 scaleW=16 scaleH=8 pages=2\n"
              "page id=0 file=\"nowhere.png\"\n"
              "page id=1 file=\"page.png\"\n"
              "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=9 page=0\n");
    EXPECT_EQ(Label::createWithBMFont(writableDir() + "gone.fnt", "A"), nullptr);
    writeFile(writableDir() + "later.fnt",
              "common lineHeight=10 base=8 scaleW=16 scaleH=8 pages=2\n"
              "page id=0 file=\"page.png\"\n"
              "page id=1 file=\"arrives.png\"\n"
              "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=9 page=0\n"
              "char id=44032 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=9 page=1\n");
    Label* later = Label::createWithBMFont(writableDir() + "later.fnt", "\xea\xb0\x80");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->getContentSize().width, 9.f);  // laid out, its picture still to come
    ASSERT_TRUE(savePng(makeTexture(8, 8,
                                    [](int, int) {
                                        return RGBA{0, 0, 255, 255};
                                    }),
                        writableDir() + "arrives.png"));
    // The same text again: laid out again, since its page was missing.
    later->setString("\xea\xb0\x80");
    EXPECT_NE(cache->getTextureForKey(writableDir() + "arrives.png"), nullptr);
}

TEST_F(Preload, MissingPicturesAndUntakenDecodingsCostNothingLater) {
    TextureCache* cache = TextureCache::getInstance();
    const std::string broken = writableDir() + "broken.png";
    writeFile(broken, "not a picture");
    cache->preloadImages({"nowhere/missing.png", broken, picture});
    EXPECT_FALSE(cache->isPreloading("nowhere/missing.png"));
    EXPECT_EQ(cache->addImage("nowhere/missing.png"), nullptr);
    // A file that does not decode gives null, as when it is read on the main thread.
    EXPECT_TRUE(cache->isPreloading(broken));
    EXPECT_EQ(cache->addImage(broken), nullptr);
    EXPECT_FALSE(cache->isPreloading(broken));
    // Dropping the cache frees a decoding nobody took (the leak checker watches this).
    EXPECT_TRUE(cache->isPreloading(picture));
    cache->removeAllTextures();
    EXPECT_FALSE(cache->isPreloading(picture));
    EXPECT_NE(cache->addImage(picture), nullptr);
}

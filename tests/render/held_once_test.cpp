#include <gtest/gtest.h>

#include "PixelCanvas.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using namespace rendertest;

namespace {

// A picture of four colours in columns, with a half-transparent last column.
Texture2D* stripes() {
    return makeTexture(8, 4, [](int x, int) {
        const RGBA colours[4] = {kRed, kGreen, kBlue, RGBA{255, 255, 255, 128}};
        return colours[x / 2];
    });
}

// The picture at twice its size with its lower-left corner at (10, 5).
Node* scaledUp(Texture2D* tex) {
    Node* root = Node::create();
    Sprite* s = Sprite::createWithTexture(tex);
    s->setAnchorPoint(Vec2::ZERO);
    s->setPosition(10, 5);
    s->setScale(2.f);
    root->addChild(s);
    return root;
}

class HeldOnce : public testsupport::EngineFixture {
protected:
    void TearDown() override {
        TextureCache::getInstance()->removeAllTextures();
        testsupport::EngineFixture::TearDown();
    }
};

// The frame's bytes of the picture drawn by a renderer made for it alone.
std::vector<uint8_t> drawnByANewRenderer(Texture2D* tex) {
    PixelCanvas canvas(40, 20);
    canvas.render(scaledUp(tex));
    std::vector<uint8_t> bytes;
    int w = 0, h = 0;
    canvas.renderer()->readPixels(bytes, w, h);
    return bytes;
}

}  // namespace

TEST_F(HeldOnce, AFreedSurfaceStillGivesACorrectScreenshotAndItsPixels) {
    Texture2D* tex = stripes();
    tex->retain();
    ASSERT_TRUE(tex->hasPixelsInMemory());
    const uint32_t blue = tex->pixelAt(4, 1), halfWhite = tex->pixelAt(7, 3);

    std::vector<uint8_t> first;
    {
        PixelCanvas canvas(40, 20);
        Node* root = scaledUp(tex);
        canvas.render(root);
        // The renderer has its copy: the decoded surface is gone.
        EXPECT_FALSE(tex->hasPixelsInMemory());
        canvas.render(root);
        EXPECT_EQ(canvas.at(10, 5), kRed);
        EXPECT_EQ(canvas.at(19, 12), kBlue);
        EXPECT_EQ(canvas.at(25, 12), (RGBA{128, 128, 128, 255}));  // half white over black
        const std::string png = writableDir() + "shot.png";
        ASSERT_TRUE(canvas.renderer()->savePNG(png));
        SDL_Surface* shot = IMG_Load(png.c_str());
        ASSERT_NE(shot, nullptr);
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(shot);
        ASSERT_NE(rgba, nullptr);
        const auto* p =
            static_cast<const uint8_t*>(rgba->pixels) + (19 - 12) * rgba->pitch + 19 * 4;
        EXPECT_EQ((RGBA{p[0], p[1], p[2], p[3]}), kBlue);
        SDL_FreeSurface(rgba);

        // Pixel reads come back from the renderer's copy, exactly.
        EXPECT_EQ(tex->pixelAt(4, 1), blue);
        EXPECT_EQ(tex->pixelAt(7, 3), halfWhite);
        canvas.render(root);
        int w = 0, h = 0;
        canvas.renderer()->readPixels(first, w, h);
    }
    // The renderer is gone, the picture is not: a generated one was read back into memory, and
    // another renderer draws it the same.
    EXPECT_TRUE(tex->hasPixelsInMemory());
    EXPECT_EQ(drawnByANewRenderer(tex), first);
    tex->release();
}

TEST_F(HeldOnce, APictureFromAFileOutlivesItsRendererWithoutBeingReadBack) {
    const std::string file = writableDir() + "stripes.png";
    ASSERT_TRUE(savePng(stripes(), file));
    Texture2D* tex = TextureCache::getInstance()->addImage(file);
    ASSERT_NE(tex, nullptr);
    const std::vector<uint8_t> first = drawnByANewRenderer(tex);
    // Nothing was read back when the renderer went: the file is decoded again when needed.
    EXPECT_FALSE(tex->hasPixelsInMemory());
    EXPECT_EQ(drawnByANewRenderer(tex), first);
    EXPECT_EQ(tex->pixelAt(4, 1), 0x0000ffffu);
}

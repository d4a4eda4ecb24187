#include <gtest/gtest.h>

#include "PixelCanvas.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using namespace rendertest;

namespace {

class UnchangedFrames : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        testsupport::EngineFixture::SetUp();
        picture = makeTexture(10, 10, [](int, int) { return kRed; });
        root = Node::create();
        sprite = Sprite::createWithTexture(picture);
        sprite->setPosition(30, 30);
        root->addChild(sprite);
    }
    // Draws one frame; true when it reached the target.
    bool drawn() {
        const long before = canvas.renderer()->getDrawnFrames();
        canvas.renderer()->beginFrame();
        root->visit(canvas.renderer(), AffineTransform::identity());
        canvas.renderer()->endFrame();
        return canvas.renderer()->getDrawnFrames() == before + 1;
    }
    PixelCanvas canvas;
    Texture2D* picture = nullptr;
    Node* root = nullptr;
    Sprite* sprite = nullptr;
};

}  // namespace

TEST_F(UnchangedFrames, AFrameThatDrawsWhatTheLastDrewIsNeitherDrawnNorPresented) {
    EXPECT_TRUE(drawn());
    EXPECT_FALSE(drawn());
    EXPECT_FALSE(drawn());
    EXPECT_EQ(canvas.renderer()->getSkippedFrames(), 2);
    EXPECT_EQ(canvas.renderer()->getLastFrameDrawCalls(), 1);

    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"moved", [&] { sprite->setPosition(31, 30); }},
        {"faded", [&] { sprite->setOpacity(100); }},
        {"hidden", [&] { sprite->setVisible(false); }},
        {"shown", [&] { sprite->setVisible(true); }},
        {"pixels changed", [&] { picture->markPixelsChanged(); }},
        {"another picture",
         [&] { sprite->setTexture(makeTexture(10, 10, [](int, int) { return kRed; })); }},
        {"a new node", [&] { root->addChild(Sprite::createWithTexture(picture)); }},
        {"a clear colour", [&] { canvas.renderer()->setClearColor(Color4B(0, 0, 9, 255)); }},
        {"lost contents", [&] { canvas.renderer()->invalidate(); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        c.apply();
        EXPECT_TRUE(drawn());
        EXPECT_FALSE(drawn());
    }
}

TEST_F(UnchangedFrames, WithSkippingOffEveryFrameIsDrawn) {
    canvas.renderer()->setSkipUnchangedFrames(false);
    EXPECT_TRUE(drawn());
    EXPECT_TRUE(drawn());
    EXPECT_EQ(canvas.renderer()->getSkippedFrames(), 0);
}

TEST_F(UnchangedFrames, ASkippedFrameLeavesTheLastPictureOnTheTarget) {
    ASSERT_TRUE(drawn());
    ASSERT_FALSE(drawn());
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(canvas.renderer()->readPixels(rgba, w, h));
    const std::size_t at = (static_cast<std::size_t>(h - 1 - 30) * w + 30) * 4;
    EXPECT_EQ(rgba[at], 255);
    EXPECT_EQ(rgba[at + 1], 0);
}

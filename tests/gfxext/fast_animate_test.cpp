/*
 * Checks which frame a sprite shows as FastAnimate runs, first driven by the engine's clock in a
 * scene, then by calling update with a progress from 0 to 1. With four frames the expected index
 * is progress times 4 rounded down, held at 3 at the end. The fixture holds the texture and frames
 * for the length of a test, and shown turns the sprite's state into a frame index.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "gfxextensions/FastAnimate.h"
#include "gfxextensions/FrameAnimation.h"
#include "tests/support/Harness.h"

using engine::Rect;
using engine::Sprite;
using engine::SpriteFrame;

namespace {

// Four one-pixel-wide frames of one texture, told apart by their rectangles.
class FastAnimateTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Four pixels of four RGBA bytes; their colours do not matter, as the frames differ by
        // rectangle alone.
        const uint8_t pixels[4 * 4] = {};
        _texture = engine::Texture2D::createWithRGBA(pixels, 4, 1);
        ASSERT_NE(_texture, nullptr);
        _texture->retain();  // kept across frames, which drain the autorelease pool
        for (int i = 0; i < 4; ++i) {
            _frames.push_back(SpriteFrame::create(_texture, Rect(float(i), 0.f, 1.f, 1.f)));
            _frames.back()->retain();
        }
    }
    void TearDown() override {
        for (SpriteFrame* frame : _frames)
            frame->release();
        // TearDown also runs after a failed assertion in SetUp, when there may be no texture.
        if (_texture)
            _texture->release();
        EngineFixture::TearDown();
    }

    // Index of the frame the sprite shows, -1 for none of them.
    int shown(const Sprite* sprite) const {
        for (size_t i = 0; i < _frames.size(); ++i) {
            if (sprite->isFrameDisplayed(_frames[i]))
                return static_cast<int>(i);
        }
        return -1;
    }

    engine::Texture2D* _texture = nullptr;
    std::vector<SpriteFrame*> _frames;
};

TEST_F(FastAnimateTest, FramesFollowProgressAndTheLastStays) {
    engine::Scene* scene = runScene();
    // The whole 4 x 1 texture matches none of the one-pixel frames, so the sprite starts at -1.
    Sprite* sprite = Sprite::createWithTexture(_texture, Rect(0.f, 0.f, 4.f, 1.f));
    ASSERT_NE(sprite, nullptr);
    scene->addChild(sprite);
    FrameAnimation* animation = FrameAnimation::create(_frames, 0.25f);  // 1 s for 4 frames
    FastAnimate* action = FastAnimate::create(animation);
    ASSERT_NE(action, nullptr);
    EXPECT_FLOAT_EQ(action->getDuration(), 1.f);
    sprite->runAction(action);
    EXPECT_EQ(shown(sprite), -1);  // nothing changes before the first step

    testsupport::advance(0.1f);
    // 0.1 * 4 = 0.4 gives frame 0, 0.4 * 4 = 1.6 gives frame 1, and 0.75 * 4 = 3 gives the last
    // frame before the action has ended.
    EXPECT_EQ(shown(sprite), 0);
    testsupport::advance(0.3f);  // 0.4 s
    EXPECT_EQ(shown(sprite), 1);
    testsupport::advance(0.35f);  // 0.75 s
    EXPECT_EQ(shown(sprite), 3);
    testsupport::advance(0.5f);  // ended: the last frame stays, nothing is restored
    EXPECT_EQ(shown(sprite), 3);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(FastAnimateTest, DurationCountsLoopsAndCopiesShareTheAnimation) {
    FrameAnimation* animation = FrameAnimation::create(_frames, 0.1f, 3);
    FastAnimate* action = FastAnimate::create(animation);
    ASSERT_NE(action, nullptr);
    // 4 frames * 0.1 s * 3 loops = 1.2 s.
    EXPECT_FLOAT_EQ(action->getDuration(), 1.2f);
    FastAnimate* copy = action->clone();
    EXPECT_EQ(copy->getAnimation(), animation);
    EXPECT_FLOAT_EQ(copy->getDuration(), 1.2f);
    EXPECT_EQ(FastAnimate::create(nullptr), nullptr);
}

TEST_F(FastAnimateTest, UpdateAtZeroShowsTheFirstFrame) {
    Sprite* sprite = Sprite::createWithTexture(_texture, Rect(0.f, 0.f, 4.f, 1.f));
    FastAnimate* action = FastAnimate::create(FrameAnimation::create(_frames, 0.25f));
    // Without a scene the test sets the progress itself. At 1 the product is 4, past the last
    // index, so frame 3 is expected.
    action->startWithTarget(sprite);
    action->update(0.f);
    EXPECT_EQ(shown(sprite), 0);
    action->update(0.5f);
    EXPECT_EQ(shown(sprite), 2);
    action->update(1.f);
    EXPECT_EQ(shown(sprite), 3);
}

}  // namespace

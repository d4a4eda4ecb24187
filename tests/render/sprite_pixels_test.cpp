/*
 * Builds small scenes from generated textures, renders them through a PixelCanvas and compares
 * single pixels, the bounds of the lit area and draw call counts with values worked out by hand.
 * Texture callbacks count y down from the top row, while scene and canvas coordinates count y up
 * from the bottom, so expected positions are turned over between the two. Tests that draw build
 * their own root and may render it again after changing a node. The sheet tests first write an
 * atlas and its plist to disk and load them into the shared frame cache, which is emptied after
 * the test.
 */
#include <gtest/gtest.h>

#include "PixelCanvas.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using namespace rendertest;

namespace {

// 20 x 20 with four quadrants: top-left red, top-right green, bottom-left blue, bottom-right white.
Texture2D* quadrants() {
    // Four different colours let a single probed pixel tell flips and turns apart, which a
    // symmetric picture would hide.
    return makeTexture(20, 20, [](int x, int y) {
        if (y < 10)
            return x < 10 ? kRed : kGreen;
        return x < 10 ? kBlue : kWhite;
    });
}

class SpritePixels : public testsupport::EngineFixture {
protected:
    // The frame cache is reached through a global instance, so frames loaded by one test would
    // still be found by name in the next. They are dropped while the engine set up by the base
    // fixture is still there.
    void TearDown() override {
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        testsupport::EngineFixture::TearDown();
    }
    PixelCanvas canvas;
};

}  // namespace

TEST_F(SpritePixels, ColourLayerFillsExactlyItsRectangle) {
    Node* root = Node::create();
    LayerColor* layer = LayerColor::create(Color4B(255, 0, 0, 255), 40, 20);
    layer->setPosition(10, 30);
    root->addChild(layer);
    canvas.render(root);
    // The layer covers x 10 to 49 and y 30 to 49. Pixel (49, 49) is therefore the last one lit and
    // x = 50 the first one outside, which catches an edge that is off by one.
    EXPECT_EQ(canvas.litBounds(), Rect(10, 30, 40, 20));
    EXPECT_EQ(canvas.at(10, 30), kRed);
    EXPECT_EQ(canvas.at(49, 49), kRed);
    EXPECT_EQ(canvas.at(50, 40), kBlack);
}

struct SpriteCase {
    const char* name;
    Vec2 anchor;
    float rotation;
    bool flipX, flipY;
    Rect bounds;         // lit area
    // World y runs up, so for a sprite covering 40 to 60 both ways the top-left quadrant is x 40
    // to 50, y 50 to 60, and (45, 55) is its middle.
    Vec2 probe;          // world pixel inside the lit area's top-left quadrant
    RGBA topLeftColour;  // what that quadrant shows
};

TEST_F(SpritePixels, SpriteAnchorRotationAndFlipsPlaceThePicture) {
    // With the anchor in the middle, a 20 x 20 picture placed at (50, 50) starts at 40. With the
    // anchor at (0, 0) it starts at 50, so both the bounds and the probe move by 10. Half and
    // quarter turns of a square keep the bounds, so there the colour alone shows whether the turn
    // happened.
    const SpriteCase cases[] = {
        {"anchor middle", {0.5f, 0.5f}, 0, false, false, {40, 40, 20, 20}, {45, 55}, kRed},
        {"anchor bottom-left", {0, 0}, 0, false, false, {50, 50, 20, 20}, {55, 65}, kRed},
        {"flip x", {0.5f, 0.5f}, 0, true, false, {40, 40, 20, 20}, {45, 55}, kGreen},
        {"flip y", {0.5f, 0.5f}, 0, false, true, {40, 40, 20, 20}, {45, 55}, kBlue},
        // A quarter turn clockwise brings the bottom-left quadrant to the top-left.
        {"rotated 90", {0.5f, 0.5f}, 90, false, false, {40, 40, 20, 20}, {45, 55}, kBlue},
        {"rotated 180", {0.5f, 0.5f}, 180, false, false, {40, 40, 20, 20}, {45, 55}, kWhite},
    };
    Texture2D* tex = quadrants();
    for (const SpriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh root for each case keeps the previous sprite out of the picture; the texture can
        // be shared because no case changes it.
        Node* root = Node::create();
        Sprite* s = Sprite::createWithTexture(tex);
        s->setAnchorPoint(c.anchor);
        s->setPosition(50, 50);
        s->setRotation(c.rotation);
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        root->addChild(s);
        canvas.render(root);
        EXPECT_EQ(canvas.litBounds(), c.bounds);
        EXPECT_EQ(canvas.at(int(c.probe.x), int(c.probe.y)), c.topLeftColour);
    }
}

TEST_F(SpritePixels, TintAndOpacityMultiplyThePicture) {
    Node* root = Node::create();
    // A white picture multiplied by the tint gives the tint itself, so the expected pixel can be
    // read straight from the colour set below.
    Sprite* s = Sprite::createWithTexture(makeTexture(10, 10, [](int, int) { return kWhite; }));
    s->setPosition(50, 50);
    s->setColor(Color3B(255, 128, 0));
    s->setOpacity(255);
    root->addChild(s);
    canvas.render(root);
    EXPECT_EQ(canvas.at(50, 50), (RGBA{255, 128, 0, 255}));
    s->setOpacity(0);
    // The same sprite is drawn a second time, so this also shows that an opacity changed between
    // two renders is picked up. The pixel falls back to the black background.
    canvas.render(root);
    EXPECT_EQ(canvas.at(50, 50), kBlack);
}

TEST_F(SpritePixels, OpacityCascadesOnlyWhenEnabled) {
    for (bool cascade : {true, false}) {
        SCOPED_TRACE(cascade ? "cascade on" : "cascade off");
        Node* root = Node::create();
        Node* parent = Node::create();
        parent->setCascadeOpacityEnabled(cascade);
        parent->setOpacity(128);
        root->addChild(parent);
        Node* middle = Node::create();
        // The middle node passes opacity on in both rounds, so the parent's flag is the one thing
        // that differs. It also makes the value travel through two levels before it reaches the
        // layer.
        middle->setCascadeOpacityEnabled(true);
        parent->addChild(middle);
        middle->addChild(LayerColor::create(Color4B(255, 255, 255, 255), 20, 20));
        canvas.render(root);
        // White at opacity 128 over black gives 255 * 128 / 255 = 128. With the cascade off the
        // layer keeps its own 255. The tolerance of 1 below allows for rounding in the blend.
        const int expected = cascade ? 128 : 255;
        EXPECT_NEAR(canvas.at(5, 5).r, expected, 1);
    }
}

// A sheet with a trimmed frame and a rotated frame, written as files like the art pipeline does.
class SheetPixels : public SpritePixels {
protected:
    // The order matters: the plist names atlas.png as its texture, so the picture is written
    // beside it before the sheet is loaded. A fatal assertion here ends the set-up at once, and
    // the test body is then not run.
    void SetUp() override {
        SpritePixels::SetUp();
        // Atlas 32 x 32: a red 10 x 10 block at (2, 2); at (16, 2) a region of 6 x 10 holding a
        // 10 x 6 picture (left half red, right half green) turned 90 degrees clockwise: its top
        // half is the picture's left half.
        Texture2D* atlas = makeTexture(32, 32, [](int x, int y) {
            if (x >= 2 && x < 12 && y >= 2 && y < 12)
                return kRed;
            // The block is 6 wide and 10 high in the atlas. Its rows 2 to 6 are red and 7 to 11
            // green, and they become columns 0 to 4 and 5 to 9 once the picture is turned back.
            if (x >= 16 && x < 22 && y >= 2 && y < 12)
                return y < 7 ? kRed : kGreen;
            return RGBA{0, 0, 0, 0};
        });
        ASSERT_TRUE(savePng(atlas, writableDir() + "atlas.png"));
        // The trimmed frame's offset follows from its source rectangle: the kept part is centred
        // at (15, 15) in a 20 x 20 picture whose centre is (10, 10), so it lies 5 right and 5
        // down, written {5,-5} because offsets count y upwards. The turned frame gives its size
        // upright, as {10,6}, although it takes up 6 x 10 in the atlas.
        writeFile(writableDir() + "sheet.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>frames</key><dict>
  <key>trimmed</key><dict>
    <key>frame</key><string>{{2,2},{10,10}}</string>
    <key>offset</key><string>{5,-5}</string>
    <key>rotated</key><false/>
    <key>sourceColorRect</key><string>{{10,10},{10,10}}</string>
    <key>sourceSize</key><string>{20,20}</string>
  </dict>
  <key>turned</key><dict>
    <key>frame</key><string>{{16,2},{10,6}}</string>
    <key>offset</key><string>{0,0}</string>
    <key>rotated</key><true/>
    <key>sourceColorRect</key><string>{{0,0},{10,6}}</string>
    <key>sourceSize</key><string>{10,6}</string>
  </dict>
</dict>
<key>metadata</key><dict><key>textureFileName</key><string>atlas.png</string></dict>
</dict></plist>)");
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(writableDir() +
                                                                             "sheet.plist"));
    }
};

TEST_F(SheetPixels, TrimmedFrameDrawsWhereTheUntrimmedPictureWould) {
    Node* root = Node::create();
    Sprite* s = Sprite::createWithSpriteFrameName("trimmed");
    ASSERT_NE(s, nullptr);
    // The content size is that of the source picture, not of the 10 x 10 part kept in the atlas.
    // Anchor and position work on this larger box.
    EXPECT_EQ(s->getContentSize(), Size(20, 20));
    s->setPosition(50, 50);  // the original picture covers 40..60 both ways
    root->addChild(s);
    canvas.render(root);
    // Offset (5, -5): the trimmed centre sits 5 right of and 5 below the picture's centre.
    EXPECT_EQ(canvas.litBounds(), Rect(50, 40, 10, 10));
    // Flipping mirrors the trimmed part inside the original box.
    s->setFlippedX(true);
    // The offset changes sign in x alone: the part's centre moves from (55, 45) to (45, 45), so
    // the lit area now starts at x = 40 and keeps its y.
    canvas.render(root);
    EXPECT_EQ(canvas.litBounds(), Rect(40, 40, 10, 10));
}

TEST_F(SheetPixels, RotatedFrameDrawsUpright) {
    Node* root = Node::create();
    Sprite* s = Sprite::createWithSpriteFrameName("turned");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(10, 6));
    s->setAnchorPoint(Vec2::ZERO);
    s->setPosition(10, 10);
    root->addChild(s);
    canvas.render(root);
    // Drawn without turning the region back, the lit area would be 6 wide and 10 high. Upright,
    // red fills x 10 to 14 and green x 15 to 19, which the two probes below hit.
    EXPECT_EQ(canvas.litBounds(), Rect(10, 10, 10, 6));
    EXPECT_EQ(canvas.at(12, 12), kRed);
    EXPECT_EQ(canvas.at(17, 14), kGreen);
}

// Works on the sprite alone, without rendering. The content size must follow the frame from 20 x
// 20 to 10 x 6, and a name that is not in the cache must leave the current frame in place.
TEST_F(SheetPixels, ChangingTheFrameChangesPictureAndSize) {
    Sprite* s = Sprite::createWithSpriteFrameName("trimmed");
    ASSERT_NE(s, nullptr);
    SpriteFrame* turned = SpriteFrameCache::getInstance()->getSpriteFrameByName("turned");
    s->setSpriteFrame(turned);
    EXPECT_EQ(s->getContentSize(), Size(10, 6));
    EXPECT_TRUE(s->isFrameDisplayed(turned));
    s->setSpriteFrame("no such frame");  // kept
    EXPECT_TRUE(s->isFrameDisplayed(turned));
}

TEST_F(SpritePixels, NineSliceCornersKeepTheirSize) {
    // 30 x 30: 10-pixel corners red, edges green, centre blue.
    Texture2D* tex = makeTexture(30, 30, [](int x, int y) {
        const bool edgeX = x < 10 || x >= 20, edgeY = y < 10 || y >= 20;
        if (edgeX && edgeY)
            return kRed;
        if (edgeX || edgeY)
            return kGreen;
        return kBlue;
    });
    // The second rectangle is the stretchable centre. Taking x 10 to 20 out of a width of 30
    // leaves a 10-pixel cap on each side, and the same holds vertically.
    Scale9Sprite* panel = Scale9Sprite::createWithSpriteFrame(
        SpriteFrame::create(tex, Rect(0, 0, 30, 30)), Rect(10, 10, 10, 10));
    ASSERT_NE(panel, nullptr);
    panel->setPreferredSize(Size(80, 60));
    panel->setAnchorPoint(Vec2::ZERO);
    panel->setPosition(10, 20);
    Node* root = Node::create();
    root->addChild(panel);
    canvas.render(root);
    EXPECT_EQ(canvas.litBounds(), Rect(10, 20, 80, 60));
    // The probes sit on both sides of the seams. A panel of 80 x 60 at (10, 20) has its centre at
    // x 20 to 79 and y 30 to 69, so x = 19 is still a corner column while x = 20 is already
    // stretched.
    const struct {
        int x, y;
        RGBA colour;
    } probes[] = {{10, 20, kRed},   {19, 29, kRed},  {20, 29, kGreen}, {79, 25, kGreen},
                  {80, 20, kRed},   {89, 79, kRed},  {50, 50, kBlue},  {15, 50, kGreen},
                  {50, 75, kGreen}, {20, 30, kBlue}, {79, 69, kBlue},  {80, 70, kRed}};
    for (const auto& p : probes) {
        EXPECT_EQ(canvas.at(p.x, p.y), p.colour) << "at " << p.x << "," << p.y;
    }
    // Smaller than its caps: the caps shrink in proportion and nothing spills out.
    panel->setPreferredSize(Size(10, 10));
    // The two caps need 20 pixels but get 10, so each shrinks to 5 and the centre vanishes. The
    // corner then covers x 10 to 14 and y 20 to 24, which holds the probe (12, 22).
    canvas.render(root);
    EXPECT_EQ(canvas.litBounds(), Rect(10, 20, 10, 10));
    EXPECT_EQ(canvas.at(12, 22), kRed);
}

TEST_F(SpritePixels, ClippingShowsOnlyTheStencilRectangleAndNestedClipsIntersect) {
    Node* root = Node::create();
    DrawNode* stencil = DrawNode::create();
    // The stencil is drawn in black and the result is still red, so it is its shape that counts
    // and its own colour does not show.
    stencil->drawSolidRect(Vec2(0, 0), Vec2(30, 30), Color4F::BLACK);
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setPosition(10, 10);
    root->addChild(clip);
    LayerColor* fill = LayerColor::create(Color4B(255, 0, 0, 255), 100, 100);
    // Cancels the clip's position of (10, 10), so the fill covers the whole 100 x 100 canvas and
    // the clip alone decides what is lit.
    fill->setPosition(-10, -10);
    clip->addChild(fill);
    canvas.render(root);
    EXPECT_EQ(canvas.litBounds(), Rect(10, 10, 30, 30));

    // An inner clip from (20, 20) to (60, 60) in world space shows only the overlap.
    DrawNode* innerStencil = DrawNode::create();
    innerStencil->drawSolidRect(Vec2(10, 10), Vec2(50, 50), Color4F::BLACK);
    ClippingNode* inner = ClippingNode::create(innerStencil);
    clip->addChild(inner);
    LayerColor* green = LayerColor::create(Color4B(0, 255, 0, 255), 100, 100);
    green->setPosition(-10, -10);
    inner->addChild(green);
    canvas.render(root);
    EXPECT_EQ(canvas.at(25, 25), kGreen);
    // (15, 15) lies in the outer clip but not the inner one, so the red fill stays. (45, 45) lies
    // in the inner clip but outside the outer one, which ends at 40, so nothing is drawn there.
    EXPECT_EQ(canvas.at(15, 15), kRed);
    EXPECT_EQ(canvas.at(45, 45), kBlack);
    Rect world;
    ASSERT_TRUE(inner->getWorldClippingRect(world));
    // This is the inner node's own rectangle, not cut by its parent: the visible overlap would be
    // 20 x 20. The intersection happens when drawing.
    EXPECT_EQ(world, Rect(20, 20, 40, 40));

    // A stencil that draws nothing lets nothing through.
    stencil->clear();
    // Emptying the outer stencil hides the inner clip as well, though the inner stencil still has
    // its rectangle.
    canvas.render(root);
    EXPECT_EQ(canvas.litBounds(), Rect());
}

TEST_F(SpritePixels, SpritesOfOneTextureGoOutInOneGeometryCall) {
    Texture2D* tex = quadrants();
    Node* root = Node::create();
    for (int i = 0; i < 20; ++i) {
        Sprite* s = Sprite::createWithTexture(tex);
        s->setPosition(10.f + i * 4, 50);
        // Each sprite gets its own angle and place, so the single call expected below shows that
        // differing transforms do not break a batch.
        s->setRotation(i * 7.f);
        root->addChild(s);
    }
    canvas.render(root);
    EXPECT_EQ(canvas.renderer()->getLastFrameDrawCalls(), 1);
    // A plain-colour layer between them splits the batch in order.
    LayerColor* layer = LayerColor::create(Color4B(0, 0, 255, 255), 5, 5);
    root->addChild(layer);
    // This sprite uses the first batch's texture but cannot join it, since it must be painted
    // after the layer. That makes three calls: sprites, layer, sprite.
    root->addChild(Sprite::createWithTexture(tex));
    canvas.render(root);
    EXPECT_EQ(canvas.renderer()->getLastFrameDrawCalls(), 3);
}

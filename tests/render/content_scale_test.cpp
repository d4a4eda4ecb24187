/*
 * Checks that the director's content scale factor turns texture pixels into points, both in a
 * node's reported size and in the geometry it draws. For each factor a plain sprite and a
 * nine-slice sprite are visited with a renderer that records vertex positions instead of drawing,
 * and the box around those positions is compared with the expected size.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PixelCanvas.h"
#include "engine/base/Director.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

// Keeps every vertex position it is asked to draw.
class CapturingRenderer : public Renderer {
public:
    void drawTriangles(const Texture2D*, const Vertex2D* v, int n, const int*, int) override {
        for (int i = 0; i < n; ++i)
            positions.push_back(v[i].position);
    }
    void pushClipRect(const Rect&) override {}
    void popClipRect() override {}
    std::vector<Vec2> positions;
};

// Starts from the first point, so the list must not be empty; the test asserts that before each
// call.
Rect bounds(const std::vector<Vec2>& points) {
    float x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (const Vec2& p : points) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

class ContentScaleTest : public testsupport::EngineFixture {
protected:
    Texture2D* picture() {
        std::vector<uint8_t> pixels(64 * 32 * 4, 255);
        return Texture2D::createWithRGBA(pixels.data(), 64, 32);
    }
};

}  // namespace

TEST_F(ContentScaleTest, PicturesAreSizedAndDrawnInPoints) {
    struct Case {
        float factor;
        Size points;
    };
    // Points are pixels divided by the factor: 64x32 at 0.5 gives 128x64, and at 2 gives 32x16.
    for (const Case& c :
         {Case{1.f, Size(64, 32)}, Case{0.5f, Size(128, 64)}, Case{2.f, Size(32, 16)}}) {
        SCOPED_TRACE(c.factor);
        Director::getInstance()->setContentScaleFactor(c.factor);
        Sprite* s = Sprite::createWithTexture(picture());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getContentSize(), c.points);
        // With the anchor at the corner and an identity transform, the drawn box starts at (0, 0).
        s->setAnchorPoint(Vec2::ZERO);
        CapturingRenderer r;
        s->visit(&r, AffineTransform::identity());
        ASSERT_EQ(r.positions.size(), 4u);
        EXPECT_EQ(bounds(r.positions), Rect(Vec2::ZERO, c.points));

        Scale9Sprite* panel = Scale9Sprite::createWithSpriteFrame(
            SpriteFrame::create(picture(), Rect(0, 0, 64, 32)), Rect::ZERO);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getContentSize(), c.points);
        panel->setAnchorPoint(Vec2::ZERO);
        panel->setContentSize(Size(300, 200));
        // Positions accumulate, so the panel gets a recorder of its own.
        CapturingRenderer r9;
        panel->visit(&r9, AffineTransform::identity());
        ASSERT_FALSE(r9.positions.empty());
        // A size set by hand is already in points, so the factor must not change it.
        EXPECT_EQ(bounds(r9.positions), Rect(0, 0, 300, 200));
    }
}

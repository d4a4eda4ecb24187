#include <gtest/gtest.h>

#include "PixelCanvas.h"
#include "engine/render/Renderer.h"

using namespace engine;
using namespace rendertest;

namespace {

class TurningPicture : public testsupport::EngineFixture {};

}  // namespace

// The menu's glow, a picture stored turned by a quarter in its sheet, caught a pixel short of
// upright while it turns: one triangle of its quad is split, the other is not, and the software
// renderer took the pair for one rectangle of negative size (and crashed). Output pixels of the
// case as it was seen, drawn on an output of the same size.
TEST_F(TurningPicture, AQuadAPixelShortOfUprightDrawsAsTwoTrianglesInSoftware) {
    const int w = 993, h = 1765;
    PixelCanvas canvas(w, h);
    Texture2D* sheet = makeTexture(1664, 1576, [](int, int) { return kWhite; });
    ASSERT_NE(sheet, nullptr);
    // World y counts from the bottom: output y = h - world y.
    auto at = [&](float x, float outY, float u, float v) {
        return Vertex2D{Vec2(x, h - outY), Vec2(u, v), Color4B(255, 255, 255, 142)};
    };
    const Vertex2D quad[4] = {
        at(-49, -16, 0.001201923f, 0.716370583f), at(-49, 1076, 0.128004804f, 0.716370583f),
        at(1042, -16, 0.001201923f, 0.582487285f), at(1042, 1075, 0.128004804f, 0.582487285f)};
    const int indices[6] = {0, 1, 2, 2, 1, 3};
    for (int frame = 0; frame < 3; ++frame) {
        canvas.renderer()->beginFrame();
        canvas.renderer()->drawTriangles(sheet, quad, 4, indices, 6);
        canvas.renderer()->pushClipRect(Rect(0, 0, 500, 500));
        canvas.renderer()->popClipRect();
        canvas.renderer()->endFrame();
    }
    std::vector<uint8_t> rgba;
    int rw = 0, rh = 0;
    ASSERT_TRUE(canvas.renderer()->readPixels(rgba, rw, rh));
    // The quad covers the top of the output to its right edge: its pixels are lit, the
    // bottom's are not.
    auto lit = [&](int x, int y) { return rgba[(static_cast<std::size_t>(y) * rw + x) * 4] > 0; };
    EXPECT_TRUE(lit(10, 10));
    EXPECT_TRUE(lit(980, 1000));
    EXPECT_TRUE(lit(500, 500));
    EXPECT_FALSE(lit(500, 1500));
}

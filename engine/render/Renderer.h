#pragma once

#include "engine/math/Color.h"
#include "engine/math/Geometry.h"

namespace engine {

class Texture2D;

// One corner of a drawn triangle: world position, texture coordinate (0..1) and colour.
struct Vertex2D {
    Vec2 position;
    Vec2 texCoord;
    Color4B color;
};

// How drawn colour combines with what is already there: Alpha is the usual "over" blend of
// straight-alpha colour; Additive adds colour times alpha (glows, sparks).
enum class BlendMode { Alpha, Additive };

// What nodes draw through. Positions are in world (design) space; the back end maps them to its
// target. A null texture draws plain colour.
class Renderer {
public:
    virtual ~Renderer() = default;
    // Called by the director around the drawing of each frame.
    virtual void beginFrame() {}
    virtual void endFrame() {}
    virtual void drawTriangles(const Texture2D* texture, const Vertex2D* vertices, int vertexCount,
                               const int* indices, int indexCount) = 0;
    // Clipping rectangles nest: each one is intersected with the one before.
    virtual void pushClipRect(const Rect& worldRect) = 0;
    virtual void popClipRect() = 0;

    // Two triangles for a quad given in the order bottom-left, bottom-right, top-left, top-right.
    void drawQuad(const Texture2D* texture, const Vertex2D quad[4]);

    // The blend mode of the draws that follow; a node that changes it restores it after drawing.
    // A back end that cannot blend additively draws with Alpha.
    virtual void setBlendMode(BlendMode mode) { _blendMode = mode; }
    BlendMode getBlendMode() const { return _blendMode; }

    // The colour around the game when the window's shape differs from the game's (letterbox
    // bars). Back ends without a window ignore it.
    virtual void setLetterboxColor(const Color4B&) {}

protected:
    BlendMode _blendMode = BlendMode::Alpha;
};

// Draws nothing; counts what it was asked to draw, for tests and headless runs.
class NullRenderer : public Renderer {
public:
    void drawTriangles(const Texture2D*, const Vertex2D*, int, const int*,
                       int indexCount) override {
        ++drawCalls;
        triangles += indexCount / 3;
    }
    void pushClipRect(const Rect&) override { ++clipDepth; }
    void popClipRect() override { --clipDepth; }

    long drawCalls = 0;
    long triangles = 0;
    int clipDepth = 0;
};

}  // namespace engine

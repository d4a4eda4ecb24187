#pragma once

#include <vector>

#include "engine/math/Color.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {

// Plain-colour shapes kept as triangles in the node's space and drawn each frame until cleared.
// Lines are drawn `lineWidth` points wide (default 1).
class DrawNode : public Node {
public:
    static DrawNode* create(float lineWidth = 1.f);

    void drawDot(const Vec2& pos, float radius, const Color4F& color);
    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);
    // A line with round ends of the given radius (half its width).
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    // Filled (convex) polygon with an optional border of borderWidth points.
    void drawPolygon(const Vec2* vertices, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawSolidPoly(const Vec2* vertices, int count, const Color4F& color);
    void drawPoly(const Vec2* vertices, int count, bool closePolygon, const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, float angle, int segments,
                         const Color4F& color);
    // Outline circle; drawLineToCenter adds the radius at `angle` (radians).
    void drawCircle(const Vec2& center, float radius, float angle, int segments,
                    bool drawLineToCenter, const Color4F& color);
    void drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color);
    void clear();

    void setLineWidth(float width) { _lineWidth = width; }
    float getLineWidth() const { return _lineWidth; }
    // The bounding rectangle of everything drawn, in the node's space; false when empty.
    bool getDrawnBounds(Rect& out) const;
    bool isEmpty() const { return _vertices.empty(); }

    void draw(Renderer* renderer, const AffineTransform& transform) override;
    std::string describe() const override { return "DrawNode"; }

protected:
    DrawNode() = default;

private:
    void addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color);
    void addQuadLine(const Vec2& from, const Vec2& to, float halfWidth, const Color4B& color);

    float _lineWidth = 1.f;
    std::vector<Vertex2D> _vertices;  // local positions, three per triangle
    std::vector<Vertex2D> _scratch;
    std::vector<int> _indices;
};

}  // namespace engine

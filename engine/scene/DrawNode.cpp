/*
 * Turns shapes into coloured triangles in the node's own space and keeps them until clear. Filled
 * shapes become fans and lines become thin quads, all appended through addTriangle, so later
 * shapes follow earlier ones. draw applies the transform, tint and opacity to a scratch copy,
 * leaving the stored vertices as they were. getDrawnBounds reads the same vertices, which is how a
 * ClippingNode measures its stencil.
 */
#include "engine/scene/DrawNode.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979323846f;
}

DrawNode* DrawNode::create(float lineWidth) {
    auto* d = new DrawNode();
    d->init();
    d->_lineWidth = lineWidth;
    d->autorelease();
    return d;
}

void DrawNode::addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color) {
    _vertices.push_back({a, Vec2::ZERO, color});
    _vertices.push_back({b, Vec2::ZERO, color});
    _vertices.push_back({c, Vec2::ZERO, color});
}

// Offsets both ends by a normal of length halfWidth and fills the quad with two triangles. From
// (0, 0) to (10, 0) with halfWidth 2, the corners are (0, 2), (0, -2), (10, 2) and (10, -2).
void DrawNode::addQuadLine(const Vec2& from, const Vec2& to, float halfWidth,
                           const Color4B& color) {
    Vec2 d = to - from;
    float len = d.length();
    // Equal ends have no direction, and the division below would be by zero.
    if (len <= 0.f)
        return;
    Vec2 n(-d.y / len * halfWidth, d.x / len * halfWidth);
    addTriangle(from + n, from - n, to + n, color);
    addTriangle(to + n, from - n, to - n, color);
}

void DrawNode::drawDot(const Vec2& pos, float radius, const Color4F& color) {
    drawSolidCircle(pos, radius, 0.f, 24, color);
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color) {
    addQuadLine(from, to, _lineWidth / 2.f, color.toColor4B());
}

// The discs round off the ends, and they still show when both ends coincide and the quad is
// skipped.
void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    addQuadLine(from, to, radius, color.toColor4B());
    drawSolidCircle(from, radius, 0.f, 16, color);
    drawSolidCircle(to, radius, 0.f, 16, color);
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& dest, const Color4F& color) {
    // origin and dest are opposite corners, and either may be the lower one.
    const Vec2 pts[4] = {origin, {dest.x, origin.y}, dest, {origin.x, dest.y}};
    drawPoly(pts, 4, true, color);
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& dest, const Color4F& color) {
    const Vec2 pts[4] = {origin, {dest.x, origin.y}, dest, {origin.x, dest.y}};
    drawSolidPoly(pts, 4, color);
}

void DrawNode::drawSolidPoly(const Vec2* v, int count, const Color4F& color) {
    if (!v || count < 3)
        return;
    const Color4B c = color.toColor4B();
    // A fan around v[0] gives count - 2 triangles: five points make (0, 1, 2), (0, 2, 3) and (0,
    // 3, 4). The outline should be convex for the fan to match it.
    for (int i = 1; i + 1 < count; ++i)
        addTriangle(v[0], v[i], v[i + 1], c);
}

void DrawNode::drawPoly(const Vec2* v, int count, bool closePolygon, const Color4F& color) {
    if (!v || count < 2)
        return;
    const Color4B c = color.toColor4B();
    for (int i = 0; i + 1 < count; ++i)
        addQuadLine(v[i], v[i + 1], _lineWidth / 2.f, c);
    // With two points the closing line would only repeat the first one.
    if (closePolygon && count > 2)
        addQuadLine(v[count - 1], v[0], _lineWidth / 2.f, c);
}

void DrawNode::drawPolygon(const Vec2* v, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    if (!v || count < 3)
        return;
    if (fillColor.a > 0.f)
        drawSolidPoly(v, count, fillColor);
    // Added after the fill so that it lies on top. borderWidth is passed as the half width, so 2
    // gives a band 4 across, centred on the edge.
    if (borderWidth > 0.f && borderColor.a > 0.f) {
        const Color4B c = borderColor.toColor4B();
        for (int i = 0; i < count; ++i)
            addQuadLine(v[i], v[(i + 1) % count], borderWidth, c);
    }
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, int segments,
                               const Color4F& color) {
    if (radius <= 0.f)
        return;
    // Fewer than three segments would enclose no area.
    segments = std::max(segments, 3);
    const Color4B c = color.toColor4B();
    Vec2 prev = center + Vec2(std::cos(angle), std::sin(angle)) * radius;
    // Runs up to and including segments, so the last triangle returns to the starting angle and
    // closes the disc. With angle 0, radius 10 and 4 segments, the rim goes through (10, 0), (0,
    // 10), (-10, 0) and (0, -10).
    for (int i = 1; i <= segments; ++i) {
        float a = angle + 2.f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        Vec2 p = center + Vec2(std::cos(a), std::sin(a)) * radius;
        addTriangle(center, prev, p, c);
        prev = p;
    }
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, int segments,
                          bool drawLineToCenter, const Color4F& color) {
    if (radius <= 0.f)
        return;
    segments = std::max(segments, 3);
    std::vector<Vec2> pts;
    // Stops one short of the full turn, because drawPoly adds the closing edge.
    for (int i = 0; i < segments; ++i) {
        float a = angle + 2.f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        pts.push_back(center + Vec2(std::cos(a), std::sin(a)) * radius);
    }
    drawPoly(pts.data(), segments, true, color);
    if (drawLineToCenter)
        drawLine(center, pts[0], color);
}

void DrawNode::drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color) {
    addTriangle(p1, p2, p3, color.toColor4B());
}

void DrawNode::clear() {
    _vertices.clear();
}

bool DrawNode::getDrawnBounds(Rect& out) const {
    if (_vertices.empty())
        return false;
    // Starts from a real vertex rather than zero, so shapes away from the origin do not stretch
    // the box to it. Line thickness is included: a line from (0, 0) to (10, 0) of width 2 gives
    // Rect(0, -1, 10, 2).
    float x0 = _vertices[0].position.x, x1 = x0, y0 = _vertices[0].position.y, y1 = y0;
    for (const Vertex2D& v : _vertices) {
        x0 = std::min(x0, v.position.x);
        x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y);
        y1 = std::max(y1, v.position.y);
    }
    out = Rect(x0, y0, x1 - x0, y1 - y0);
    return true;
}

void DrawNode::draw(Renderer* renderer, const AffineTransform& t) {
    if (!renderer || _vertices.empty() || _displayedOpacity == 0)
        return;
    _scratch.resize(_vertices.size());
    const float opacity = _displayedOpacity / 255.f;
    for (std::size_t i = 0; i < _vertices.size(); ++i) {
        const Vertex2D& v = _vertices[i];
        _scratch[i].position = t.apply(v.position);
        _scratch[i].texCoord = Vec2::ZERO;
        // Integer scaling where 255 leaves a channel unchanged: 200 tinted by 128 gives 25600 /
        // 255 = 100. Alpha is rounded instead of cut off.
        _scratch[i].color = Color4B(static_cast<uint8_t>(v.color.r * _displayedColor.r / 255),
                                    static_cast<uint8_t>(v.color.g * _displayedColor.g / 255),
                                    static_cast<uint8_t>(v.color.b * _displayedColor.b / 255),
                                    static_cast<uint8_t>(std::lround(v.color.a * opacity)));
    }
    // Vertices are not shared, so index i is simply i, and the list changes only when the vertex
    // count does.
    if (_indices.size() != _vertices.size()) {
        _indices.resize(_vertices.size());
        for (std::size_t i = 0; i < _indices.size(); ++i)
            _indices[i] = static_cast<int>(i);
    }
    renderer->drawTriangles(nullptr, _scratch.data(), static_cast<int>(_scratch.size()),
                            _indices.data(), static_cast<int>(_indices.size()));
}

}  // namespace engine

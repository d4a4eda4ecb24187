/*
 * Supplies the float vector, size and rectangle values used for layout and hit testing. A
 * rectangle is an origin plus a size, and its edges are worked out from these on demand, so
 * changing either field needs no other update. Equality is exact throughout; compare computed
 * positions with a tolerance instead.
 */
#pragma once

#include <cmath>

namespace engine {

struct Vec2 {
    float x = 0.f;
    float y = 0.f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(const Vec2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }

    float length() const { return std::sqrt(x * x + y * y); }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    // Tests each axis by itself, so the accepted area is a square and not a circle: with tolerance
    // 1, an offset of (1, 1) passes although its length is about 1.41.
    bool fuzzyEquals(const Vec2& o, float tolerance) const {
        return std::fabs(x - o.x) <= tolerance && std::fabs(y - o.y) <= tolerance;
    }

    static const Vec2 ZERO;
    static const Vec2 ANCHOR_MIDDLE;
    static const Vec2 ANCHOR_BOTTOM_LEFT;
};
inline constexpr Vec2 Vec2::ZERO{0.f, 0.f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
inline constexpr Vec2 Vec2::ANCHOR_BOTTOM_LEFT{0.f, 0.f};

using Point = Vec2;

struct Size {
    float width = 0.f;
    float height = 0.f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}

    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr Size operator/(float s) const { return {width / s, height / s}; }
    constexpr bool operator==(const Size& o) const {
        return width == o.width && height == o.height;
    }
    constexpr bool operator!=(const Size& o) const { return !(*this == o); }

    static const Size ZERO;
};
inline constexpr Size Size::ZERO{0.f, 0.f};

struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    constexpr float getMinX() const { return origin.x; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMidX() const { return origin.x + size.width / 2.f; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMaxY() const { return origin.y + size.height; }
    constexpr float getMidY() const { return origin.y + size.height / 2.f; }

    // All four edges count as inside, so a point on the border shared by two adjacent rectangles
    // is in both.
    constexpr bool containsPoint(const Vec2& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // Rectangles that only touch also count as intersecting, unlike in intersection(), which gives
    // them zero size.
    constexpr bool intersectsRect(const Rect& r) const {
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    // The overlap of two rectangles; zero size when they do not overlap.
    Rect intersection(const Rect& r) const {
        // The overlap runs from the larger of the minimums to the smaller of the maximums. For (0,
        // 0, 10, 10) and (6, 4, 10, 10) that is 6 to 10 by 4 to 10, giving (6, 4, 4, 6).
        float x0 = origin.x > r.origin.x ? origin.x : r.origin.x;
        float y0 = origin.y > r.origin.y ? origin.y : r.origin.y;
        float x1 = getMaxX() < r.getMaxX() ? getMaxX() : r.getMaxX();
        float y1 = getMaxY() < r.getMaxY() ? getMaxY() : r.getMaxY();
        // Checked on both axes so that a gap never yields a negative width or height. The origin
        // is still filled in, so the result need not equal ZERO.
        if (x1 <= x0 || y1 <= y0)
            return Rect(x0, y0, 0.f, 0.f);
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }

    static const Rect ZERO;
};
inline constexpr Rect Rect::ZERO{0.f, 0.f, 0.f, 0.f};

}  // namespace engine

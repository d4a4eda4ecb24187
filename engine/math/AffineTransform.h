#pragma once

#include "engine/math/Geometry.h"

namespace engine {

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f;
    float tx = 0.f, ty = 0.f;

    constexpr Vec2 apply(const Vec2& p) const {
        return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
    }
    // Vectors ignore the translation.
    constexpr Vec2 applyToVector(const Vec2& v) const {
        return {a * v.x + c * v.y, b * v.x + d * v.y};
    }

    constexpr AffineTransform concat(const AffineTransform& t) const {
        // Result applies *this first, then t.
        return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
                c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
    }
    AffineTransform inverse() const {
        float det = a * d - b * c;
        if (det == 0.f)
            return {};
        float id = 1.f / det;
        return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
    }
    Rect applyToRect(const Rect& r) const;

    static constexpr AffineTransform identity() { return {}; }
    static constexpr AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
};

}  // namespace engine

#pragma once

#include "engine/math/Geometry.h"

namespace engine {

// Where a (possibly trimmed, possibly rotated) picture sits in its texture: the arithmetic
// shared by sprite frames, sprites and nine-slice sprites. See SpriteFrame for the meaning.
struct FrameGeometry {
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size original;
    float textureWidth = 1.f;
    float textureHeight = 1.f;

    // The trimmed picture inside the original picture, origin bottom-left, y up.
    Rect trimmedInOriginal() const {
        return Rect((original.width - rect.size.width) / 2.f + offset.x,
                    (original.height - rect.size.height) / 2.f + offset.y, rect.size.width,
                    rect.size.height);
    }
    // Texture coordinate (0..1, origin top-left) of a point of the original picture.
    Vec2 texCoord(const Vec2& p) const {
        const Rect trimmed = trimmedInOriginal();
        const float u = p.x - trimmed.origin.x;   // from the picture's left
        const float v = trimmed.getMaxY() - p.y;  // from the picture's top
        float tx, ty;
        if (rotated) {
            // Stored turned 90 degrees clockwise: the picture's left column is the region's
            // top row and its top row the region's right column.
            tx = rect.origin.x + (rect.size.height - v);
            ty = rect.origin.y + u;
        } else {
            tx = rect.origin.x + u;
            ty = rect.origin.y + v;
        }
        return Vec2(tx / textureWidth, ty / textureHeight);
    }
};

}  // namespace engine

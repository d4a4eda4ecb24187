/*
 * Builds frames that hold a counted reference to their texture, and answers placement and texture
 * coordinate questions by copying the frame's fields into a FrameGeometry, which does the
 * arithmetic.
 */
#include "engine/render/SpriteFrame.h"

#include "engine/render/FrameGeometry.h"

namespace engine {

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect) {
    // An untrimmed picture: zero offset and an original size equal to the rectangle's.
    return create(texture, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated,
                                 const Vec2& offset, const Size& originalSize) {
    if (!texture)
        return nullptr;
    auto* f = new SpriteFrame();
    assignRetained(f->_texture, texture);
    f->_rect = rect;
    f->_rotated = rotated;
    f->_offset = offset;
    f->_originalSize = originalSize;
    // The caller gets no reference of its own; whoever keeps the frame must retain it, as
    // SpriteFrameCache::addSpriteFrame does.
    f->autorelease();
    return f;
}

SpriteFrame::~SpriteFrame() {
    if (_texture)
        _texture->release();
}

namespace {
FrameGeometry geometryOf(const SpriteFrame& f) {
    FrameGeometry g;
    g.rect = f.getRect();
    g.rotated = f.isRotated();
    g.offset = f.getOffset();
    g.original = f.getOriginalSize();
    // Without a texture the sizes keep FrameGeometry's defaults.
    if (f.getTexture()) {
        g.textureWidth = static_cast<float>(f.getTexture()->getPixelsWide());
        g.textureHeight = static_cast<float>(f.getTexture()->getPixelsHigh());
    }
    return g;
}
}  // namespace

Rect SpriteFrame::getTrimmedRectInOriginal() const {
    return geometryOf(*this).trimmedInOriginal();
}

Vec2 SpriteFrame::texCoordForPoint(const Vec2& p) const {
    return geometryOf(*this).texCoord(p);
}

}  // namespace engine

#pragma once

#include "engine/base/Ref.h"
#include "engine/math/Geometry.h"
#include "engine/render/Texture2D.h"

namespace engine {

// A region of a texture that a sprite shows. rect is the trimmed picture in texture pixels
// (origin top-left) with its upright width and height; when rotated, the region is stored
// turned 90 degrees clockwise in the texture and so occupies rect.size.height x rect.size.width
// there. offset moves the trimmed picture's centre from the original picture's centre (y up);
// originalSize is the picture's size before trimming.
class SpriteFrame : public Ref {
public:
    static SpriteFrame* create(Texture2D* texture, const Rect& rect);
    static SpriteFrame* create(Texture2D* texture, const Rect& rect, bool rotated,
                               const Vec2& offset, const Size& originalSize);
    ~SpriteFrame() override;

    Texture2D* getTexture() const { return _texture; }
    const Rect& getRect() const { return _rect; }
    bool isRotated() const { return _rotated; }
    const Vec2& getOffset() const { return _offset; }
    const Size& getOriginalSize() const { return _originalSize; }
    // The trimmed picture's place inside the original picture, origin bottom-left, y up.
    Rect getTrimmedRectInOriginal() const;
    // Texture coordinate (0..1, origin top-left) of a point of the original picture given in its
    // own space (origin bottom-left, y up). Points outside the trimmed rectangle extrapolate.
    Vec2 texCoordForPoint(const Vec2& originalPoint) const;

private:
    SpriteFrame() = default;

    Texture2D* _texture = nullptr;
    Rect _rect;
    bool _rotated = false;
    Vec2 _offset;
    Size _originalSize;
};

}  // namespace engine

/*
 * Draws a picture stretched to the node's content size by cutting it into up to nine cells, or one
 * when slicing is off. The factories pass through the init functions to initWithSpriteFrame and
 * setSpriteFrame, which store the frame and may take the content size from it. Cap insets are
 * resolved by effectiveInsets whenever they are needed, and draw rebuilds all geometry on each
 * call, so a change of size, insets or flip needs no invalidation. Sizes and insets are handled in
 * points here, while the frame's own rectangles are in pixels.
 */
#include "engine/scene/Scale9Sprite.h"

#include <algorithm>

#include "engine/base/Autorelease.h"
#include "engine/render/ContentScale.h"
#include "engine/render/FrameGeometry.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace engine {

Scale9Sprite::Scale9Sprite() {
    _anchorPoint = Vec2::ANCHOR_MIDDLE;
}

Scale9Sprite::~Scale9Sprite() {
    if (_frame)
        _frame->release();
}

bool Scale9Sprite::init() {
    return true;
}

Scale9Sprite* Scale9Sprite::create() {
    auto* s = new Scale9Sprite();
    return autoreleasedOrNull(s, s->init());
}

Scale9Sprite* Scale9Sprite::create(const std::string& filename, const Rect& capInsets) {
    auto* s = new Scale9Sprite();
    return autoreleasedOrNull(s, s->initWithFile(filename, capInsets));
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& frameName,
                                                      const Rect& capInsets) {
    auto* s = new Scale9Sprite();
    return autoreleasedOrNull(s, s->initWithSpriteFrameName(frameName, capInsets));
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    auto* s = new Scale9Sprite();
    return autoreleasedOrNull(s, s->initWithSpriteFrame(frame, capInsets));
}

// Wraps the whole texture in a new frame, so files and named frames share one setup path. A failed
// load returns before any member is changed.
bool Scale9Sprite::initWithFile(const std::string& filename, const Rect& capInsets) {
    Texture2D* t = TextureCache::getInstance()->addImage(filename);
    if (!t)
        return false;
    _sourceName = filename;
    return initWithSpriteFrame(SpriteFrame::create(t, Rect(Vec2::ZERO, t->getContentSize())),
                               capInsets);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& frameName, const Rect& capInsets) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!f)
        return false;
    _sourceName = frameName;
    return initWithSpriteFrame(f, capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame)
        return false;
    init();
    _capInsets = capInsets;
    // Zeroing the size makes setSpriteFrame adopt the picture's size, even when the sprite is
    // initialised again.
    _contentSize = Size::ZERO;
    return setSpriteFrame(frame);
}

bool Scale9Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame)
        return false;
    assignRetained(_frame, frame);
    // One missing dimension is enough to replace both, so a size of 100 by 0 becomes the picture's
    // full size.
    if (_contentSize.width <= 0.f || _contentSize.height <= 0.f) {
        setContentSize(getOriginalSize());
    }
    return true;
}

Size Scale9Sprite::getOriginalSize() const {
    return _frame ? _frame->getOriginalSize() / contentScaleFactor() : Size::ZERO;
}

// The middle third is used only when origin and size are both unset: a 30 by 60 picture gives
// origin (10, 20) and size (10, 20). An empty rectangle with a non-zero origin is returned as it
// is.
Rect Scale9Sprite::effectiveInsets() const {
    const Size o = getOriginalSize();
    if (_capInsets.size.width <= 0.f && _capInsets.size.height <= 0.f &&
        _capInsets.origin == Vec2::ZERO) {
        return Rect(o.width / 3.f, o.height / 3.f, o.width / 3.f, o.height / 3.f);
    }
    return _capInsets;
}

float Scale9Sprite::getInsetLeft() const {
    return effectiveInsets().origin.x;
}
float Scale9Sprite::getInsetTop() const {
    return effectiveInsets().origin.y;
}
float Scale9Sprite::getInsetRight() const {
    Rect r = effectiveInsets();
    return getOriginalSize().width - r.getMaxX();
}
float Scale9Sprite::getInsetBottom() const {
    Rect r = effectiveInsets();
    return getOriginalSize().height - r.getMaxY();
}

// Keeps the right cap fixed by resizing the centre. On a picture 30 wide with default insets,
// setting 5 keeps right at 10 and makes the centre 15 wide. Storing the result also fixes the
// default thirds of the other axis as explicit insets.
void Scale9Sprite::setInsetLeft(float v) {
    const float right = getInsetRight();
    Rect r = effectiveInsets();
    r.origin.x = v;
    r.size.width = getOriginalSize().width - v - right;
    _capInsets = r;
}

void Scale9Sprite::setInsetRight(float v) {
    Rect r = effectiveInsets();
    r.size.width = getOriginalSize().width - r.origin.x - v;
    _capInsets = r;
}

void Scale9Sprite::setInsetTop(float v) {
    const float bottom = getInsetBottom();
    Rect r = effectiveInsets();
    r.origin.y = v;
    r.size.height = getOriginalSize().height - v - bottom;
    _capInsets = r;
}

// The origin measures the top cap, so changing only the height leaves that cap alone.
void Scale9Sprite::setInsetBottom(float v) {
    Rect r = effectiveInsets();
    r.size.height = getOriginalSize().height - r.origin.y - v;
    _capInsets = r;
}

void Scale9Sprite::draw(Renderer* renderer, const AffineTransform& t) {
    if (!renderer || !_frame || !_frame->getTexture() || _displayedOpacity == 0)
        return;
    const float W = _contentSize.width, H = _contentSize.height;
    if (W <= 0.f || H <= 0.f)
        return;
    FrameGeometry g;
    g.rect = _frame->getRect();
    g.rotated = _frame->isRotated();
    g.offset = _frame->getOffset();
    g.original = _frame->getOriginalSize();
    g.textureWidth = static_cast<float>(_frame->getTexture()->getPixelsWide());
    g.textureHeight = static_cast<float>(_frame->getTexture()->getPixelsHigh());
    // Slices are laid out in points; the frame's rectangles are in pixels.
    const float scale = contentScaleFactor();
    const float W0 = g.original.width / scale, H0 = g.original.height / scale;
    if (W0 <= 0.f || H0 <= 0.f)
        return;

    // Slice boundaries in the original picture (x right, y up) and in the node.
    float sx[4], sy[4], dx[4], dy[4];
    int cols = 3, rows = 3;
    if (_scale9Enabled) {
        const Rect in = effectiveInsets();
        float L = std::clamp(in.origin.x, 0.f, W0);
        // Limiting the right cap to what the left one leaves keeps L + R within W0, so the source
        // boundaries never run backwards.
        float R = std::clamp(W0 - in.getMaxX(), 0.f, W0 - L);
        float T = std::clamp(in.origin.y, 0.f, H0);
        float B = std::clamp(H0 - in.getMaxY(), 0.f, H0 - T);
        float Ld = L, Rd = R, Td = T, Bd = B;
        // Caps 20 and 10 in a width of 15 become 10 and 5. Taking Rd as the remainder makes them
        // meet, and the centre column, now without width, is skipped below.
        if (L + R > W) {
            Ld = L * W / (L + R);
            Rd = W - Ld;
        }
        if (T + B > H) {
            Bd = B * H / (T + B);
            Td = H - Bd;
        }
        const float sxv[4] = {0.f, L, W0 - R, W0}, dxv[4] = {0.f, Ld, W - Rd, W};
        // Rows run upwards from the bottom cap, although the insets measure y downwards from the
        // top.
        const float syv[4] = {0.f, B, H0 - T, H0}, dyv[4] = {0.f, Bd, H - Td, H};
        std::copy(sxv, sxv + 4, sx);
        std::copy(dxv, dxv + 4, dx);
        std::copy(syv, syv + 4, sy);
        std::copy(dyv, dyv + 4, dy);
    } else {
        // With a single cell, the loops read only the first two boundaries of each array.
        cols = rows = 1;
        sx[0] = 0.f, sx[1] = W0, dx[0] = 0.f, dx[1] = W;
        sy[0] = 0.f, sy[1] = H0, dy[0] = 0.f, dy[1] = H;
    }

    const Rect trimmedPixels = g.trimmedInOriginal();
    const Rect trimmed(trimmedPixels.origin / scale, trimmedPixels.size / scale);
    const Color4B color(_displayedColor, _displayedOpacity);
    // Room for nine cells of four vertices and six indices each.
    Vertex2D verts[36];
    int idx[54];
    int nv = 0, ni = 0;
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < cols; ++i) {
            const float sw = sx[i + 1] - sx[i], sh = sy[j + 1] - sy[j];
            const float dw = dx[i + 1] - dx[i], dh = dy[j + 1] - dy[j];
            // Skipping empty cells also keeps the divisions by sw and sh below from dividing by
            // zero.
            if (sw <= 0.f || sh <= 0.f || dw <= 0.f || dh <= 0.f)
                continue;
            // The part of this slice the trimmed picture covers.
            const float x0 = std::max(sx[i], trimmed.getMinX());
            const float x1 = std::min(sx[i + 1], trimmed.getMaxX());
            const float y0 = std::max(sy[j], trimmed.getMinY());
            const float y1 = std::min(sy[j + 1], trimmed.getMaxY());
            if (x1 <= x0 || y1 <= y0)
                continue;
            const Vec2 src[4] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
            for (int k = 0; k < 4; ++k) {
                // Maps the clipped corner in proportion within its cell: with source 10 to 20
                // drawn at 10 to 50, x = 15 lands at 30. Trimmed borders thus stay as gaps,
                // stretched like the rest of the cell.
                Vec2 d(dx[i] + (src[k].x - sx[i]) * dw / sw, dy[j] + (src[k].y - sy[j]) * dh / sh);
                if (_flippedX)
                    d.x = W - d.x;
                // Flipping mirrors the finished positions but not the texture coordinates, so the
                // caps change sides with the picture.
                if (_flippedY)
                    d.y = H - d.y;
                // Texture coordinates are looked up in pixels, hence the scaling back from points.
                verts[nv + k] = {t.apply(d), g.texCoord(src[k] * scale), color};
            }
            // Corners run bottom-left, bottom-right, top-left, top-right before flipping, and the
            // two triangles share the diagonal from 1 to 2.
            const int q[6] = {0, 1, 2, 2, 1, 3};
            for (int k = 0; k < 6; ++k)
                idx[ni++] = nv + q[k];
            // Advances only for cells that were drawn, so the vertices stay packed and the indices
            // match them.
            nv += 4;
        }
    }
    if (ni > 0)
        renderer->drawTriangles(_frame->getTexture(), verts, nv, idx, ni);
}

// The name is the one last passed to a file or frame-name init; setSpriteFrame does not update it.
std::string Scale9Sprite::describe() const {
    return _sourceName.empty() ? std::string("Scale9Sprite") : "Scale9Sprite(" + _sourceName + ")";
}

}  // namespace engine

/*
 * Shows a rectangle of a texture as a quad, whether it came from a file, a texture region or a
 * sprite frame. Creation and frame changes end in applyFrame, which replaces texture, rectangle,
 * rotation, trim offset and original size together; draw works from those fields alone. The sprite
 * holds separate references to its texture and its frame, and drops the frame once a texture or
 * rectangle is set directly. Stored rectangles and sizes stay undivided; contentScaleFactor() is
 * applied only to the content size and the final vertices.
 */
#include "engine/scene/Sprite.h"

#include <cstdio>

#include "engine/base/Autorelease.h"
#include "engine/render/ContentScale.h"
#include "engine/render/FrameGeometry.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace engine {

Sprite::Sprite() {
    _anchorPoint = Vec2::ANCHOR_MIDDLE;
}

// Gives back the references taken through assignRetained; either may be null, as in an empty
// sprite.
Sprite::~Sprite() {
    if (_texture)
        _texture->release();
    if (_frame)
        _frame->release();
}

bool Sprite::init() {
    return true;
}

Sprite* Sprite::create() {
    auto* s = new Sprite();
    return autoreleasedOrNull(s, s->init());
}

Sprite* Sprite::create(const std::string& filename) {
    auto* s = new Sprite();
    return autoreleasedOrNull(s, s->initWithFile(filename));
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    auto* s = new Sprite();
    Texture2D* t = TextureCache::getInstance()->addImage(filename);
    bool ok = t && s->initWithTexture(t, rect, false);
    if (ok)
        s->_sourceName = filename;
    return autoreleasedOrNull(s, ok);
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    // Null must be caught here, because the texture's size is read before initWithTexture makes
    // its own check.
    if (!texture)
        return nullptr;
    auto* s = new Sprite();
    return autoreleasedOrNull(
        s, s->initWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize())));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    auto* s = new Sprite();
    return autoreleasedOrNull(s, s->initWithTexture(texture, rect, rotated));
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* s = new Sprite();
    return autoreleasedOrNull(s, s->initWithSpriteFrame(frame));
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    auto* s = new Sprite();
    return autoreleasedOrNull(s, s->initWithSpriteFrameName(frameName));
}

bool Sprite::initWithFile(const std::string& filename) {
    Texture2D* t = TextureCache::getInstance()->addImage(filename);
    if (!t)
        return false;
    _sourceName = filename;
    return initWithTexture(t, Rect(Vec2::ZERO, t->getContentSize()), false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!texture)
        return false;
    // init() is virtual, so a class built on a sprite gets its own setup run before the picture is
    // applied.
    init();
    applyFrame(texture, rect, rotated, Vec2::ZERO, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame)
        return false;
    init();
    // This overload is virtual too, so a subclass that overrides it also receives the first frame.
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame)
        return false;
    _sourceName = frameName;
    return initWithSpriteFrame(frame);
}

void Sprite::applyFrame(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                        const Size& originalSize) {
    assignRetained(_texture, texture);
    _rect = rect;
    _rotated = rotated;
    _offset = offset;
    _originalSize = originalSize;
    // With a scale factor of 2, an original size of 200 x 100 gives a content size of 100 x 50.
    setContentSize(originalSize / contentScaleFactor());
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame)
        return;
    assignRetained(_frame, frame);
    applyFrame(frame->getTexture(), frame->getRect(), frame->isRotated(), frame->getOffset(),
               frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame)
        return;
    _sourceName = frameName;
    setSpriteFrame(frame);
}

SpriteFrame* Sprite::getSpriteFrame() const {
    // The stored frame is returned only while it still matches the texture and rectangle;
    // otherwise a new one is built from the current fields. An empty sprite yields null.
    if (_frame && _frame->getTexture() == _texture && _frame->getRect() == _rect)
        return _frame;
    if (!_texture)
        return nullptr;
    return SpriteFrame::create(_texture, _rect, _rotated, _offset, _originalSize);
}

bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const {
    // Compares values, not the frame's identity, so another frame object describing the same
    // region also counts as displayed. Original size takes no part in the comparison.
    return frame && frame->getTexture() == _texture && frame->getRect() == _rect &&
           frame->isRotated() == _rotated && frame->getOffset() == _offset;
}

void Sprite::setTexture(Texture2D* texture) {
    if (!texture)
        return;
    // The old frame no longer describes what is shown. With _frame null, getSpriteFrame builds one
    // from the new texture instead.
    if (_frame) {
        _frame->release();
        _frame = nullptr;
    }
    applyFrame(texture, Rect(Vec2::ZERO, texture->getContentSize()), false, Vec2::ZERO,
               texture->getContentSize());
}

void Sprite::setTexture(const std::string& filename) {
    Texture2D* t = TextureCache::getInstance()->addImage(filename);
    if (!t)
        return;
    _sourceName = filename;
    setTexture(t);
}

void Sprite::setTextureRect(const Rect& rect) {
    setTextureRect(rect, false, rect.size);
}

// Changes only the region and keeps the current texture. The trim offset is reset to zero, and
// untrimmedSize, not the rectangle, decides the content size.
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    if (_frame) {
        _frame->release();
        _frame = nullptr;
    }
    _rect = rect;
    _rotated = rotated;
    _offset = Vec2::ZERO;
    _originalSize = untrimmedSize;
    setContentSize(untrimmedSize / contentScaleFactor());
}

void Sprite::draw(Renderer* renderer, const AffineTransform& t) {
    if (!renderer || !_texture || _rect.size.width <= 0.f || _rect.size.height <= 0.f)
        return;
    if (_displayedOpacity == 0)
        return;
    FrameGeometry g;
    g.rect = _rect;
    g.rotated = _rotated;
    g.offset = _offset;
    g.original = _originalSize;
    g.textureWidth = static_cast<float>(_texture->getPixelsWide());
    g.textureHeight = static_cast<float>(_texture->getPixelsHigh());
    // The box that the visible pixels occupy inside the untrimmed picture; corners outside it
    // would only cover trimmed-away space.
    const Rect trimmed = g.trimmedInOriginal();
    const Vec2 corners[4] = {{trimmed.getMinX(), trimmed.getMinY()},
                             {trimmed.getMaxX(), trimmed.getMinY()},
                             {trimmed.getMinX(), trimmed.getMaxY()},
                             {trimmed.getMaxX(), trimmed.getMaxY()}};
    const Color4B color(_displayedColor, _displayedOpacity);
    const float scale = contentScaleFactor();
    Vertex2D quad[4];
    for (int i = 0; i < 4; ++i) {
        Vec2 p = corners[i];
        // The texture coordinate is taken before flipping, so each corner keeps its own part of
        // the picture while its position moves. With an original width of 100 and a trimmed box
        // from 10 to 40, flipping X moves the edges to 90 and 60, which mirrors both the picture
        // and its margin.
        quad[i].texCoord = g.texCoord(p);
        // Flips mirror the picture inside the original picture's box.
        if (_flippedX)
            p.x = _originalSize.width - p.x;
        if (_flippedY)
            p.y = _originalSize.height - p.y;
        // Scaling comes after the flip because _originalSize is in undivided units, like the
        // corners.
        quad[i].position = t.apply(p / scale);
        quad[i].color = color;
    }
    renderer->drawQuad(_texture, quad);
}

std::string Sprite::describe() const {
    return _sourceName.empty() ? std::string("Sprite") : "Sprite(" + _sourceName + ")";
}

}  // namespace engine

#pragma once

#include <string>

#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace engine {

// A picture from a file, a texture region or a sprite frame. Its content size is the frame's
// original (untrimmed) size, its anchor the middle; a trimmed frame's picture is drawn where the
// untrimmed picture would show it. Flips mirror the picture inside the content size. Drawn
// colour is the displayed colour (tint) and opacity multiplied into the picture.
class Sprite : public Node {
public:
    // An empty sprite: draws nothing until it gets a texture or frame.
    static Sprite* create();
    // Null (logged once) when the picture is missing.
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    ~Sprite() override;

    // Initialisers for classes built on a sprite; each returns false and leaves the sprite
    // empty when the picture cannot be found.
    bool initWithFile(const std::string& filename);
    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithSpriteFrameName(const std::string& frameName);

    // Shows another frame (the content size becomes its original size).
    virtual void setSpriteFrame(SpriteFrame* frame);
    // Keeps the current frame (and logs) when the name is unknown.
    void setSpriteFrame(const std::string& frameName);
    // The frame shown; for a texture sprite a frame of its current rectangle.
    SpriteFrame* getSpriteFrame() const;
    bool isFrameDisplayed(const SpriteFrame* frame) const;

    // Shows the whole texture (content size = texture size).
    void setTexture(Texture2D* texture);
    void setTexture(const std::string& filename);
    Texture2D* getTexture() const { return _texture; }
    // The region of the texture shown, untrimmed; the content size becomes its size.
    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rotated; }
    const Vec2& getOffsetPosition() const { return _offset; }

    void setFlippedX(bool flipped) { _flippedX = flipped; }
    void setFlippedY(bool flipped) { _flippedY = flipped; }
    bool isFlippedX() const { return _flippedX; }
    bool isFlippedY() const { return _flippedY; }

    void draw(Renderer* renderer, const AffineTransform& transform) override;
    std::string describe() const override;

protected:
    Sprite();
    bool init() override;
    void applyFrame(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                    const Size& originalSize);

    Texture2D* _texture = nullptr;
    SpriteFrame* _frame = nullptr;  // the frame set by name or object; null for texture rects
    Rect _rect;
    bool _rotated = false;
    Vec2 _offset;
    Size _originalSize;
    bool _flippedX = false;
    bool _flippedY = false;
    std::string _sourceName;  // file or frame name, for scene dumps
};

}  // namespace engine

#pragma once

#include <string>

#include "engine/render/SpriteFrame.h"
#include "engine/scene/Node.h"

namespace engine {

// A picture cut into nine slices by cap insets and stretched to its content size: the corners
// keep their size, the edges stretch along one axis and the centre along both. Cap insets are a
// rectangle in the original picture's pixels, origin top-left (y down), marking the centre slice;
// a zero rectangle takes the middle third each way. When the content size is smaller than the two
// caps, the caps shrink in proportion. Trimmed and rotated frames are cut in the original
// picture's space. With nine-slice scaling off the whole picture is stretched to the size.
class Scale9Sprite : public Node {
public:
    static Scale9Sprite* create();
    // Null (logged once) when the picture or frame is missing.
    static Scale9Sprite* create(const std::string& filename, const Rect& capInsets = Rect::ZERO);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& frameName,
                                                   const Rect& capInsets = Rect::ZERO);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame,
                                               const Rect& capInsets = Rect::ZERO);
    ~Scale9Sprite() override;

    bool initWithFile(const std::string& filename, const Rect& capInsets = Rect::ZERO);
    bool initWithSpriteFrameName(const std::string& frameName, const Rect& capInsets = Rect::ZERO);
    bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);
    // Changes the picture, keeping the content size and cap insets; the content size becomes the
    // picture's size when none was set. False when the frame is null.
    bool setSpriteFrame(SpriteFrame* frame);
    SpriteFrame* getSpriteFrame() const { return _frame; }

    // The picture's own size (its frame's original size).
    Size getOriginalSize() const;
    void setPreferredSize(const Size& size) { setContentSize(size); }
    Size getPreferredSize() const { return _contentSize; }

    void setCapInsets(const Rect& insets) { _capInsets = insets; }
    const Rect& getCapInsets() const { return _capInsets; }
    // Cap widths in original pixels; each edits the cap insets rectangle.
    void setInsetLeft(float v);
    void setInsetTop(float v);
    void setInsetRight(float v);
    void setInsetBottom(float v);
    float getInsetLeft() const;
    float getInsetTop() const;
    float getInsetRight() const;
    float getInsetBottom() const;

    void setScale9Enabled(bool enabled) { _scale9Enabled = enabled; }
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setFlippedX(bool flipped) { _flippedX = flipped; }
    void setFlippedY(bool flipped) { _flippedY = flipped; }
    bool isFlippedX() const { return _flippedX; }
    bool isFlippedY() const { return _flippedY; }

    void draw(Renderer* renderer, const AffineTransform& transform) override;
    std::string describe() const override;

protected:
    Scale9Sprite();
    bool init() override;
    // The cap insets actually used: the set ones, or the middle third when they are zero.
    Rect effectiveInsets() const;

    SpriteFrame* _frame = nullptr;
    Rect _capInsets;
    bool _scale9Enabled = true;
    bool _flippedX = false;
    bool _flippedY = false;
    std::string _sourceName;
};

}  // namespace engine

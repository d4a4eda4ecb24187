#pragma once

#include "engine/math/Geometry.h"

namespace engine {

enum class ResolutionPolicy { EXACT_FIT, NO_BORDER, SHOW_ALL, FIXED_HEIGHT, FIXED_WIDTH };

// The drawing surface: its frame size in pixels and the design resolution the game lays out in.
// The visible rectangle is the part of the design area that the frame shows.
class GLView {
public:
    GLView() = default;
    explicit GLView(const Size& frameSize) : _frameSize(frameSize), _designSize(frameSize) {}
    virtual ~GLView() = default;

    void setFrameSize(const Size& size);
    const Size& getFrameSize() const { return _frameSize; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return _designSize; }
    ResolutionPolicy getResolutionPolicy() const { return _policy; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    // Frame pixel position (origin top-left, y down) to design space (origin bottom-left).
    Vec2 frameToDesign(const Vec2& framePoint) const;

private:
    void updateScale();
    Size _frameSize{1080.f, 1920.f};
    Size _designSize{1080.f, 1920.f};
    ResolutionPolicy _policy = ResolutionPolicy::NO_BORDER;
    float _scaleX = 1.f, _scaleY = 1.f;
};

}  // namespace engine

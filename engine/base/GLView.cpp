/*
 * Derives the scale from design units to frame pixels, and from it the part of the design area
 * that is seen. Changing the frame, the design size or the policy recomputes the scale in
 * updateScale, and the queries rely on that result. The two fixed policies also rewrite one side
 * of the design size.
 */
#include "engine/base/GLView.h"

#include <algorithm>

namespace engine {

void GLView::setFrameSize(const Size& size) {
    _frameSize = size;
    updateScale();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0.f || height <= 0.f)
        return;
    _designSize = Size(width, height);
    _policy = policy;
    updateScale();
}

void GLView::updateScale() {
    if (_designSize.width <= 0.f || _designSize.height <= 0.f)
        return;
    _scaleX = _frameSize.width / _designSize.width;
    _scaleY = _frameSize.height / _designSize.height;
    switch (_policy) {
        case ResolutionPolicy::NO_BORDER:
            // The larger scale fills the frame and crops the design: 1080x1920 in a 1080x2400
            // frame gives scale 1.25, visible size 864x1920 and origin (108, 0).
            _scaleX = _scaleY = std::max(_scaleX, _scaleY);
            break;
        case ResolutionPolicy::SHOW_ALL:
            _scaleX = _scaleY = std::min(_scaleX, _scaleY);
            break;
        case ResolutionPolicy::FIXED_HEIGHT:
            _scaleX = _scaleY;
            // The width follows the frame, so the one passed in by the caller is not kept: height
            // 1920 in a 1080x2400 frame gives width 864.
            _designSize.width = _frameSize.width / _scaleX;
            break;
        case ResolutionPolicy::FIXED_WIDTH:
            _scaleY = _scaleX;
            _designSize.height = _frameSize.height / _scaleY;
            break;
        case ResolutionPolicy::EXACT_FIT:
            break;
    }
}

Size GLView::getVisibleSize() const {
    if (_policy == ResolutionPolicy::NO_BORDER) {
        return Size(_frameSize.width / _scaleX, _frameSize.height / _scaleY);
    }
    return _designSize;
}

Vec2 GLView::getVisibleOrigin() const {
    if (_policy == ResolutionPolicy::NO_BORDER) {
        Size visible = getVisibleSize();
        return Vec2((_designSize.width - visible.width) / 2.f,
                    (_designSize.height - visible.height) / 2.f);
    }
    return Vec2::ZERO;
}

Vec2 GLView::frameToDesign(const Vec2& p) const {
    // The design area is centred in the frame.
    float viewW = _designSize.width * _scaleX;
    float viewH = _designSize.height * _scaleY;
    float offsetX = (_frameSize.width - viewW) / 2.f;
    float offsetY = (_frameSize.height - viewH) / 2.f;
    float x = (p.x - offsetX) / _scaleX;
    float y = (p.y - offsetY) / _scaleY;
    // Frame y runs down and design y up, hence the flip. Points in the bars of SHOW_ALL land
    // outside the design area.
    return Vec2(x, _designSize.height - y);
}

}  // namespace engine

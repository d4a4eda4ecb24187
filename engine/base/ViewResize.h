#pragma once

#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/events/EventDispatcher.h"

namespace engine {

// Sent once after the running game's view took a frame of another shape (a window resized, a
// phone or a page turned); the game lays itself out again for the new shape.
constexpr const char* kViewResizedEvent = "engine_view_resized";

// Gives the director's view the new frame (its design size follows until the game sets its own)
// and tells the game.
inline void resizeView(Director* director, const Size& frame) {
    GLView* view = director->getOpenGLView();
    if (!view || frame.width <= 0.f || frame.height <= 0.f)
        return;
    view->setFrameSize(frame);
    view->setDesignResolutionSize(frame.width, frame.height, ResolutionPolicy::NO_BORDER);
    director->getEventDispatcher()->dispatchCustomEvent(kViewResizedEvent);
}

// Whether a view showing `current` should take `wanted` instead: they differ between portrait
// and landscape, or their shapes differ by more than kReframeAspect (the old frame would stand
// in the window with wide bands beside it).
constexpr float kReframeAspect = 0.05f;
inline bool needsNewFrame(const Size& current, const Size& wanted) {
    if (current.width <= 0.f || current.height <= 0.f || wanted.width <= 0.f ||
        wanted.height <= 0.f)
        return false;
    if ((current.width > current.height) != (wanted.width > wanted.height))
        return true;
    const float was = current.width / current.height, now = wanted.width / wanted.height;
    return now > was * (1.f + kReframeAspect) || now < was / (1.f + kReframeAspect);
}

}  // namespace engine

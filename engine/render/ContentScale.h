#pragma once

#include "engine/base/Director.h"

namespace engine {

// Pixels of packaged art per point of layout. Pictures, sheet frames and bitmap fonts are drawn
// at their pixel size divided by this factor, so the chosen art resolution fills the screen.
inline float contentScaleFactor() {
    const float f = Director::getInstance()->getContentScaleFactor();
    return f > 0.f ? f : 1.f;
}

}  // namespace engine

#pragma once

#include "engine/base/Director.h"

namespace engine {

// Pixels of packaged art per point of layout. Pictures, sheet frames and bitmap fonts are drawn
// at their pixel size divided by this factor, so the chosen art resolution fills the screen.
inline float contentScaleFactor() {
    const float f = Director::getInstance()->getContentScaleFactor();
    return f > 0.f ? f : 1.f;
}

// How much larger than their font's size every label draws its text (1 = as designed). A
// player setting for readability; it applies to each label's next layout.
inline float textScale() {
    const float t = Director::getInstance()->getTextScale();
    return t > 0.f ? t : 1.f;
}

}  // namespace engine

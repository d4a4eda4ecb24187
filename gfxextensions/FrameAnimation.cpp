/*
 * Builds a reference-counted list of frames with its timing, pairing one retain per stored frame
 * with one release in the destructor.
 */
#include "gfxextensions/FrameAnimation.h"

#include <algorithm>

#include "engine/render/SpriteFrame.h"

FrameAnimation* FrameAnimation::create(const std::vector<engine::SpriteFrame*>& frames,
                                       float delayPerUnit, unsigned loops) {
    auto* animation = new FrameAnimation();
    for (engine::SpriteFrame* frame : frames) {
        // Skipped frames do not count in getDuration, so leaving one out shortens the pass.
        if (!frame)
            continue;
        frame->retain();
        animation->_frames.push_back(frame);
    }
    // A negative delay becomes 0, which keeps the duration from going negative.
    animation->_delayPerUnit = std::max(delayPerUnit, 0.f);
    animation->_loops = std::max(loops, 1u);
    animation->autorelease();
    return animation;
}

FrameAnimation::~FrameAnimation() {
    for (engine::SpriteFrame* frame : _frames)
        frame->release();
}

float FrameAnimation::getDuration() const {
    return static_cast<float>(_frames.size()) * _delayPerUnit;
}

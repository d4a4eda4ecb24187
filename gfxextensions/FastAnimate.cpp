/*
 * Maps an action's progress to a frame index and puts that frame on the target sprite, holding a
 * reference to the animation for as long as the action lives.
 */
#include "gfxextensions/FastAnimate.h"

#include <algorithm>

#include "engine/scene/Sprite.h"
#include "gfxextensions/FrameAnimation.h"

FastAnimate* FastAnimate::create(FrameAnimation* animation) {
    if (!animation)
        return nullptr;
    auto* action = new FastAnimate();
    animation->retain();
    action->_animation = animation;
    // Four frames of 0.1 seconds with two loops make an action of 0.8 seconds.
    action->initWithDuration(animation->getDuration() * static_cast<float>(animation->getLoops()));
    action->autorelease();
    return action;
}

FastAnimate::~FastAnimate() {
    if (_animation)
        _animation->release();
}

FastAnimate* FastAnimate::clone() const {
    return FastAnimate::create(_animation);
}

void FastAnimate::update(float t) {
    auto* sprite = dynamic_cast<engine::Sprite*>(_target);
    const auto& frames = _animation->getFrames();
    if (!sprite || frames.empty())
        return;
    const int count = static_cast<int>(frames.size());
    int index = 0;
    // With 4 frames, t = 0.5 gives 0.5 / 0.25 = 2, and t = 1 gives 4, which is capped to the last
    // index, 3.
    if (t > 0.f)
        index = std::min(static_cast<int>(t / (1.f / static_cast<float>(count))), count - 1);
    engine::SpriteFrame* frame = frames[static_cast<size_t>(index)];
    if (!sprite->isFrameDisplayed(frame))
        sprite->setSpriteFrame(frame);
}

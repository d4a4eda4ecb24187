#pragma once

// Plays a frame animation on a sprite without per-frame timing: over the animation's duration
// times its loops, progress t shows frame floor(t * n) of n (the last frame from t = 1). The
// frame is set only when the sprite does not already show it. No frame events, no restoring of
// the picture shown before, no reverse.

#include "engine/actions/Action.h"

class FrameAnimation;

class FastAnimate : public engine::ActionInterval {
public:
    // Null for a null animation. The animation is retained while the action holds it.
    static FastAnimate* create(FrameAnimation* animation);
    ~FastAnimate() override;

    // A new action playing the same animation.
    FastAnimate* clone() const override;
    void update(float t) override;
    FrameAnimation* getAnimation() const { return _animation; }

private:
    FastAnimate() = default;

    FrameAnimation* _animation = nullptr;
};

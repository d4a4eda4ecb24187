#pragma once

// A frame animation: sprite frames shown one after another, each for delayPerUnit seconds,
// played `loops` times. The frames are retained while the animation holds them.

#include <vector>

#include "engine/base/Ref.h"

namespace engine {
class SpriteFrame;
}

class FrameAnimation : public engine::Ref {
public:
    // Null frames are left out; loops below 1 count as 1.
    static FrameAnimation* create(const std::vector<engine::SpriteFrame*>& frames,
                                  float delayPerUnit, unsigned loops = 1);
    ~FrameAnimation() override;

    const std::vector<engine::SpriteFrame*>& getFrames() const { return _frames; }
    float getDelayPerUnit() const { return _delayPerUnit; }
    unsigned getLoops() const { return _loops; }
    // One pass: the number of frames times the delay per frame.
    float getDuration() const;

private:
    FrameAnimation() = default;

    std::vector<engine::SpriteFrame*> _frames;
    float _delayPerUnit = 0.f;
    unsigned _loops = 1;
};

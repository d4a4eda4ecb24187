#pragma once

#include "engine/actions/Action.h"
#include "engine/math/Geometry.h"

// Jitters its target around the position it had when the action started: at progress t the
// target sits at start + f * (ux, uy), with ux and uy drawn anew from [-strengthX, strengthX)
// and [-strengthY, strengthY) by the engine's random generator, and f = t while t is at most
// half the duration, duration - t after. When stopped the target goes back to its start.
class Shake : public engine::ActionInterval {
public:
    static Shake* actionWithDuration(float duration, float strengthX, float strengthY);
    static Shake* actionWithDuration(float duration, float strength);

    // Both copies are new shakes of the same duration and strengths.
    Shake* clone() const override;
    Shake* reverse() const;

    void startWithTarget(engine::Node* target) override;
    void update(float t) override;
    void stop() override;

    float getStrengthX() const { return _strengthX; }
    float getStrengthY() const { return _strengthY; }

private:
    Shake() = default;

    engine::Vec2 _start;
    float _strengthX = 0.f;
    float _strengthY = 0.f;
};

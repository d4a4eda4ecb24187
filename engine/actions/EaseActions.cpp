/*
 * Changes the pace of an action by passing its progress through a curve. The wrapper copies the
 * wrapped action's duration, and its update hands on the curve's value in place of the plain
 * progress, so the total time stays the same. The curves are plain functions without state. Two
 * macros generate create, clone and ease for the wrapper classes, tying each to one curve; clone
 * needs a wrapped action to copy.
 */
#include "engine/actions/EaseActions.h"

#include <cmath>

namespace engine {

namespace easing {

constexpr float kPi = 3.14159265358979323846f;

// Swings with growing strength around 0 before reaching 1. The period must not be 0, as it is a
// divisor. With period 0.3, t = 0.5 gives -2^-5 * 0.5, about -0.016.
float elasticIn(float t, float period) {
    // The formula only comes close to 0 at the start, so both ends are returned exactly.
    if (t <= 0.f || t >= 1.f)
        return t <= 0.f ? 0.f : 1.f;
    // A quarter period of shift puts the sine at -1 when t reaches 1, which makes the curve arrive
    // at exactly 1.
    float s = period / 4.f;
    t -= 1.f;
    return -std::pow(2.f, 10.f * t) * std::sin((t - s) * 2.f * kPi / period);
}

// Shoots past 1 and settles there, with swings that fade. With period 0.3, t = 0.5 gives 1 + 2^-5
// * 0.5, about 1.016. The period must not be 0.
float elasticOut(float t, float period) {
    if (t <= 0.f || t >= 1.f)
        return t <= 0.f ? 0.f : 1.f;
    float s = period / 4.f;
    return std::pow(2.f, -10.f * t) * std::sin((t - s) * 2.f * kPi / period) + 1.f;
}

float elasticInOut(float t, float period) {
    if (t <= 0.f || t >= 1.f)
        return t <= 0.f ? 0.f : 1.f;
    t *= 2.f;
    // Here a period of 0 is allowed and becomes 0.45.
    if (period == 0.f)
        period = 0.3f * 1.5f;
    float s = period / 4.f;
    // Progress now runs from -1 to 1, and its sign picks the half. Both halves give 0.5 at 0, so
    // the curve has no jump in the middle.
    t -= 1.f;
    if (t < 0.f)
        return -0.5f * std::pow(2.f, 10.f * t) * std::sin((t - s) * 2.f * kPi / period);
    return std::pow(2.f, -10.f * t) * std::sin((t - s) * 2.f * kPi / period) * 0.5f + 1.f;
}

// Pulls back below 0 before moving forward: t = 0.5 gives about -0.088. The ends stay at 0 and 1.
float backIn(float t) {
    const float overshoot = 1.70158f;
    return t * t * ((overshoot + 1.f) * t - overshoot);
}

// The mirror of backIn: passes 1 and comes back, with about 1.088 at t = 0.5.
float backOut(float t) {
    const float overshoot = 1.70158f;
    t -= 1.f;
    return t * t * ((overshoot + 1.f) * t + overshoot) + 1.f;
}

float quadIn(float t) {
    return t * t;
}

// Fast first, then slowing: t = 0.5 gives 0.75, where quadIn gives 0.25.
float quadOut(float t) {
    return -t * (t - 2.f);
}

float sineOut(float t) {
    return std::sin(t * kPi / 2.f);
}

// Slow at both ends: t = 0.25 gives about 0.146 and t = 0.5 gives 0.5.
float sineInOut(float t) {
    return -0.5f * (std::cos(kPi * t) - 1.f);
}

}  // namespace easing

ActionEase::~ActionEase() {
    if (_inner)
        _inner->release();
}

bool ActionEase::initWithAction(ActionInterval* action) {
    assignRetained(_inner, action);
    // Equal durations keep the wrapper's progress in step with the time the wrapped action
    // expects.
    setDuration(action ? action->getDuration() : 0.f);
    // Done here rather than in the generated create methods, which must not autorelease again.
    autorelease();
    return true;
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (_inner)
        _inner->startWithTarget(target);
}

void ActionEase::stop() {
    if (_inner)
        _inner->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    // The end bypasses the curve because rounding could return slightly less than 1, and a wrapped
    // Sequence completes its remaining children only at 1 or more. Before the end, values below 0
    // or above 1 are passed on unclamped.
    if (_inner)
        _inner->update(t >= 1.f ? 1.f : ease(t));
}

#define ENGINE_EASE_FACTORY(Class, Curve)                                    \
    Class* Class::create(ActionInterval* action) {                           \
        auto* e = new Class();                                               \
        e->initWithAction(action);                                           \
        return e;                                                            \
    }                                                                        \
    Class* Class::clone() const {                                            \
        return Class::create(static_cast<ActionInterval*>(_inner->clone())); \
    }                                                                        \
    float Class::ease(float t) const {                                       \
        return Curve(t);                                                     \
    }

// Differs from the macro above in the period, which create stores, clone copies and ease passes to
// the curve.
#define ENGINE_ELASTIC_FACTORY(Class, Curve)                                          \
    Class* Class::create(ActionInterval* action, float period) {                      \
        auto* e = new Class();                                                        \
        e->_period = period;                                                          \
        e->initWithAction(action);                                                    \
        return e;                                                                     \
    }                                                                                 \
    Class* Class::clone() const {                                                     \
        return Class::create(static_cast<ActionInterval*>(_inner->clone()), _period); \
    }                                                                                 \
    float Class::ease(float t) const {                                                \
        return Curve(t, _period);                                                     \
    }

ENGINE_ELASTIC_FACTORY(EaseElasticIn, easing::elasticIn)
ENGINE_ELASTIC_FACTORY(EaseElasticOut, easing::elasticOut)
ENGINE_ELASTIC_FACTORY(EaseElasticInOut, easing::elasticInOut)
ENGINE_EASE_FACTORY(EaseBackIn, easing::backIn)
ENGINE_EASE_FACTORY(EaseBackOut, easing::backOut)
ENGINE_EASE_FACTORY(EaseQuadraticActionIn, easing::quadIn)
ENGINE_EASE_FACTORY(EaseQuadraticActionOut, easing::quadOut)
ENGINE_EASE_FACTORY(EaseSineOut, easing::sineOut)
ENGINE_EASE_FACTORY(EaseSineInOut, easing::sineInOut)

#undef ENGINE_EASE_FACTORY
#undef ENGINE_ELASTIC_FACTORY

}  // namespace engine

namespace engine {

// A rate set on the wrapper wins; otherwise the wrapped action decides.
float ActionEase::getFrameRate() const {
    if (_frameRate > 0.f)
        return _frameRate;
    return _inner ? _inner->getFrameRate() : 0.f;
}

}  // namespace engine

/*
 * Animates node properties over time: position, scale, rotation, skew, opacity, color, jumps,
 * blinking and an orbit effect. Each create stores the goal; startWithTarget reads the node's
 * current value as the start, and update computes the value for progress t from that start rather
 * than adding to the last frame. Rounding errors therefore do not pile up, but an outside change
 * to the same property is overwritten at the next update. Because the start is read at each start,
 * one action can be run again from a new state. startWithTarget needs a real node, while update
 * does nothing without one.
 */
#include "engine/actions/IntervalActions.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace engine {

namespace {

// Last step of the create functions: a negative duration becomes 0, and the new action is
// autoreleased.
template <typename T>
T* finish(T* action, float d) {
    action->setDuration(std::max(d, 0.f));
    action->autorelease();
    return action;
}

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// Rounds to the nearest value and clamps, because an easing curve can push t outside 0 to 1. From
// 200 to 255 at t = 1.2 the result is 266, which a bare cast would wrap to 10.
uint8_t lerpByte(uint8_t a, uint8_t b, float t) {
    float v = lerp(static_cast<float>(a), static_cast<float>(b), t);
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

constexpr float kPi = 3.14159265358979323846f;

}  // namespace

MoveTo* MoveTo::create(float d, const Vec2& position) {
    auto* a = new MoveTo();
    a->_end = position;
    return finish(a, d);
}
// Copies the goal but not the start, which the clone reads when it is started itself.
MoveTo* MoveTo::clone() const {
    return MoveTo::create(_duration, _end);
}
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getPosition();
}
void MoveTo::update(float t) {
    if (_target)
        _target->setPosition(_start + (_end - _start) * t);
}

MoveBy* MoveBy::create(float d, const Vec2& delta) {
    auto* a = new MoveBy();
    a->_delta = delta;
    return finish(a, d);
}
MoveBy* MoveBy::clone() const {
    return MoveBy::create(_duration, _delta);
}
// The end is relative to where the node stands at this point, so each new run moves it on by
// another _delta.
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getPosition();
}
void MoveBy::update(float t) {
    if (_target)
        _target->setPosition(_start + _delta * t);
}

ScaleTo* ScaleTo::create(float d, float scale) {
    return create(d, scale, scale);
}
ScaleTo* ScaleTo::create(float d, float sx, float sy) {
    auto* a = new ScaleTo();
    a->_endX = sx;
    a->_endY = sy;
    return finish(a, d);
}
ScaleTo* ScaleTo::clone() const {
    return ScaleTo::create(_duration, _endX, _endY);
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getScaleX();
    _startY = target->getScaleY();
}
void ScaleTo::update(float t) {
    if (!_target)
        return;
    _target->setScaleX(lerp(_startX, _endX, t));
    _target->setScaleY(lerp(_startY, _endY, t));
}

ScaleBy* ScaleBy::create(float d, float scale) {
    return create(d, scale, scale);
}
ScaleBy* ScaleBy::create(float d, float sx, float sy) {
    auto* a = new ScaleBy();
    a->_byX = sx;
    a->_byY = sy;
    return finish(a, d);
}
ScaleBy* ScaleBy::clone() const {
    return ScaleBy::create(_duration, _byX, _byY);
}
void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getScaleX();
    _startY = target->getScaleY();
}
// The factors multiply the starting scale: from 2 with a factor of 3 the end is 6, and halfway it
// is 4.
void ScaleBy::update(float t) {
    if (!_target)
        return;
    _target->setScaleX(lerp(_startX, _startX * _byX, t));
    _target->setScaleY(lerp(_startY, _startY * _byY, t));
}

RotateTo* RotateTo::create(float d, float angle) {
    auto* a = new RotateTo();
    a->_end = angle;
    return finish(a, d);
}
RotateTo* RotateTo::clone() const {
    return RotateTo::create(_duration, _end);
}
// Picks the short way round by adding or taking off one full turn. From 350 to 10 the difference
// is -340, which becomes 20, so the node turns forward and ends at 370, the same direction as 10.
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = std::fmod(target->getRotation(), 360.f);
    _diff = _end - _start;
    if (_diff > 180.f)
        _diff -= 360.f;
    if (_diff < -180.f)
        _diff += 360.f;
}
void RotateTo::update(float t) {
    if (_target)
        _target->setRotation(_start + _diff * t);
}

RotateBy* RotateBy::create(float d, float delta) {
    auto* a = new RotateBy();
    a->_delta = delta;
    return finish(a, d);
}
RotateBy* RotateBy::clone() const {
    return RotateBy::create(_duration, _delta);
}
// The start is not reduced to one turn and the delta is used as given, so 720 makes two full
// turns.
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getRotation();
}
void RotateBy::update(float t) {
    if (_target)
        _target->setRotation(_start + _delta * t);
}

SkewTo* SkewTo::create(float d, float sx, float sy) {
    auto* a = new SkewTo();
    a->_endX = sx;
    a->_endY = sy;
    return finish(a, d);
}
SkewTo* SkewTo::clone() const {
    return SkewTo::create(_duration, _endX, _endY);
}
void SkewTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getSkewX();
    _startY = target->getSkewY();
    _deltaX = _endX - _startX;
    _deltaY = _endY - _startY;
}
void SkewTo::update(float t) {
    if (!_target)
        return;
    _target->setSkewX(_startX + _deltaX * t);
    _target->setSkewY(_startY + _deltaY * t);
}

SkewBy* SkewBy::create(float d, float dx, float dy) {
    auto* a = new SkewBy();
    a->_byX = dx;
    a->_byY = dy;
    return finish(a, d);
}
SkewBy* SkewBy::clone() const {
    return SkewBy::create(_duration, _byX, _byY);
}
// The base call must come first: it reads the start skew that the end is computed from, and it
// sets deltas from a stale _end, which are then replaced by the relative ones.
void SkewBy::startWithTarget(Node* target) {
    SkewTo::startWithTarget(target);
    _deltaX = _byX;
    _deltaY = _byY;
    _endX = _startX + _byX;
    _endY = _startY + _byY;
}

FadeTo* FadeTo::create(float d, uint8_t opacity) {
    auto* a = new FadeTo();
    a->_to = opacity;
    return finish(a, d);
}
FadeTo* FadeTo::clone() const {
    return FadeTo::create(_duration, _to);
}
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getOpacity();
}
void FadeTo::update(float t) {
    if (_target)
        _target->setOpacity(lerpByte(_from, _to, t));
}

// Fixes only the end value; the target is not made transparent first, so a half-visible node fades
// from where it is.
FadeIn* FadeIn::create(float d) {
    auto* a = new FadeIn();
    a->_to = 255;
    return finish(a, d);
}
FadeIn* FadeIn::clone() const {
    return FadeIn::create(_duration);
}

FadeOut* FadeOut::create(float d) {
    auto* a = new FadeOut();
    a->_to = 0;
    return finish(a, d);
}
FadeOut* FadeOut::clone() const {
    return FadeOut::create(_duration);
}

TintTo* TintTo::create(float d, uint8_t r, uint8_t g, uint8_t b) {
    auto* a = new TintTo();
    a->_to = Color3B(r, g, b);
    return finish(a, d);
}
TintTo* TintTo::clone() const {
    return TintTo::create(_duration, _to.r, _to.g, _to.b);
}
void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getColor();
}
void TintTo::update(float t) {
    if (!_target)
        return;
    _target->setColor(Color3B(lerpByte(_from.r, _to.r, t), lerpByte(_from.g, _to.g, t),
                              lerpByte(_from.b, _to.b, t)));
}

TintBy* TintBy::create(float d, int16_t dr, int16_t dg, int16_t db) {
    auto* a = new TintBy();
    a->_dr = dr;
    a->_dg = dg;
    a->_db = db;
    return finish(a, d);
}
TintBy* TintBy::clone() const {
    return TintBy::create(_duration, _dr, _dg, _db);
}
// Keeps the color at the start so that update can apply the full deltas to it, whatever has been
// clamped in between.
void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getColor();
}
void TintBy::update(float t) {
    if (!_target)
        return;
    // Deltas may be negative, and only the result is clamped. From 200 with a delta of 100, the
    // channel reaches 255 at t = 0.55 and stays there.
    auto channel = [t](uint8_t from, int16_t by) {
        return static_cast<uint8_t>(std::clamp(std::lround(from + by * t), 0L, 255L));
    };
    _target->setColor(Color3B(channel(_from.r, _dr), channel(_from.g, _dg), channel(_from.b, _db)));
}

JumpBy* JumpBy::create(float d, const Vec2& delta, float height, int jumps) {
    auto* a = new JumpBy();
    a->_delta = delta;
    a->_height = height;
    // At least one jump, so a count of 0 or less still gives a hop.
    a->_jumps = std::max(jumps, 1);
    return finish(a, d);
}
JumpBy* JumpBy::clone() const {
    return JumpBy::create(_duration, _delta, _height, _jumps);
}
void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getPosition();
}
// Adds a parabola for each hop to a straight move. With 2 jumps of height 40, t = 0.125 is a
// quarter into the first hop and gives 40 * 4 * 0.25 * 0.75 = 30; the peak of 40 comes at t =
// 0.25.
void JumpBy::update(float t) {
    if (!_target)
        return;
    float frac = std::fmod(t * _jumps, 1.f);
    // From 1 on the hop is dropped, so the node lands on the straight path even when an easing
    // curve overshoots.
    if (t >= 1.f)
        frac = 0.f;
    float y = _height * 4.f * frac * (1.f - frac) + _delta.y * t;
    _target->setPosition(Vec2(_start.x + _delta.x * t, _start.y + y));
}

JumpTo* JumpTo::create(float d, const Vec2& position, float height, int jumps) {
    auto* a = new JumpTo();
    a->_end = position;
    a->_height = height;
    a->_jumps = std::max(jumps, 1);
    return finish(a, d);
}
JumpTo* JumpTo::clone() const {
    return JumpTo::create(_duration, _end, _height, _jumps);
}
// The base call has to run first, as it reads the _start that the delta is taken from. A second
// run from the goal gets a zero delta and hops on the spot.
void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    _delta = _end - _start;
}

Blink* Blink::create(float d, int times) {
    auto* a = new Blink();
    a->_times = std::max(times, 1);
    return finish(a, d);
}
Blink* Blink::clone() const {
    return Blink::create(_duration, _times);
}
void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _originalVisible = target->isVisible();
}
// Restores the visibility for a blink cut short in its hidden phase, and does so before the base
// stop, while _target is still at hand.
void Blink::stop() {
    if (_target)
        _target->setVisible(_originalVisible);
    ActionInterval::stop();
}
void Blink::update(float t) {
    if (!_target)
        return;
    if (t >= 1.f) {
        _target->setVisible(_originalVisible);
        return;
    }
    // Each blink is hidden in the first half of its slice and visible in the second. With 2 blinks
    // the slice is 0.5: t = 0.1 hides the node, 0.3 shows it and 0.6 hides it again. _times is at
    // least 1, so the division is defined.
    float slice = 1.f / _times;
    float m = std::fmod(t, slice);
    _target->setVisible(m > slice / 2.f);
}

OrbitCamera* OrbitCamera::create(float d, float radius, float deltaRadius, float angleZ,
                                 float deltaAngleZ, float angleX, float deltaAngleX) {
    auto* a = new OrbitCamera();
    a->_radius = radius;
    a->_deltaRadius = deltaRadius;
    a->_angleZ = angleZ;
    a->_deltaAngleZ = deltaAngleZ;
    a->_angleX = angleX;
    a->_deltaAngleX = deltaAngleX;
    return finish(a, d);
}
OrbitCamera* OrbitCamera::clone() const {
    return OrbitCamera::create(_duration, _radius, _deltaRadius, _angleZ, _deltaAngleZ, _angleX,
                               _deltaAngleX);
}
void OrbitCamera::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
}
// Imitates a turn by scaling the width with the cosine of the angle. From 0 with a delta of 180,
// the scale is 1 at the start, about 0 halfway, when the node is edge-on, and -1 at the end, when
// it is mirrored.
void OrbitCamera::update(float t) {
    if (!_target)
        return;
    float degrees = _angleZ + _deltaAngleZ * t;
    _target->setOrbitScaleX(std::cos(degrees * kPi / 180.f));
}

}  // namespace engine

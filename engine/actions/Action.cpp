/*
 * Turns frame times into progress: for interval and instant actions, step receives the frame's
 * time and calls update with a value from 0 to 1. startWithTarget has to come first, since it sets
 * the target and clears the done flag that isDone reports. Speed keeps a retained inner action and
 * forwards its calls, with the time scaled.
 */
#include "engine/actions/Action.h"

#include <algorithm>

#include "engine/base/Scheduler.h"

namespace engine {

void Action::startWithTarget(Node* target) {
    _originalTarget = target;
    _target = target;
}

void Action::stop() {
    _target = nullptr;
}

bool Action::isDone() const {
    return true;
}

void Action::step(float) {}

void Action::update(float) {}

bool ActionInterval::initWithDuration(float d) {
    _duration = std::max(d, 0.f);
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0.0;
    _done = false;
}

bool ActionInterval::isDone() const {
    return _done;
}

void ActionInterval::step(float dt) {
    _elapsed += dt;
    float t = 1.f;
    // Within kTimeEpsilon of the end t stays exactly 1, so the last update lands on the final
    // value. A duration of 0 finishes in its first step without a division.
    if (_duration > 0.f && _elapsed + kTimeEpsilon < _duration) {
        t = static_cast<float>(std::clamp(_elapsed / _duration, 0.0, 1.0));
    } else {
        _done = true;
    }
    update(t);
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _done = false;
}

void ActionInstant::step(float) {
    update(1.f);
}

void ActionInstant::update(float) {
    if (_done)
        return;
    // Set before execute, so an update made from inside it does not run the action twice.
    _done = true;
    execute();
}

Speed* Speed::create(ActionInterval* action, float speed) {
    auto* s = new Speed();
    assignRetained(s->_inner, action);
    s->_speed = speed;
    s->autorelease();
    return s;
}

Speed::~Speed() {
    if (_inner)
        _inner->release();
}

Speed* Speed::clone() const {
    return Speed::create(static_cast<ActionInterval*>(_inner->clone()), _speed);
}

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _inner->startWithTarget(target);
}

void Speed::stop() {
    _inner->stop();
    Action::stop();
}

void Speed::step(float dt) {
    _inner->step(dt * _speed);
}

bool Speed::isDone() const {
    return _inner->isDone();
}

}  // namespace engine

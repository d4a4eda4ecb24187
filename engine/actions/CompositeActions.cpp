/*
 * Builds actions out of other actions: in order, side by side or repeated. The parent retains its
 * children, starts and stops them itself, and translates its own progress from 0 to 1 into theirs.
 * Sequence, Spawn and Repeat derive their duration from the children when created and work in
 * update; RepeatForever overrides step and hands raw time to its child. A composite without a
 * frame rate of its own asks its children for one.
 */
#include "engine/actions/CompositeActions.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Scheduler.h"

namespace engine {

namespace {

std::vector<FiniteTimeAction*> cloneAll(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> out;
    out.reserve(actions.size());
    for (auto* a : actions)
        out.push_back(static_cast<FiniteTimeAction*>(a->clone()));
    return out;
}

// Drops null entries before retaining, so the other loops can use each pointer unchecked: {a,
// null, b} becomes {a, b}.
void retainAll(std::vector<FiniteTimeAction*>& actions) {
    actions.erase(std::remove(actions.begin(), actions.end(), nullptr), actions.end());
    for (auto* a : actions)
        a->retain();
}

void releaseAll(std::vector<FiniteTimeAction*>& actions) {
    for (auto* a : actions)
        a->release();
    actions.clear();
}

// Advances a child to local progress t, or to its end when it is instant.
void updateChild(FiniteTimeAction* a, float t) {
    // An instant child has no progress to divide, so any t counts as its end.
    a->update(a->getDuration() > 0.f ? t : 1.f);
}

}  // namespace

DelayTime* DelayTime::create(float d) {
    auto* a = new DelayTime();
    a->initWithDuration(d);
    a->autorelease();
    return a;
}

DelayTime* DelayTime::clone() const {
    return DelayTime::create(_duration);
}

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Sequence();
    s->_actions = actions;
    retainAll(s->_actions);
    double total = 0.0;
    for (auto* a : s->_actions) {
        // Each child's start is the sum of the durations before it. Durations 1, 0 and 2 give
        // starts 0, 1 and 1 and a total of 3. Nulls are already gone, so _starts and _actions
        // share indexes.
        s->_starts.push_back(total);
        total += a->getDuration();
    }
    s->initWithDuration(static_cast<float>(total));
    s->autorelease();
    return s;
}

Sequence::~Sequence() {
    releaseAll(_actions);
}

Sequence* Sequence::clone() const {
    // create retains the clones, so the new sequence shares no child with this one.
    return Sequence::create(cloneAll(_actions));
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Children are not started here but when their turn comes, so each one starts from what the
    // earlier ones left on the target.
    _current = 0;
    _currentStarted = false;
}

void Sequence::stop() {
    // Only the current child can be running: earlier ones were stopped in update and later ones
    // not yet started.
    if (_current < _actions.size() && _currentStarted)
        _actions[_current]->stop();
    // Marks the sequence as over, which is also how a running update notices that it was stopped
    // from inside a child.
    _current = _actions.size();
    ActionInterval::stop();
}

// One call may finish several children. With durations 1, 0 and 2, t = 0.5 gives now = 1.5: the
// first is completed, the instant one fires, and the third gets (1.5 - 1) / 2 = 0.25.
void Sequence::update(float t) {
    const double now = std::clamp(static_cast<double>(t), 0.0, 1.0) * _duration;
    // At the end all remaining children are completed whatever the times say, so rounding cannot
    // leave the last one short.
    const bool atEnd = t >= 1.f;
    while (_current < _actions.size()) {
        FiniteTimeAction* a = _actions[_current];
        const double start = _starts[_current];
        if (now + kTimeEpsilon < start && !atEnd)
            break;
        if (!_currentStarted) {
            a->startWithTarget(_target);
            _currentStarted = true;
        }
        const double d = a->getDuration();
        // The epsilon lets a child finish when rounding leaves now just under its end, rather than
        // a frame later.
        const bool finished = atEnd || d <= 0.0 || now + kTimeEpsilon >= start + d;
        if (!finished) {
            a->update(static_cast<float>((now - start) / d));
            break;
        }
        // Each child receives its final value 1 before it is stopped, even when a long frame
        // jumped over it entirely.
        updateChild(a, 1.f);
        // The child may have removed the target or stopped this sequence.
        if (_current >= _actions.size())
            break;
        a->stop();
        ++_current;
        _currentStarted = false;
    }
}

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Spawn();
    s->_actions = actions;
    retainAll(s->_actions);
    // Stays 0 for an empty list or one made up of instant children.
    float longest = 0.f;
    for (auto* a : s->_actions)
        longest = std::max(longest, a->getDuration());
    s->initWithDuration(longest);
    s->autorelease();
    return s;
}

Spawn::~Spawn() {
    releaseAll(_actions);
}

Spawn* Spawn::clone() const {
    return Spawn::create(cloneAll(_actions));
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (auto* a : _actions)
        a->startWithTarget(target);
}

void Spawn::stop() {
    for (auto* a : _actions)
        a->stop();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    for (auto* a : _actions) {
        const float d = a->getDuration();
        float local = 1.f;
        if (d > 0.f && _duration > 0.f && t < 1.f)
            local = std::min(1.f, t * _duration / d);
        updateChild(a, local);
    }
}

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    auto* r = new Repeat();
    assignRetained(r->_inner, action);
    // At least one round, so 0 behaves as 1. The action must not be null, as its duration is read
    // next.
    r->_times = std::max(times, 1u);
    r->initWithDuration(action->getDuration() * r->_times);
    r->autorelease();
    return r;
}

Repeat::~Repeat() {
    if (_inner)
        _inner->release();
}

Repeat* Repeat::clone() const {
    return Repeat::create(static_cast<FiniteTimeAction*>(_inner->clone()), _times);
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _completed = 0;
    _inner->startWithTarget(target);
}

void Repeat::stop() {
    // After the last round update has already stopped the child, so it is not stopped again.
    if (_completed < _times)
        _inner->stop();
    ActionInterval::stop();
}

void Repeat::update(float t) {
    // Progress counted in rounds. With 3 rounds, t = 0.5 gives 1.5: one round is completed and the
    // next stands at 0.5. At t = 1 the count is exact, without rounding.
    const double total = t >= 1.f ? _times : std::max(0.0, static_cast<double>(t)) * _times;
    const unsigned whole = static_cast<unsigned>(std::floor(total + kTimeEpsilon));
    // Rounds skipped by a long frame are still run to their end one by one, each with its own stop
    // and start. The last round is not followed by a restart.
    while (_completed < whole && _completed < _times) {
        updateChild(_inner, 1.f);
        _inner->stop();
        ++_completed;
        if (_completed < _times)
            _inner->startWithTarget(_target);
    }
    if (_completed < _times)
        updateChild(_inner, static_cast<float>(total - _completed));
}

RepeatForever* RepeatForever::create(ActionInterval* action) {
    auto* r = new RepeatForever();
    assignRetained(r->_inner, action);
    r->autorelease();
    return r;
}

RepeatForever::~RepeatForever() {
    if (_inner)
        _inner->release();
}

RepeatForever* RepeatForever::clone() const {
    return RepeatForever::create(static_cast<ActionInterval*>(_inner->clone()));
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void RepeatForever::stop() {
    _inner->stop();
    ActionInterval::stop();
}

// The child keeps its own elapsed time here, so this action needs no duration.
void RepeatForever::step(float dt) {
    _inner->step(dt);
    if (!_inner->isDone())
        return;
    const double duration = _inner->getDuration();
    // Taken before the restart, while the finished round's elapsed time is still in place. With
    // duration 2 and elapsed 4.5 the overshoot is 2.5, and the new round begins at 0.5.
    double carry = _inner->getElapsed() - duration;
    _inner->stop();
    _inner->startWithTarget(_target);
    // A child without duration runs one round per step; going on would call fmod with a zero
    // divisor.
    if (duration <= 0.0)
        return;
    // A frame longer than a whole round skips the rounds it covered, keeping the phase.
    carry = std::fmod(std::max(carry, 0.0), duration);
    _inner->step(static_cast<float>(carry));
}

}  // namespace engine

namespace engine {

namespace {
// What an action made of others asks for: its own rate when one is set, otherwise its part's.
float rateOf(float own, const Action* part) {
    if (own > 0.f)
        return own;
    // Without a part the result is 0, which ActionManager takes as a request for the full rate.
    return part ? part->getFrameRate() : 0.f;
}
}  // namespace

// Only the child whose turn it is counts, so the rate drops to 10 during a plain DelayTime and
// changes when the next child takes over.
float Sequence::getFrameRate() const {
    return rateOf(_frameRate, _current < _actions.size() ? _actions[_current] : nullptr);
}

float Spawn::getFrameRate() const {
    if (_frameRate > 0.f)
        return _frameRate;
    float needed = 0.f;
    for (const FiniteTimeAction* a : _actions) {
        const float rate = a->getFrameRate();
        // Returned at once, because taking the maximum would let a part asking for 30 hide one
        // asking for the full rate.
        if (rate <= 0.f)
            return 0.f;  // one part wants the full rate
        needed = std::max(needed, rate);
    }
    return needed;
}

float Repeat::getFrameRate() const {
    return rateOf(_frameRate, _inner);
}

float RepeatForever::getFrameRate() const {
    return rateOf(_frameRate, _inner);
}

}  // namespace engine

/*
 * Shakes a node by giving it a new random offset from its starting position at each update.
 * Starting the action records that position, the updates work from it, and stopping puts the node
 * back there.
 */
#include "widgets/Shake.h"

#include "engine/base/RandomHelper.h"
#include "engine/scene/Node.h"

Shake* Shake::actionWithDuration(float duration, float strengthX, float strengthY) {
    auto* shake = new Shake();
    shake->initWithDuration(duration);
    shake->_strengthX = strengthX;
    shake->_strengthY = strengthY;
    shake->autorelease();
    return shake;
}

Shake* Shake::actionWithDuration(float duration, float strength) {
    return actionWithDuration(duration, strength, strength);
}

Shake* Shake::clone() const {
    return actionWithDuration(_duration, _strengthX, _strengthY);
}

Shake* Shake::reverse() const {
    // The offsets are random on both sides of the start, so there is no direction to turn round
    // and the reverse is simply another shake.
    return actionWithDuration(_duration, _strengthX, _strengthY);
}

void Shake::startWithTarget(engine::Node* target) {
    engine::ActionInterval::startWithTarget(target);
    // Taken anew at each start, so a shake that is run again uses the place where the node stands
    // by then.
    _start = target->getPosition();
}

void Shake::update(float t) {
    if (!_target)
        return;
    const float f = t <= _duration * 0.5f ? t : _duration - t;
    const float ux = engine::RandomHelper::random_real(-_strengthX, _strengthX);
    const float uy = engine::RandomHelper::random_real(-_strengthY, _strengthY);
    // Measured from _start and not from the present position, so the offsets do not add up. It
    // also overwrites what another action does to the position of the same node.
    _target->setPosition(engine::Vec2(_start.x + f * ux, _start.y + f * uy));
}

void Shake::stop() {
    if (_target)
        _target->setPosition(_start);
    // The node is put back before the base class ends the action, while _target can still be used.
    engine::ActionInterval::stop();
}

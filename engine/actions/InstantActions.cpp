/*
 * Implements actions that do their whole work in a single execute call: running a callback, or
 * removing, showing, hiding or placing the target. Each create stores its parameters and returns
 * an autoreleased object, so a caller that keeps it must retain it. clone builds a new action from
 * the same parameters. The actions that change the node do nothing when there is no target.
 */
#include "engine/actions/InstantActions.h"

#include "engine/scene/Node.h"

namespace engine {

namespace {
template <typename T>
T* finish(T* action) {
    action->autorelease();
    return action;
}
}  // namespace

CallFunc* CallFunc::create(std::function<void()> function) {
    auto* a = new CallFunc();
    a->_function = std::move(function);
    return finish(a);
}
// Copies the function object with its captured values; captured pointers still refer to the same
// objects.
CallFunc* CallFunc::clone() const {
    return CallFunc::create(_function);
}
void CallFunc::execute() {
    if (_function)
        _function();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> function) {
    auto* a = new CallFuncN();
    a->_function = std::move(function);
    return finish(a);
}
CallFuncN* CallFuncN::clone() const {
    return CallFuncN::create(_function);
}
// The target is passed on unchecked, so the callback sees whatever _target holds.
void CallFuncN::execute() {
    if (_function)
        _function(_target);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* a = new RemoveSelf();
    a->_cleanup = cleanup;
    return finish(a);
}
RemoveSelf* RemoveSelf::clone() const {
    return RemoveSelf::create(_cleanup);
}
// Removal can stop the very action that is running, which is why Sequence::update checks its
// position again after updating a child.
void RemoveSelf::execute() {
    if (_target)
        _target->removeFromParentAndCleanup(_cleanup);
}

Show* Show::create() {
    return finish(new Show());
}
Show* Show::clone() const {
    return Show::create();
}
void Show::execute() {
    if (_target)
        _target->setVisible(true);
}

Hide* Hide::create() {
    return finish(new Hide());
}
Hide* Hide::clone() const {
    return Hide::create();
}
void Hide::execute() {
    if (_target)
        _target->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() {
    return finish(new ToggleVisibility());
}
ToggleVisibility* ToggleVisibility::clone() const {
    return ToggleVisibility::create();
}
// Depends on the visibility at this moment, so running it twice restores the first state.
void ToggleVisibility::execute() {
    if (_target)
        _target->setVisible(!_target->isVisible());
}

Place* Place::create(const Vec2& position) {
    auto* a = new Place();
    a->_position = position;
    return finish(a);
}
Place* Place::clone() const {
    return Place::create(_position);
}
void Place::execute() {
    if (_target)
        _target->setPosition(_position);
}

}  // namespace engine

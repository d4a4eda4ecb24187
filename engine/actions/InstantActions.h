/*
 * Declares actions without duration, each overriding execute with one effect on the target or one
 * callback. Objects come from the static create functions, already autoreleased, and clone yields
 * an independent action with the same settings.
 */
#pragma once

#include <functional>

#include "engine/actions/Action.h"
#include "engine/math/Geometry.h"

namespace engine {

// Calls a function that takes no arguments; an empty one is accepted and does nothing.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> function);
    CallFunc* clone() const override;

protected:
    void execute() override;

private:
    // Captured raw pointers have to outlive this action and its clones, since nothing here retains
    // them.
    std::function<void()> _function;
};

// Calls a function with the action's target.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> function);
    CallFuncN* clone() const override;

protected:
    void execute() override;

private:
    std::function<void(Node*)> _function;
};

// Removes the target from its parent (with cleanup by default).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    RemoveSelf* clone() const override;

protected:
    void execute() override;

private:
    bool _cleanup = true;
};

class Show : public ActionInstant {
public:
    static Show* create();
    Show* clone() const override;

protected:
    void execute() override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    Hide* clone() const override;

protected:
    void execute() override;
};

// Flips the visibility found when it executes, not when it is created.
class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    ToggleVisibility* clone() const override;

protected:
    void execute() override;
};

// Sets the target's position at once, replacing both coordinates.
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    Place* clone() const override;

protected:
    void execute() override;

private:
    Vec2 _position;
};

}  // namespace engine

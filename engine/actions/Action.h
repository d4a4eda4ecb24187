#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

constexpr int kInvalidActionTag = -1;

// Something that changes a node over time. The action manager steps it once per frame while its
// target runs; the first step comes with the frame after runAction and advances it by that
// frame's time.
class Action : public Ref {
public:
    virtual Action* clone() const = 0;
    virtual void startWithTarget(Node* target);
    virtual void stop();
    virtual bool isDone() const;
    virtual void step(float dt);
    // t is the progress from 0 to 1 (eases may overshoot).
    virtual void update(float t);

    Node* getTarget() const { return _target; }
    Node* getOriginalTarget() const { return _originalTarget; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    // Frames a second this action needs to look smooth: a slow decorative one (a glow turning
    // for ever) needs few; 0, the default, asks for the loop's full animation rate. A rate set
    // on an action holds for everything it runs; without one, an action made of others asks
    // for what its running parts ask for, and a wait asks for the rate of a still screen.
    void setFrameRate(float framesPerSecond) { _frameRate = framesPerSecond; }
    virtual float getFrameRate() const { return _frameRate; }

protected:
    Node* _target = nullptr;
    Node* _originalTarget = nullptr;
    int _tag = kInvalidActionTag;
    float _frameRate = 0.f;
};

// An action with a duration; instant actions have duration 0.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float d) { _duration = d; }

protected:
    float _duration = 0.f;
};

// An action that runs over its duration. Elapsed time is kept in double precision so that many
// small frame steps still end exactly at the duration.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override;
    void step(float dt) override;
    double getElapsed() const { return _elapsed; }

protected:
    bool initWithDuration(float d);
    double _elapsed = 0.0;
    bool _done = false;
};

// An action that happens at once, at its first step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return _done; }
    void step(float dt) override;
    void update(float t) override;

protected:
    // What the action does; called exactly once per start.
    virtual void execute() = 0;
    bool _done = false;
};

// Runs an inner action at a different speed.
class Speed : public Action {
public:
    static Speed* create(ActionInterval* action, float speed);
    ~Speed() override;
    Speed* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;
    float getSpeed() const { return _speed; }
    void setSpeed(float s) { _speed = s; }

private:
    ActionInterval* _inner = nullptr;
    float _speed = 1.f;
};

}  // namespace engine

#pragma once

#include <initializer_list>
#include <vector>

#include "engine/actions/Action.h"

namespace engine {

// Waits for its duration.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float d);
    DelayTime* clone() const override;
    void update(float) override {}
    // A wait changes nothing on screen: it needs only the frames that end it in time.
    static constexpr float kWaitingFrameRate = 10.f;
    float getFrameRate() const override {
        return _frameRate > 0.f ? _frameRate : kWaitingFrameRate;
    }
};

// Runs actions one after another. The sequence's time is split by the children's durations;
// an instant child fires in the frame its place in time is reached.
class Sequence : public ActionInterval {
public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    ~Sequence() override;
    Sequence* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    float getFrameRate() const override;
    const std::vector<FiniteTimeAction*>& getActions() const { return _actions; }

private:
    std::vector<FiniteTimeAction*> _actions;
    std::vector<double> _starts;
    std::size_t _current = 0;
    bool _currentStarted = false;
};

// Runs actions together; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;
    Spawn* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    float getFrameRate() const override;
    const std::vector<FiniteTimeAction*>& getActions() const { return _actions; }

private:
    std::vector<FiniteTimeAction*> _actions;
};

// Runs an action a number of times.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;
    Repeat* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    float getFrameRate() const override;
    FiniteTimeAction* getInnerAction() const { return _inner; }

private:
    FiniteTimeAction* _inner = nullptr;
    unsigned _times = 1;
    unsigned _completed = 0;
};

// Runs an action again and again; never done. Time left over at the end of a round carries into
// the next one.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;
    RepeatForever* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    float getFrameRate() const override;
    ActionInterval* getInnerAction() const { return _inner; }

private:
    ActionInterval* _inner = nullptr;
};

}  // namespace engine

/*
 * Gives interval actions a different pace through one wrapper class per curve. The base class
 * forwards start, stop and update to the wrapped action and asks the subclass's ease which
 * progress to pass on. Objects from create are autoreleased, so a caller who keeps one must retain
 * it.
 */
#pragma once

#include "engine/actions/Action.h"

namespace engine {

// Wraps an interval action and reshapes its progress curve.
class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    float getFrameRate() const override;
    ActionInterval* getInnerAction() const { return _inner; }

protected:
    // Call it once per object: it also autoreleases, and a second call would give up one reference
    // too many.
    bool initWithAction(ActionInterval* action);
    // Asked only for t below 1, since update passes the end through itself. The result may lie
    // outside 0 to 1.
    virtual float ease(float t) const = 0;
    // Released in the destructor. Start, stop and update accept null, clone does not.
    ActionInterval* _inner = nullptr;
};

class EaseElasticIn : public ActionEase {
public:
    // The period is the length of one swing as a share of the duration, so 0.3 fits a little over
    // three swings. It must not be 0.
    static EaseElasticIn* create(ActionInterval* action, float period = 0.3f);
    EaseElasticIn* clone() const override;
    float getPeriod() const { return _period; }

protected:
    float ease(float t) const override;

private:
    float _period = 0.3f;
};

class EaseElasticOut : public ActionEase {
public:
    static EaseElasticOut* create(ActionInterval* action, float period = 0.3f);
    EaseElasticOut* clone() const override;
    float getPeriod() const { return _period; }

protected:
    float ease(float t) const override;

private:
    float _period = 0.3f;
};

class EaseElasticInOut : public ActionEase {
public:
    // Unlike the other two elastic wrappers, this one accepts a period of 0.
    static EaseElasticInOut* create(ActionInterval* action, float period = 0.3f);
    EaseElasticInOut* clone() const override;

protected:
    float ease(float t) const override;

private:
    float _period = 0.3f;
};

class EaseBackIn : public ActionEase {
public:
    static EaseBackIn* create(ActionInterval* action);
    EaseBackIn* clone() const override;

protected:
    float ease(float t) const override;
};

class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* action);
    EaseBackOut* clone() const override;

protected:
    float ease(float t) const override;
};

class EaseQuadraticActionIn : public ActionEase {
public:
    static EaseQuadraticActionIn* create(ActionInterval* action);
    EaseQuadraticActionIn* clone() const override;

protected:
    float ease(float t) const override;
};

class EaseQuadraticActionOut : public ActionEase {
public:
    static EaseQuadraticActionOut* create(ActionInterval* action);
    EaseQuadraticActionOut* clone() const override;

protected:
    float ease(float t) const override;
};

class EaseSineOut : public ActionEase {
public:
    static EaseSineOut* create(ActionInterval* action);
    EaseSineOut* clone() const override;

protected:
    float ease(float t) const override;
};

class EaseSineInOut : public ActionEase {
public:
    static EaseSineInOut* create(ActionInterval* action);
    EaseSineInOut* clone() const override;

protected:
    float ease(float t) const override;
};

// The curves themselves, for callers that ease their own values.
namespace easing {
// The elastic curves return exactly 0 or 1 for t outside that range. The others do not clamp, so
// quadIn(2) is 4 and callers must limit t themselves.
float elasticIn(float t, float period);
float elasticOut(float t, float period);
float elasticInOut(float t, float period);
float backIn(float t);
float backOut(float t);
float quadIn(float t);
float quadOut(float t);
float sineOut(float t);
float sineInOut(float t);
}  // namespace easing

}  // namespace engine

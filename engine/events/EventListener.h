#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/events/Event.h"

namespace engine {

class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, Custom, Keyboard };

    Type getType() const { return _type; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    // A listener that still hears its events while the dispatcher's switch is off (an alert that
    // must take an answer whatever transition is running).
    void setHeardWhileSwitchedOff(bool heard) { _heardWhileSwitchedOff = heard; }
    bool isHeardWhileSwitchedOff() const { return _heardWhileSwitchedOff; }
    bool isRegistered() const { return _registered; }
    bool isPaused() const { return _paused; }
    Node* getSceneGraphNode() const { return _node; }
    int getFixedPriority() const { return _fixedPriority; }

protected:
    explicit EventListener(Type type) : _type(type) {}

private:
    friend class EventDispatcher;
    Type _type;
    bool _enabled = true;
    bool _heardWhileSwitchedOff = false;
    bool _registered = false;
    bool _paused = false;
    Node* _node = nullptr;   // retained while registered with scene-graph priority
    int _fixedPriority = 0;  // 0 means scene-graph priority
    unsigned long long _arrival = 0;
};

// Delivers one touch at a time. The began handler claims the touch by returning true; moves,
// end and cancel then go to the claimers only. A swallowing claimer hides the touch from the
// listeners after it.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { _swallow = swallow; }
    bool isSwallowTouches() const { return _swallow; }

private:
    friend class EventDispatcher;
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}
    bool _swallow = false;
    std::vector<int> _claimedTouches;
};

class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& name,
                                       std::function<void(EventCustom*)> callback);
    const std::string& getEventName() const { return _name; }

private:
    friend class EventDispatcher;
    EventListenerCustom() : EventListener(Type::Custom) {}
    std::string _name;
    std::function<void(EventCustom*)> _callback;
};

// Receives key presses. Listeners are asked in rank order until one marks the event stopped.
class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();

    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;

private:
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
};

}  // namespace engine

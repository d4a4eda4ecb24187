#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/events/Event.h"
#include "engine/events/EventListener.h"

namespace engine {

class Node;

// Delivers touches and custom events to listeners. Order: fixed priorities below zero
// (ascending), then scene-graph listeners front-most first (the reverse of draw order), then fixed
// priorities above zero (ascending); equal ranks keep the order of adding. While the dispatcher is
// switched off only the listeners marked as heard while switched off get events. Listeners added
// during a dispatch join after it; removed ones stop receiving at once.
class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();

    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // priority must not be 0 (0 is the scene-graph rank).
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    EventListenerCustom* addCustomEventListener(const std::string& name,
                                                std::function<void(EventCustom*)> callback);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeCustomEventListeners(const std::string& name);
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);

    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& name, void* userData = nullptr);

    // Listeners currently registered (pending additions included).
    std::size_t getListenerCount() const;
    bool hasListener(const EventListener* listener) const;

private:
    void addListener(EventListener* listener);
    void unregister(EventListener* listener);
    void dispatchTouch(EventTouch* event, std::vector<EventListener*>& ordered);
    void dispatchCustom(EventCustom* event, std::vector<EventListener*>& ordered);
    void dispatchKeyboard(EventKeyboard* event, std::vector<EventListener*>& ordered);
    void collectOrdered(Event::Type type, std::vector<EventListener*>& out);
    void assignSceneOrder();
    void finishDispatch();

    std::vector<EventListener*> _listeners;
    std::vector<EventListener*> _toAdd;
    std::vector<std::vector<EventListener*>> _scratch;  // one ordered list per nesting depth
    int _dispatchDepth = 0;
    bool _dirty = false;
    bool _enabled = true;
    unsigned long long _arrivalCounter = 0;
};

}  // namespace engine

#pragma once

#include <string>
#include <vector>

#include "engine/math/Geometry.h"

namespace engine {

class Node;

// One finger (or the mouse). Locations are in world space (points, origin bottom-left).
class Touch {
public:
    Touch() = default;
    Touch(int id, const Vec2& location)
        : _id(id), _location(location), _previous(location), _start(location) {}

    int getID() const { return _id; }
    Vec2 getLocation() const { return _location; }
    Vec2 getPreviousLocation() const { return _previous; }
    Vec2 getStartLocation() const { return _start; }
    Vec2 getDelta() const { return _location - _previous; }
    void moveTo(const Vec2& location) {
        _previous = _location;
        _location = location;
    }

private:
    int _id = 0;
    Vec2 _location, _previous, _start;
};

class Event {
public:
    enum class Type { Touch, Custom };
    explicit Event(Type type) : _type(type) {}
    virtual ~Event() = default;

    Type getType() const { return _type; }
    void stopPropagation() { _stopped = true; }
    bool isStopped() const { return _stopped; }
    // The node of the listener currently handling the event (null for fixed priority).
    Node* getCurrentTarget() const { return _currentTarget; }
    void setCurrentTarget(Node* n) { _currentTarget = n; }

private:
    Type _type;
    bool _stopped = false;
    Node* _currentTarget = nullptr;
};

class EventTouch : public Event {
public:
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };
    EventTouch(EventCode code, Touch* touch) : Event(Type::Touch), _code(code), _touch(touch) {}
    EventCode getEventCode() const { return _code; }
    Touch* getTouch() const { return _touch; }

private:
    EventCode _code;
    Touch* _touch;
};

class EventCustom : public Event {
public:
    explicit EventCustom(std::string name) : Event(Type::Custom), _name(std::move(name)) {}
    const std::string& getEventName() const { return _name; }
    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }

private:
    std::string _name;
    void* _userData = nullptr;
};

}  // namespace engine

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
    enum class Type { Touch, Custom, Keyboard };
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

// A key press of the keyboard or of a game controller, already turned into what it asks for:
// the arrows (and the D-pad) move, Tab and Shift+Tab step through in reading order, Enter and
// Space (controller A) press, Escape (controller Back or B) goes back.
class EventKeyboard : public Event {
public:
    enum class KeyCode { UP, DOWN, LEFT, RIGHT, TAB, BACK_TAB, ENTER, SPACE, ESCAPE };
    enum class Source { KEYBOARD, CONTROLLER };
    EventKeyboard(KeyCode key, Source source) : Event(Type::Keyboard), _key(key), _source(source) {}
    KeyCode getKeyCode() const { return _key; }
    Source getSource() const { return _source; }

private:
    KeyCode _key;
    Source _source;
};

}  // namespace engine

#pragma once

#include <vector>

#include "engine/events/Event.h"
#include "engine/scene/Node.h"

class Dialog;
class ZUNGuiDelegate;

namespace engine {
class DrawNode;
class EventListenerKeyboard;
class Label;
class EventListenerTouchOneByOne;
class Layer;
}  // namespace engine

// Plays the game without a pointer. Key presses (keyboard or controller) move a visible focus
// ring over what the front-most dialog lets a finger touch: its buttons in reading order, and on
// the board the cards of the grid. Arrows and the D-pad move to the nearest target that way, Tab
// and Shift+Tab step through in reading order; Enter, Space and A press the focused target with
// a tap at its centre, so it does exactly what a touch does. Escape, controller Back and B press
// the dialog's back or close button; on the board they press pause, on the main menu they ask
// whether to quit. An arrow with no target that way scrolls the dialog's list. The ring shows
// from the first key press and hides at the next touch. A picture-only button under the pointer
// or the ring says what it does in a small label beside it (its accessible name).
class FocusNavigator : public engine::Node {
public:
    // The alert that asks whether to quit; its second button quits.
    static constexpr const char* kQuitQuestionTag = "_quit_game";

    // holder: the layer of the dialogs; gui: receives the quit question's answer.
    static FocusNavigator* create(engine::Layer* holder, ZUNGuiDelegate* gui);

    void onEnter() override;
    void onExit() override;

    // The front-most dialog that is shown and not leaving, or null.
    Dialog* frontDialog() const;
    // What the front dialog offers to the focus, in reading order (top row first, left to
    // right within a row).
    std::vector<engine::Node*> focusTargets() const;
    // The target that Escape presses in the front dialog, or null (then Escape does nothing,
    // except on the main menu, where it asks whether to quit).
    engine::Node* backTarget() const;
    engine::Node* getFocused() const;
    bool isRingShown() const;

    // What a key press does; public so the key handling can be tested without a dispatcher.
    void onKeyPressed(engine::EventKeyboard::KeyCode key);

private:
    FocusNavigator() = default;
    bool initWith(engine::Layer* holder, ZUNGuiDelegate* gui);

    void moveFocus(engine::EventKeyboard::KeyCode key, const std::vector<engine::Node*>& targets);
    // byDefault: chosen by the navigator, not by the player's move; such a focus is chosen
    // again while the dialog builds.
    void focus(engine::Node* node, bool byDefault = false);
    // The focused node when it is still a target; otherwise the target nearest to where the
    // focus was, or (byDefault set) the dialog's first one.
    engine::Node* currentIn(const std::vector<engine::Node*>& targets, bool* byDefault);
    // An arrow that finds no target that way scrolls the front dialog's list instead, so rows
    // without buttons can be read as a finger dragging the list would show them.
    void scrollFrontList(engine::EventKeyboard::KeyCode key);
    void press(engine::Node* node);
    void pressBack();
    void updateRing(float dt);
    // Whether the scene draws something over the whole layer of the game (an alert that takes
    // the keys and shows its own highlight).
    bool isCoveredFromAbove() const;
    // The accessible name of the hovered target, else of the focused one, beside it; nothing
    // for a button without one (AccessibleNames).
    void showName(const std::vector<engine::Node*>& targets, engine::Node* focused);

    engine::Layer* _holder = nullptr;
    ZUNGuiDelegate* _gui = nullptr;
    Dialog* _focusDialog = nullptr;    // the dialog the focus belongs to (compared, never used)
    engine::Node* _focused = nullptr;  // compared against live targets only
    engine::Vec2 _focusedAt;
    bool _focusedWasButton = false;
    bool _focusByDefault = false;
    bool _ringShown = false;
    bool _injecting = false;
    engine::DrawNode* _ring = nullptr;
    engine::DrawNode* _nameBack = nullptr;
    engine::Label* _name = nullptr;
    const engine::Node* _namedNode = nullptr;                   // compared only
    engine::EventListenerKeyboard* _keys = nullptr;             // retained
    engine::EventListenerTouchOneByOne* _touchWatch = nullptr;  // retained
};

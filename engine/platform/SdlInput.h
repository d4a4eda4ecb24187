#pragma once

#include <map>
#include <optional>
#include <utility>

#include "engine/events/Event.h"
#include "engine/ui/TextEntry.h"

union SDL_Event;

namespace engine {

// Keyboard and game-controller input of SDL as the engine's key presses. Arrows and the D-pad
// (and the left stick, once per push past half way) move; Tab and Shift+Tab step; Enter, keypad
// Enter, Space and controller A press; Escape, Android's back key, controller Back and B go back.
// Key repeats of held arrows and Tab count as presses; of Enter, Space and Escape they do not.
// While a text entry has text input on, typed characters, Backspace and Return are text edits
// (kTextInputEvent) for it.
class SdlInput {
public:
    // The key press an SDL event stands for, if any. Stick motion keeps state between calls.
    std::optional<EventKeyboard> translate(const SDL_Event& event);
    // The text edit an SDL event stands for while text input is on (textInputOn): typed text,
    // Backspace, and Return or keypad Enter, which then hand the text in instead of pressing the
    // focused button. Nothing while it is off.
    static std::optional<ui::TextInputEdit> translateText(const SDL_Event& event, bool textInputOn);
    // Opens controllers as they are plugged in and closes them when they go; translates the
    // rest and hands a key press to the director's event dispatcher. True when the event was
    // keyboard or controller input.
    bool handleEvent(const SDL_Event& event);

private:
    std::optional<EventKeyboard::KeyCode> stickFor(int controller, int axis, int value);

    // Which way each stick axis of each controller is held (-1, 0, 1), so one push is one step.
    std::map<std::pair<int, int>, int> _stickHeld;
};

}  // namespace engine

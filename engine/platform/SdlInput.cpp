/*
 * Turns SDL key, controller and text events into the engine's own events. handleEvent first offers
 * each event to translateText, which acts only while text input is on; what it accepts is not also
 * sent as a key. Other key and controller events go through translate, and a resulting key is
 * dispatched through the Director's EventDispatcher. The returned bool says whether the event was
 * of a kind handled here, even when no key came of it. The state kept between stick events is
 * _stickHeld, which lets one push give one key.
 */
#include "engine/platform/SdlInput.h"

#include <SDL.h>

#include "engine/base/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/TextInput.h"

namespace engine {

namespace {

using Key = EventKeyboard::KeyCode;
using Source = EventKeyboard::Source;

// A stick counts as pushed past half its travel and as released below a quarter of it.
constexpr int kStickPress = 16384;
// The gap between the two limits keeps an unsteady stick from pressing again: wobbling between
// 15000 and 17000 gives one key.
constexpr int kStickRelease = 8192;

std::optional<Key> keyFor(const SDL_KeyboardEvent& key) {
    const bool repeat = key.repeat != 0;
    // Arrows and Tab are matched before the repeat test, so holding one keeps moving. The keys in
    // the second switch act only on the first press.
    switch (key.keysym.sym) {
        case SDLK_UP:
            return Key::UP;
        case SDLK_DOWN:
            return Key::DOWN;
        case SDLK_LEFT:
            return Key::LEFT;
        case SDLK_RIGHT:
            return Key::RIGHT;
        case SDLK_TAB:
            return (key.keysym.mod & KMOD_SHIFT) ? Key::BACK_TAB : Key::TAB;
        default:
            break;
    }
    if (repeat)
        return std::nullopt;
    switch (key.keysym.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            // Alt+Enter belongs to the window (fullscreen), not to the game.
            if (key.keysym.mod & KMOD_ALT)
                return std::nullopt;
            return Key::ENTER;
        case SDLK_SPACE:
            return Key::SPACE;
        case SDLK_ESCAPE:
        // Android's back button arrives as this key.
        case SDLK_AC_BACK:
            return Key::ESCAPE;
        default:
            return std::nullopt;
    }
}

std::optional<Key> buttonFor(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return Key::UP;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return Key::DOWN;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return Key::LEFT;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return Key::RIGHT;
        case SDL_CONTROLLER_BUTTON_A:
            return Key::ENTER;
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_BACK:
            return Key::ESCAPE;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return Key::TAB;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return Key::BACK_TAB;
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<Key> SdlInput::stickFor(int controller, int axis, int value) {
    if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY)
        return std::nullopt;
    // The first event of an axis creates its entry as 0 (released). Each axis has its own entry,
    // so a diagonal push can give two keys.
    int& held = _stickHeld[{controller, axis}];
    if (held != 0) {
        // The product is the travel in the held direction, so a jump to the other side is a
        // release too. With held at 1, a value of -20000 gives -20000, below 8192; that event only
        // releases, and the opposite key needs a further event.
        if (value * held < kStickRelease)
            held = 0;
        return std::nullopt;
    }
    if (value >= kStickPress)
        held = 1;
    else if (value <= -kStickPress)
        held = -1;
    else
        return std::nullopt;
    if (axis == SDL_CONTROLLER_AXIS_LEFTX)
        return held > 0 ? Key::RIGHT : Key::LEFT;
    return held > 0 ? Key::DOWN : Key::UP;  // SDL's y axis points down
}

std::optional<EventKeyboard> SdlInput::translate(const SDL_Event& event) {
    std::optional<Key> key;
    Source source = Source::KEYBOARD;
    switch (event.type) {
        case SDL_KEYDOWN:
            key = keyFor(event.key);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            key = buttonFor(event.cbutton.button);
            source = Source::CONTROLLER;
            break;
        case SDL_CONTROLLERAXISMOTION:
            key = stickFor(event.caxis.which, event.caxis.axis, event.caxis.value);
            source = Source::CONTROLLER;
            break;
        default:
            break;
    }
    if (!key)
        return std::nullopt;
    return EventKeyboard(*key, source);
}

std::optional<ui::TextInputEdit> SdlInput::translateText(const SDL_Event& event, bool textInputOn) {
    if (!textInputOn)
        return std::nullopt;
    ui::TextInputEdit edit;
    if (event.type == SDL_TEXTINPUT) {
        edit.kind = ui::TextInputEdit::Kind::Insert;
        edit.text = event.text.text;
        return edit;
    }
    // Alt combinations are left out, so Alt+Enter does not submit the text.
    if (event.type != SDL_KEYDOWN || (event.key.keysym.mod & KMOD_ALT))
        return std::nullopt;
    switch (event.key.keysym.sym) {
        case SDLK_BACKSPACE:
            edit.kind = ui::TextInputEdit::Kind::DeleteBackward;
            return edit;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            // A held Enter submits once; its repeats go on to keyFor, which drops them as well.
            // Backspace has no such test and keeps deleting while held.
            if (event.key.repeat != 0)
                return std::nullopt;
            edit.kind = ui::TextInputEdit::Kind::Submit;
            return edit;
        default:
            return std::nullopt;
    }
}

bool SdlInput::handleEvent(const SDL_Event& event) {
    if (std::optional<ui::TextInputEdit> edit = translateText(event, isTextInputOn())) {
        // The edit is a local, so the pointer handed to listeners is good only during this block.
        Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(ui::kTextInputEvent,
                                                                           &*edit);
        return true;
    }
    // Typed text with text input off is consumed without effect.
    if (event.type == SDL_TEXTINPUT)
        return true;
    switch (event.type) {
        // SDL gives a device index in which when a controller is added but an instance id when it
        // is removed, so the two cases need different calls.
        case SDL_CONTROLLERDEVICEADDED:
            // The game reads controllers only through the events of opened ones.
            if (SDL_IsGameController(event.cdevice.which))
                SDL_GameControllerOpen(event.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            // The lookup gives null for a controller that was not opened, and then there is
            // nothing to close.
            if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(event.cdevice.which))
                SDL_GameControllerClose(pad);
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
            break;
        default:
            return false;
    }
    // Releases reach this point too; translate gives no key for them, yet they count as handled.
    if (std::optional<EventKeyboard> key = translate(event))
        Director::getInstance()->getEventDispatcher()->dispatchEvent(&*key);
    return true;
}

}  // namespace engine

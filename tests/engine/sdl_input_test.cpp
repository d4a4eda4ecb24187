/*
 * Checks how SDL events become the engine's key presses and how those presses reach listeners. The
 * first two tests build raw events and hand them to SdlInput::translate, which gives either a key
 * press with its source or nothing. The last one sends presses through the Director's shared event
 * dispatcher, so its listeners have to be removed before the test returns.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/base/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/platform/SdlInput.h"
#include "tests/support/Harness.h"

namespace {

using Key = engine::EventKeyboard::KeyCode;
using Source = engine::EventKeyboard::Source;

// Zero-initialising the event leaves the fields a test does not name at known values. A non-zero
// repeat marks a press generated by holding the key down.
SDL_Event keyDown(SDL_Keycode sym, Uint16 mod = 0, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

// The type can be replaced to make a release, which must carry the same button but produce no key.
SDL_Event padButton(Uint8 button, Uint32 type = SDL_CONTROLLERBUTTONDOWN) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.button = button;
    return e;
}

SDL_Event stick(Uint8 axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
}

}  // namespace

TEST(SdlInputTest, KeysAndButtonsBecomeWhatTheyAskFor) {
    // An empty key means translate must return nothing, and the source is then not compared.
    // Holding an arrow key repeats, so a selection can keep moving, but holding Enter does not, so
    // one press confirms once.
    const struct {
        const char* name;
        SDL_Event event;
        std::optional<Key> key;
        Source source;
    } cases[] = {
        {"up", keyDown(SDLK_UP), Key::UP, Source::KEYBOARD},
        {"held right repeats", keyDown(SDLK_RIGHT, 0, 1), Key::RIGHT, Source::KEYBOARD},
        {"tab", keyDown(SDLK_TAB), Key::TAB, Source::KEYBOARD},
        {"shift tab", keyDown(SDLK_TAB, KMOD_LSHIFT), Key::BACK_TAB, Source::KEYBOARD},
        {"enter", keyDown(SDLK_RETURN), Key::ENTER, Source::KEYBOARD},
        {"keypad enter", keyDown(SDLK_KP_ENTER), Key::ENTER, Source::KEYBOARD},
        {"held enter does not repeat", keyDown(SDLK_RETURN, 0, 1), std::nullopt, Source::KEYBOARD},
        {"alt enter is the window's", keyDown(SDLK_RETURN, KMOD_LALT), std::nullopt,
         Source::KEYBOARD},
        {"space", keyDown(SDLK_SPACE), Key::SPACE, Source::KEYBOARD},
        {"escape", keyDown(SDLK_ESCAPE), Key::ESCAPE, Source::KEYBOARD},
        {"other keys", keyDown(SDLK_a), std::nullopt, Source::KEYBOARD},
        {"d-pad down", padButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN), Key::DOWN, Source::CONTROLLER},
        {"a", padButton(SDL_CONTROLLER_BUTTON_A), Key::ENTER, Source::CONTROLLER},
        {"b", padButton(SDL_CONTROLLER_BUTTON_B), Key::ESCAPE, Source::CONTROLLER},
        {"back", padButton(SDL_CONTROLLER_BUTTON_BACK), Key::ESCAPE, Source::CONTROLLER},
        {"right shoulder", padButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER), Key::TAB,
         Source::CONTROLLER},
        {"release", padButton(SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLERBUTTONUP), std::nullopt,
         Source::CONTROLLER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object for each case keeps remembered input state from leaking into the next
        // one.
        engine::SdlInput input;
        const auto got = input.translate(c.event);
        ASSERT_EQ(got.has_value(), c.key.has_value());
        if (got) {
            EXPECT_EQ(got->getKeyCode(), *c.key);
            EXPECT_EQ(got->getSource(), c.source);
        }
    }
}

// One push of the stick is one step: it must come back before it counts again.
TEST(SdlInputTest, AStickPushIsOneStep) {
    engine::SdlInput input;
    std::vector<std::optional<Key>> got;
    // The first 8000 is too weak and 20000 counts as a push. The stick then stays pushed through
    // 30000, 12000 and 20000, because 12000 is not close enough to the centre to end it. 4000 does
    // end it, so the next 20000 counts again. The final jump to -20000 gives nothing, as the stick
    // never came back in between.
    for (Sint16 v : {8000, 20000, 30000, 12000, 20000, 4000, 20000, -20000})
        got.push_back([&] {
            auto k = input.translate(stick(SDL_CONTROLLER_AXIS_LEFTX, v));
            return k ? std::optional<Key>(k->getKeyCode()) : std::nullopt;
        }());
    const std::vector<std::optional<Key>> want = {std::nullopt, Key::RIGHT,   std::nullopt,
                                                  std::nullopt, std::nullopt, std::nullopt,
                                                  Key::RIGHT,   std::nullopt};
    EXPECT_EQ(got, want);
    // The horizontal axis is still pushed here, so this also shows that each axis keeps its own
    // state. Negative vertical values point up in SDL.
    const auto up = input.translate(stick(SDL_CONTROLLER_AXIS_LEFTY, -30000));
    ASSERT_TRUE(up.has_value());
    EXPECT_EQ(up->getKeyCode(), Key::UP);
}

// Key presses reach keyboard listeners in rank order, stop where one stops them, and like every
// other event are held back while the dispatcher is switched off.
TEST(SdlInputTest, KeyPressesFollowTheDispatcherRules) {
    engine::EventDispatcher* d = engine::Director::getInstance()->getEventDispatcher();
    std::vector<int> heard;
    auto* first = engine::EventListenerKeyboard::create();
    first->onKeyPressed = [&](Key, engine::Event* e) {
        heard.push_back(1);
        // Stopping the event here is what keeps the second listener silent until this one is
        // removed.
        e->stopPropagation();
    };
    auto* second = engine::EventListenerKeyboard::create();
    second->onKeyPressed = [&](Key, engine::Event*) { heard.push_back(2); };
    // The listener with rank 2 is added first, so the result shows that the lower rank runs
    // earlier whatever the order of adding.
    d->addEventListenerWithFixedPriority(second, 2);
    d->addEventListenerWithFixedPriority(first, 1);
    testsupport::pressKey(SDLK_UP);
    EXPECT_EQ(heard, std::vector<int>{1});
    // A press made while the dispatcher is off is dropped, not queued: switching it on again
    // leaves the list unchanged.
    d->setEnabled(false);
    testsupport::pressKey(SDLK_UP);
    d->setEnabled(true);
    EXPECT_EQ(heard, std::vector<int>{1});
    d->removeEventListener(first);
    testsupport::pressKey(SDLK_UP);
    EXPECT_EQ(heard, (std::vector<int>{1, 2}));
    // The callbacks refer to local variables, so leaving one registered in the shared dispatcher
    // would let a later key press reach a dead stack frame.
    d->removeEventListener(second);
}

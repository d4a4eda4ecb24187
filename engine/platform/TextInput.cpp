#include "engine/platform/TextInput.h"

#include <SDL.h>

namespace engine {

namespace {

// Text entries in the running scene that asked for text input. SDL's own switch starts on in a
// desktop window, so the engine keeps whether anything asked.
int gAskers = 0;

}  // namespace

void startTextInput() {
    if (gAskers++ == 0)
        SDL_StartTextInput();
}

void stopTextInput() {
    if (gAskers == 0)
        return;
    if (--gAskers == 0)
        SDL_StopTextInput();
}

bool isTextInputOn() {
    return gAskers > 0;
}

}  // namespace engine

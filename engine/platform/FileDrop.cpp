/*
 * Passes SDL's file drops on to the game's listeners as a custom event.
 */
#include "engine/platform/FileDrop.h"

#include <SDL.h>

#include <string>

#include "engine/base/Director.h"
#include "engine/events/EventDispatcher.h"

namespace engine {

bool dispatchFileDrop(const SDL_Event& event) {
    if (event.type != SDL_DROPFILE)
        return false;
    if (event.drop.file) {
        // Copied so SDL's buffer can be freed before listeners run; a drop without a path still
        // counts as handled.
        const std::string path = event.drop.file;
        SDL_free(event.drop.file);
        Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
            kFileDroppedEvent, const_cast<std::string*>(&path));
    }
    return true;
}

}  // namespace engine

#pragma once

union SDL_Event;

namespace engine {

// A file dropped on the window reaches the game as the custom event of this name; its user data
// is a `const std::string*` holding the file's path, valid during the dispatch.
constexpr const char* kFileDroppedEvent = "file_dropped";

// Hands an SDL_DROPFILE event to the director's event dispatcher and frees SDL's copy of the
// path. True when the event was a dropped file.
bool dispatchFileDrop(const SDL_Event& event);

}  // namespace engine

#include "engine/platform/Clipboard.h"

#include <SDL.h>

namespace engine {

bool Clipboard::setText(const std::string& text) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false;
    return SDL_SetClipboardText(text.c_str()) == 0;
}

std::string Clipboard::getText() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return {};
    char* text = SDL_GetClipboardText();
    if (text == nullptr)
        return {};
    std::string out = text;
    SDL_free(text);
    return out;
}

}  // namespace engine

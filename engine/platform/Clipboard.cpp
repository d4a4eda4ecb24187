#include "engine/platform/Clipboard.h"

#include <SDL.h>

#include <cstdlib>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

bool Clipboard::setText(const std::string& text) {
#ifdef __EMSCRIPTEN__
    // The browser's clipboard: writing is allowed while the page handles the player's touch,
    // which is when the game copies. The page keeps the last text as well, for its own reads.
    return EM_ASM_INT(
               {
                   var text = UTF8ToString($0);
                   Module.pawpairsClipboard = text;
                   if (!navigator.clipboard || !navigator.clipboard.writeText)
                       return 0;
                   navigator.clipboard.writeText(text).catch(
                       function(e) { console.warn("pawpairs: clipboard refused: " + e); });
                   return 1;
               },
               text.c_str()) != 0;
#endif
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false;
    return SDL_SetClipboardText(text.c_str()) == 0;
}

std::string Clipboard::getText() {
#ifdef __EMSCRIPTEN__
    // Reading the browser's clipboard needs a permission prompt and is asynchronous: the game
    // reads back what it copied itself.
    char* copied = reinterpret_cast<char*>(EM_ASM_INT({
        var text = Module.pawpairsClipboard || "";
        var size = lengthBytesUTF8(text) + 1;
        var out = _malloc(size);
        stringToUTF8(text, out, size);
        return out;
    }));  // a pointer: wasm32 addresses are 32-bit integers
    std::string result = copied ? copied : "";
    free(copied);
    return result;
#endif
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

// The engine in a web page: the canvas is the window and the browser calls every frame.

#ifdef __EMSCRIPTEN__

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>

#include "engine/base/Director.h"
#include "engine/platform/DesktopApplication.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/SdlRenderer.h"

namespace engine {

namespace {

void browserFrame(void* app) {
    static_cast<DesktopApplication*>(app)->runFrame();
}

// Closing or reloading the tab: the game's last save, like a window that closes.
const char* beforeUnload(int, const void*, void* app) {
    static_cast<DesktopApplication*>(app)->finishWindowed();
    return nullptr;  // no "leave this page?" question
}

}  // namespace

bool DesktopApplication::runInBrowser(const std::string& title) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "engine: cannot start video: %s\n", SDL_GetError());
        return false;
    }
    _sdlVideo = true;
    // Touches stay touches: the game reads the fingers and ignores the mouse SDL derives.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    const int cssWidth = std::max(1, EM_ASM_INT({ return window.innerWidth; }));
    const int cssHeight = std::max(1, EM_ASM_INT({ return window.innerHeight; }));
    const double scale = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, 4.0);
    _pageScale = scale;
    // The page's own shape: a page wider than tall (a phone turned sideways) lays the game out
    // for landscape.
    const int frameWidth = static_cast<int>(cssWidth * scale + 0.5);
    const int frameHeight = static_cast<int>(cssHeight * scale + 0.5);
    // Resizable: SDL keeps the canvas at the page's size (in device pixels) when the phone
    // turns or the browser window changes; once that settles, a page of another shape gives the
    // game a frame of the page's new size (applySettledResize).
    _window = SDL_CreateWindow(title.c_str(), 0, 0, cssWidth, cssHeight,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!_window) {
        std::fprintf(stderr, "engine: no canvas: %s\n", SDL_GetError());
        return false;
    }
    _sdlRenderer = SdlRenderer::createForWindow(_window, true, true);
    if (!_sdlRenderer)
        return false;
    Director::getInstance()->setRenderer(_sdlRenderer.get());
    if (!launch(frameWidth, frameHeight))
        return false;
    std::fprintf(stderr, "engine: page %dx%d at device scale %.2f, frame %dx%d\n", cssWidth,
                 cssHeight, scale, frameWidth, frameHeight);
    emscripten_set_beforeunload_callback(this, beforeUnload);
    _lastFrame = _lastInput = SDL_GetPerformanceCounter();
    // The browser's animation frames pace the loop; main() returns into the page without
    // unwinding, so everything it made stays alive.
    emscripten_set_main_loop_arg(browserFrame, this, 0, 1);
    return true;
}

}  // namespace engine

#endif

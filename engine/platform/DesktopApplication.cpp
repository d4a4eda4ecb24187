#include "engine/platform/DesktopApplication.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/actions/ActionManager.h"
#include "engine/base/Director.h"
#include "engine/base/ViewResize.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/FileDrop.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/PointerTarget.h"
#include "engine/ui/ScrollView.h"

namespace engine {

namespace {
constexpr int kMouseTouchId = 0;
// Finger ids are offset so that they never meet the mouse's.
constexpr int kFingerTouchBase = 1000;
// A browser tab that is hidden (another tab, the phone's home screen) is the game's background.
#ifdef __EMSCRIPTEN__
constexpr bool kHiddenIsBackground = true;
#else
constexpr bool kHiddenIsBackground = false;
#endif
// Events by which the player uses the game: they keep the loop at its full rate for a while.
bool isPlayerInput(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
        case SDL_WINDOWEVENT:
        case SDL_DROPFILE:
        case SDL_TEXTINPUT:
            return true;
        default:
            return false;
    }
}
}  // namespace

// The delegate is not deleted here and must outlive the application; null is accepted and skipped
// wherever it would be called.
DesktopApplication::DesktopApplication(ApplicationDelegate* delegate) : _delegate(delegate) {}

DesktopApplication::~DesktopApplication() {
    if (_hovered)
        _hovered->release();
    Director* director = Director::getInstance();
    if (director->getRenderer() == _sdlRenderer.get() ||
        director->getRenderer() == &_nullRenderer) {
        director->setRenderer(nullptr);
    }
    if (director->getOpenGLView() == &_view)
        director->setOpenGLView(nullptr);
    _sdlRenderer.reset();
    if (_window)
        SDL_DestroyWindow(_window);
    // The video subsystem stays up until the process ends: shutting it down unloads the GL
    // driver, whose own allocations would then be reported as leaks.
}

bool DesktopApplication::launch(int width, int height) {
    Director* director = Director::getInstance();
    _view.setFrameSize(Size(static_cast<float>(width), static_cast<float>(height)));
    _view.setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height),
                                  ResolutionPolicy::NO_BORDER);
    director->setOpenGLView(&_view);
    _launched = true;
    // Without a delegate the launch counts as successful.
    return !_delegate || _delegate->applicationDidFinishLaunching();
}

bool DesktopApplication::startHeadless(int width, int height) {
    Director::getInstance()->setRenderer(&_nullRenderer);
    return launch(width, height);
}

void DesktopApplication::stepFrames(int frames, float frame) {
    for (int i = 0; i < frames; ++i)
        Director::getInstance()->mainLoop(frame);
}

int DesktopApplication::runScreenshot(const std::string& pngPath, float seconds, int width,
                                      int height) {
    // Pictures for people: the off-screen driver with linear filtering when it is there.
    if (!SDL_getenv("SDL_VIDEODRIVER"))
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Set before the renderer is created, which is when SDL reads it. A driver chosen beforehand
    // is kept.
    if (!SDL_GetHint(SDL_HINT_RENDER_DRIVER))
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
    // A failure here does not end the run; only a missing off-screen target does.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        _sdlVideo = true;
    } else {
        std::fprintf(stderr, "engine: no video driver (%s); drawing in software\n", SDL_GetError());
    }
    _sdlRenderer = SdlRenderer::createOffscreen(width, height, true);
    if (!_sdlRenderer) {
        std::fprintf(stderr, "engine: cannot make an off-screen target of %dx%d\n", width, height);
        return 1;
    }
    Director* director = Director::getInstance();
    director->setRenderer(_sdlRenderer.get());
    if (!launch(width, height))
        return 1;
    // Exact frame steps; the last one takes the remainder so the clock ends on `seconds`.
    double done = 0.0;
    std::size_t nextKey = 0;
    // The loop below looks only at the next key, so the keys must be in time order. The stable
    // sort keeps presses with equal times in the order they were given.
    std::stable_sort(_scriptedKeys.begin(), _scriptedKeys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // The test comes last so that at least one frame is drawn, even for zero seconds.
    do {
        // Keys that are due go in ahead of the frame, so that frame already sees them. With 1/60 s
        // steps, a key at 0.02 s is sent before the third frame, when the clock stands at 0.033.
        while (nextKey < _scriptedKeys.size() && _scriptedKeys[nextKey].first <= done) {
            SDL_Event key{};
            key.type = SDL_KEYDOWN;
            key.key.keysym.sym = _scriptedKeys[nextKey++].second;
            _input.handleEvent(key);
        }
        // For 0.04 s the steps are 0.0167, 0.0167 and 0.0067.
        float step = static_cast<float>(std::min<double>(kFrameStep, seconds - done));
        if (step <= 0.f)
            step = kFrameStep;
        director->mainLoop(step);
        // The small margin in the loop test keeps rounding in this sum from adding one more,
        // almost empty frame.
        done += step;
    } while (done + 1e-6 < seconds);
    if (!_sdlRenderer->savePNG(pngPath))
        return 1;
    std::fprintf(stderr, "Paw Pairs: wrote %s (%dx%d, %s renderer, %.2f s)\n", pngPath.c_str(),
                 width, height, _sdlRenderer->getDriverName().c_str(), seconds);
    // The early returns leave the renderer set; the destructor detaches it then.
    director->setRenderer(nullptr);
    return 0;
}

bool DesktopApplication::startWindowed(const std::string& title, int frameWidth, int frameHeight) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "engine: cannot start video: %s\n", SDL_GetError());
        return false;
    }
    _sdlVideo = true;
    _startFrameWidth = frameWidth;
    _startFrameHeight = frameHeight;
    if (!windowIsVisible(SDL_GetCurrentVideoDriver(), SDL_getenv("SDL_VIDEODRIVER"))) {
        std::fprintf(stderr,
                     "pawpairs: no display found (DISPLAY and WAYLAND_DISPLAY are not set); "
                     "start the game in a desktop session, or render a picture with "
                     "--screenshot FILE.png\n");
        return false;
    }
    // Controllers are optional: without the subsystem the keyboard still works.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        std::fprintf(stderr, "engine: no game controller support: %s\n", SDL_GetError());
    if (!openWindow(title, frameWidth, frameHeight))
        return false;
    _sdlRenderer = SdlRenderer::createForWindow(_window, true, true);
    if (!_sdlRenderer)
        return false;
    _sdlRenderer->setSkipUnchangedFrames(!_drawEveryFrame);
    Director::getInstance()->setRenderer(_sdlRenderer.get());
    int winW = 0, winH = 0;
    SDL_GetWindowSize(_window, &winW, &winH);
    const Size frame = frameForWindow(frameWidth, frameHeight, winW, winH);
    return launch(static_cast<int>(frame.width), static_cast<int>(frame.height));
}

Size DesktopApplication::frameForWindow(int frameWidth, int frameHeight, int winWidth,
                                        int winHeight) {
    if (winWidth <= winHeight || frameWidth >= frameHeight || winHeight <= 0)
        return Size(static_cast<float>(frameWidth), static_cast<float>(frameHeight));
    const long wide = std::lround(static_cast<double>(frameWidth) * winWidth / winHeight);
    return Size(static_cast<float>(wide), static_cast<float>(frameWidth));
}

void DesktopApplication::applySettledResize() {
    if (!_resizePending || !_window)
        return;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    if ((SDL_GetPerformanceCounter() - _resizedAt) / frequency < kResizeSettleSeconds)
        return;
    _resizePending = false;
    int winW = 0, winH = 0;
    SDL_GetWindowSize(_window, &winW, &winH);
    const Size wanted = _pageScale > 0.0
                            ? Size(static_cast<float>(std::lround(winW * _pageScale)),
                                   static_cast<float>(std::lround(winH * _pageScale)))
                            : frameForWindow(_startFrameWidth, _startFrameHeight, winW, winH);
    if (!needsNewFrame(_view.getFrameSize(), wanted))
        return;
    // A press held across the change would end at a point of the old layout.
    cancelAllTouches();
    resizeView(Director::getInstance(), wanted);
    if (_sdlRenderer)
        _sdlRenderer->invalidate();
}

bool DesktopApplication::windowIsVisible(const char* driver, const char* requested) {
    const std::string chosen = driver ? driver : "";
    // SDL falls back to its off-screen driver when no display answers; a window there would run
    // unseen. Only a driver asked for by name (tests, scripted runs) may be one without a screen.
    if (chosen != "offscreen" && chosen != "dummy")
        return !chosen.empty();
    return requested && chosen == requested;
}

int DesktopApplication::runWindowed(const std::string& title, int frameWidth, int frameHeight) {
    if (!startWindowed(title, frameWidth, frameHeight))
        return 1;
    runFrames(-1.0);
    finishWindowed();
    return 0;
}

void DesktopApplication::setDrawEveryFrame(bool on) {
    _drawEveryFrame = on;
    if (_sdlRenderer)
        _sdlRenderer->setSkipUnchangedFrames(!on);
}

void DesktopApplication::runFrames(double seconds) {
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const Uint64 start = SDL_GetPerformanceCounter();
    _lastFrame = _lastInput = start;
    while (!_quit) {
        if (seconds >= 0.0 && (SDL_GetPerformanceCounter() - start) / frequency >= seconds)
            break;
        if (!runFrame())
            break;
        waitForNextFrame();
    }
}

bool DesktopApplication::runFrame() {
    Director* director = Director::getInstance();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    SDL_Event event;
    while (SDL_PollEvent(&event))
        takeEvent(event);
    if (_quit)
        return false;
    applySettledResize();
    const Uint64 now = SDL_GetPerformanceCounter();
    // Real frame time, limited so that a stall (a dragged window) is not one giant step.
    float dt = static_cast<float>((now - _lastFrame) / frequency);
    _lastFrame = now;
    dt = std::clamp(dt, 0.f, 0.25f);
    director->mainLoop(dt);
    if (director->isQuitRequested())
        _quit = true;
    return !_quit;
}

void DesktopApplication::takeEvent(const SDL_Event& event) {
    if (isPlayerInput(event))
        _lastInput = SDL_GetPerformanceCounter();
    handleEvent(event);
}

void DesktopApplication::waitForNextFrame() {
    // Vsync (where the driver has it) already waited in the frame; otherwise wait for input
    // until the next frame is due at the rate of what the screen shows.
    Director* director = Director::getInstance();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const double sinceInput = (SDL_GetPerformanceCounter() - _lastInput) / frequency;
    float rate = director->getActionManager()->getFrameRateNeeded();
    if (_drawEveryFrame && rate > 0.f)
        rate = std::numeric_limits<float>::infinity();
    const double interval = FramePacer::frameInterval(sinceInput, rate, _inBackground);
    const double spent = (SDL_GetPerformanceCounter() - _lastFrame) / frequency;
    int wait = FramePacer::waitMilliseconds(interval, spent);
    if (_resizePending)
        wait = std::min(wait, static_cast<int>(kResizeSettleSeconds * 1000.0 / 4.0));
    SDL_Event event;
    if (wait > 0 && SDL_WaitEventTimeout(&event, wait))
        takeEvent(event);
}

void DesktopApplication::finishWindowed() {
    // Closing the window (or SIGTERM) ends the game the way it would stop on a phone: the
    // delegate saves, then the key-value store is written.
    cancelAllTouches();
    hover(-1, -1);
    if (_delegate)
        _delegate->applicationWillTerminate();
    rememberWindowSize();
    UserDefault::getInstance()->flush();
    Director::getInstance()->setRenderer(nullptr);
}

bool DesktopApplication::openWindow(const std::string& title, int frameWidth, int frameHeight) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // The largest window of the frame's aspect that fits the desktop's usable area, unless the
    // player left it at another size.
    SDL_Rect usable{0, 0, frameWidth, frameHeight};
    SDL_GetDisplayUsableBounds(0, &usable);
    const float fit =
        std::min({1.f, 0.92f * usable.w / frameWidth, 0.92f * usable.h / frameHeight});
    const int minW = std::max(1, static_cast<int>(frameWidth * kMinimumWindowScale));
    const int minH = std::max(1, static_cast<int>(frameHeight * kMinimumWindowScale));
    UserDefault* store = UserDefault::getInstance();
    int winW = store->getIntegerForKey(kWindowWidthKey, 0);
    int winH = store->getIntegerForKey(kWindowHeightKey, 0);
    if (winW <= 0 || winH <= 0) {
        winW = static_cast<int>(frameWidth * fit);
        winH = static_cast<int>(frameHeight * fit);
    }
    winW = std::clamp(winW, minW, std::max(minW, usable.w));
    winH = std::clamp(winH, minH, std::max(minH, usable.h));
    _window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, winW,
                               winH, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!_window) {
        std::fprintf(stderr, "engine: cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    // Smaller than this, the game's texts are too small to read.
    SDL_SetWindowMinimumSize(_window, minW, minH);
    // SDL starts with text input on; keys are key presses until a text entry asks for text.
    SDL_StopTextInput();
    if (store->getBoolForKey(kFullscreenKey, false))
        SDL_SetWindowFullscreen(_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return true;
}

bool DesktopApplication::isFullscreen() const {
    return _window && (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void DesktopApplication::toggleFullscreen() {
    if (!_window)
        return;
    const bool full = !isFullscreen();
    if (!full)
        SDL_SetWindowFullscreen(_window, 0);
    else if (SDL_SetWindowFullscreen(_window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        std::fprintf(stderr, "engine: no fullscreen: %s\n", SDL_GetError());
    UserDefault* store = UserDefault::getInstance();
    store->setBoolForKey(kFullscreenKey, isFullscreen());
    store->flush();
}

void DesktopApplication::rememberWindowSize() {
    // The fullscreen size is the desktop's: the window keeps the size it had before.
    if (!_window || isFullscreen() ||
        (SDL_GetWindowFlags(_window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)))
        return;
    int w = 0, h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    if (w <= 0 || h <= 0)
        return;
    UserDefault* store = UserDefault::getInstance();
    store->setIntegerForKey(kWindowWidthKey, w);
    store->setIntegerForKey(kWindowHeightKey, h);
}

Vec2 DesktopApplication::windowToOutput(float x, float y) const {
    if (!_window || !_sdlRenderer)
        return Vec2(x, y);
    int ww = 1, wh = 1;
    SDL_GetWindowSize(_window, &ww, &wh);
    return Vec2(x * _sdlRenderer->getOutputWidth() / std::max(1, ww),
                y * _sdlRenderer->getOutputHeight() / std::max(1, wh));
}

void DesktopApplication::wheel(int x, int y, float across, float along) {
    Director* director = Director::getInstance();
    if (!director->getEventDispatcher()->isEnabled() || !_touches.empty())
        return;
    const Vec2 world = outputToWorld(windowToOutput(static_cast<float>(x), static_cast<float>(y)));
    ui::ScrollView* list = ui::scrollViewAt(director->getRunningScene(), world);
    if (!list)
        return;
    // A sideways turn (a tilted wheel, a touchpad) moves a row the way it points; the usual
    // wheel moves rows and columns alike.
    if (list->getDirection() == ui::ScrollView::Direction::HORIZONTAL && across != 0.f)
        list->scrollByWheel(-across);
    else
        list->scrollByWheel(along);
}

void DesktopApplication::hover(int x, int y) {
    Director* director = Director::getInstance();
    ui::Button* button = nullptr;
    if (x >= 0 && y >= 0 && director->getEventDispatcher()->isEnabled() && _touches.empty()) {
        const Vec2 world =
            outputToWorld(windowToOutput(static_cast<float>(x), static_cast<float>(y)));
        button = ui::buttonAt(director->getRunningScene(), world);
    }
    if (button == _hovered)
        return;
    if (auto* old = dynamic_cast<ui::Button*>(_hovered)) {
        old->setHovered(false);
        old->release();
    }
    _hovered = button;
    if (button) {
        button->retain();
        button->setHovered(true);
    }
}

// Goes from output pixels to the frame and from there to design coordinates. Without an SDL
// renderer, as in headless runs, the input is taken as frame coordinates.
Vec2 DesktopApplication::outputToWorld(const Vec2& outputPixel) const {
    Vec2 frame = _sdlRenderer ? _sdlRenderer->outputToFrame(outputPixel) : outputPixel;
    return _view.frameToDesign(frame);
}

void DesktopApplication::dispatchTouch(int id, const Vec2& outputPixel,
                                       EventTouch::EventCode code) {
    const Vec2 world = outputToWorld(outputPixel);
    auto it = _touches.find(id);
    if (code == EventTouch::EventCode::BEGAN) {
        if (it != _touches.end())
            return;  // already down
        it = _touches.emplace(id, Touch(id, world)).first;
    } else {
        if (it == _touches.end())
            return;  // never began (pressed outside the window)
        it->second.moveTo(world);
    }
    // The event points into the map. Map entries keep their address when others are added, so a
    // touch begun during this dispatch does not disturb it.
    EventTouch event(code, &it->second);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    if (code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED) {
        // Removed only after delivery, since the event refers to the entry until then.
        _touches.erase(id);
    }
}

void DesktopApplication::cancelAllTouches() {
    // Each touch is copied and removed before its cancel goes out, and the loop starts again from
    // the front, so a handler that changes the map cannot invalidate an iterator in use.
    while (!_touches.empty()) {
        auto it = _touches.begin();
        Touch touch = it->second;
        _touches.erase(it);
        EventTouch cancelled(EventTouch::EventCode::CANCELLED, &touch);
        Director::getInstance()->getEventDispatcher()->dispatchEvent(&cancelled);
    }
}

void DesktopApplication::handleEvent(const SDL_Event& e) {
    // Window coordinates are in window points; the renderer's output may be in larger pixels.
    auto toOutput = [&](float x, float y) { return windowToOutput(x, y); };
    switch (e.type) {
        case SDL_QUIT:
            _quit = true;
            break;
        case SDL_DROPFILE:
            dispatchFileDrop(e);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                dispatchTouch(kMouseTouchId, toOutput(e.button.x, e.button.y),
                              EventTouch::EventCode::BEGAN);
            }
            break;
        case SDL_MOUSEMOTION:
            if ((e.motion.state & SDL_BUTTON_LMASK) && e.motion.which != SDL_TOUCH_MOUSEID) {
                dispatchTouch(kMouseTouchId, toOutput(e.motion.x, e.motion.y),
                              EventTouch::EventCode::MOVED);
            } else if (e.motion.which != SDL_TOUCH_MOUSEID) {
                hover(e.motion.x, e.motion.y);
            }
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID)
                break;
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
            wheel(e.wheel.mouseX, e.wheel.mouseY, flip * static_cast<float>(e.wheel.x),
                  flip * static_cast<float>(e.wheel.y));
            break;
        }
        case SDL_KEYDOWN:
            // F11 and Alt+Enter belong to the window; every other key goes to the game.
            if (e.key.keysym.sym == SDLK_F11 ||
                ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
                 (e.key.keysym.mod & KMOD_ALT))) {
                if (!e.key.repeat)
                    toggleFullscreen();
            } else {
                _input.handleEvent(e);
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                dispatchTouch(kMouseTouchId, toOutput(e.button.x, e.button.y),
                              EventTouch::EventCode::ENDED);
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are 0..1 of the window.
            const Vec2 out(e.tfinger.x * (_sdlRenderer ? _sdlRenderer->getOutputWidth() : 1),
                           e.tfinger.y * (_sdlRenderer ? _sdlRenderer->getOutputHeight() : 1));
            const int id = kFingerTouchBase + static_cast<int>(e.tfinger.fingerId % 100000);
            const auto code = e.type == SDL_FINGERDOWN ? EventTouch::EventCode::BEGAN
                              : e.type == SDL_FINGERUP ? EventTouch::EventCode::ENDED
                                                       : EventTouch::EventCode::MOVED;
            dispatchTouch(id, out, code);
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                e.window.event == SDL_WINDOWEVENT_LEAVE) {
                // A press that leaves the window never sees its release.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                    cancelAllTouches();
                hover(-1, -1);
            } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                rememberWindowSize();
                _resizePending = true;
                _resizedAt = SDL_GetPerformanceCounter();
                if (_sdlRenderer)
                    _sdlRenderer->invalidate();
            } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                // The window's contents were lost: the next frame draws them again.
                if (_sdlRenderer)
                    _sdlRenderer->invalidate();
            } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                       (kHiddenIsBackground && e.window.event == SDL_WINDOWEVENT_HIDDEN)) {
                enterBackground();
            } else if (e.window.event == SDL_WINDOWEVENT_RESTORED ||
                       e.window.event == SDL_WINDOWEVENT_MAXIMIZED ||
                       e.window.event == SDL_WINDOWEVENT_SHOWN) {
                enterForeground();
            }
            break;
        // A phone's application events (SDL sends them on Android and iOS).
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            enterBackground();
            break;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            enterForeground();
            break;
        case SDL_APP_TERMINATING:
            // The system ends the app (often while in the background): save everything now.
            if (_delegate)
                _delegate->applicationWillTerminate();
            UserDefault::getInstance()->flush();
            break;
        case SDL_RENDER_DEVICE_RESET:
        case SDL_RENDER_TARGETS_RESET:
            // The lost textures are made again, and the next frame is drawn in full.
            if (_sdlRenderer) {
                _sdlRenderer->recoverFromReset(e.type == SDL_RENDER_DEVICE_RESET);
                _sdlRenderer->invalidate();
            }
            break;
        default:
            _input.handleEvent(e);
            break;
    }
}

void DesktopApplication::enterBackground() {
    if (_inBackground)
        return;
    _inBackground = true;
    cancelAllTouches();
    if (_delegate)
        _delegate->applicationDidEnterBackground();
}

void DesktopApplication::enterForeground() {
    if (!_inBackground)
        return;
    _inBackground = false;
    if (_delegate)
        _delegate->applicationWillEnterForeground();
}

}  // namespace engine

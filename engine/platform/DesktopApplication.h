#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/GLView.h"
#include "engine/base/Ref.h"
#include "engine/events/Event.h"
#include "engine/platform/SdlInput.h"
#include "engine/render/Renderer.h"

union SDL_Event;
struct SDL_Window;

namespace engine {

class SdlRenderer;

// The game's start and its background/foreground hooks, called by the application.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    // Builds and runs the first scene; false ends the program.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    // The window is closing: the last moment to save.
    virtual void applicationWillTerminate() {}
};

// Runs the engine on the desktop: in a window (mouse and touch become engine touches, the frame
// loop feeds the director real frame times), off-screen for a screenshot after a number of
// seconds of virtual time in exact 1/60 s steps, or headless with the null renderer for tests.
// Every mode sets the director's view (frame size = the given size) before the delegate starts.
class DesktopApplication {
public:
    static constexpr float kFrameStep = 1.f / 60.f;

    explicit DesktopApplication(ApplicationDelegate* delegate);
    ~DesktopApplication();

    // A resizable window of portrait aspect that fits the desktop (or of the size and shape the
    // player left it at). Once a resize settles (kResizeSettleSeconds without another), a window
    // turned between portrait and landscape, or of a clearly other shape, gives the game a new
    // frame (resizeView); otherwise the frame is letterboxed inside the window. Returns the exit
    // code when the window closes (also on SIGTERM, which SDL turns into a quit event).
    int runWindowed(const std::string& title, int frameWidth, int frameHeight);
    // The window, its renderer and the delegate's start, without the loop (runWindowed's first
    // part; tests drive the events and frames themselves).
    bool startWindowed(const std::string& title, int frameWidth, int frameHeight);
    // The window's frame loop for `seconds` of real time (negative: until the window closes):
    // events, a frame, then a wait paced by FramePacer.
    void runFrames(double seconds);
    // Off (the default): frames that change nothing are not drawn and slow decorative
    // animations run at the rate they ask for. On: every frame is drawn and any animation runs
    // at the full animation rate (for comparisons).
    void setDrawEveryFrame(bool on);
    // The frame for a window of winWidth x winHeight: a portrait frame in a window wider than
    // tall turns to the window's shape, as high as the portrait frame is wide, so the game lays
    // out for landscape; any other frame stays as it is.
    static Size frameForWindow(int frameWidth, int frameHeight, int winWidth, int winHeight);
    // Whether a window on the video driver SDL chose can be seen: false for SDL's screenless
    // drivers unless SDL_VIDEODRIVER (`requested`, may be null) named that very driver.
    static bool windowIsVisible(const char* driver, const char* requested);
    // Key presses (SDL key codes) a screenshot run makes at seconds of virtual time, so a
    // picture can show a screen reached with the keyboard.
    void setScriptedKeys(std::vector<std::pair<float, int>> keys) {
        _scriptedKeys = std::move(keys);
    }
    // One turn of the window's loop: the pending events, then one frame of the real time since
    // the last one. False once the window is closing.
    bool runFrame();
    // The window's end: touches cancelled, the delegate's last save, the store written.
    void finishWindowed();

#ifdef __EMSCRIPTEN__
    // The browser: the page's canvas is the window, filling the page; each animation frame of
    // the browser is one runFrame. The frame size follows the canvas in device pixels (portrait;
    // in landscape a portrait frame of the page's height, letterboxed). Returns at once: the
    // browser calls the frames from then on. False when the canvas cannot be used.
    bool runInBrowser(const std::string& title);
#endif

    // Renders off-screen for `seconds` of virtual time and writes the last frame to a PNG file.
    int runScreenshot(const std::string& pngPath, float seconds, int width, int height);

    // Headless: no window, the null renderer; then step frames by hand.
    bool startHeadless(int width, int height);
    void stepFrames(int frames, float frame = kFrameStep);
    NullRenderer* getNullRenderer() {
        return &_nullRenderer;
    }

    // Turns one SDL input event into engine touches (mouse button 1 and fingers); window
    // coordinates are those of the renderer's output. Also the application's events: minimised
    // or sent to the background and back, ended by the system, the renderer's lost textures.
    // Public so tests can feed events.
    void handleEvent(const SDL_Event& event);
    bool isQuitRequested() const {
        return _quit;
    }

    // Opens the game's window: the size it had last time (else the largest window of the frame's
    // aspect that fits the desktop), never smaller than kMinimumWindowScale of the frame, and
    // fullscreen when it was left so. False when SDL cannot make it.
    bool openWindow(const std::string& title, int frameWidth, int frameHeight);
    // F11 and Alt+Enter: fullscreen on the desktop's resolution or back to the window; the
    // choice is kept for the next start.
    void toggleFullscreen();
    bool isFullscreen() const;
    SDL_Window* getWindow() const {
        return _window;
    }
    static constexpr float kMinimumWindowScale = 1.f / 3.f;
    // How long a window's size must stay still before the game lays out again: a drag-resize
    // lays out once, at its end.
    static constexpr double kResizeSettleSeconds = 0.3;
    // Keys of the engine's key-value store that keep the window as it was left.
    static constexpr const char* kWindowWidthKey = "window_width";
    static constexpr const char* kWindowHeightKey = "window_height";
    static constexpr const char* kFullscreenKey = "window_fullscreen";
    GLView* getView() {
        return &_view;
    }
    SdlRenderer* getSdlRenderer() {
        return _sdlRenderer.get();
    }

private:
    bool launch(int width, int height);
    void dispatchTouch(int id, const Vec2& outputPixel, EventTouch::EventCode code);
    void cancelAllTouches();
    Vec2 outputToWorld(const Vec2& outputPixel) const;
    // Window points (as SDL reports the mouse) to the renderer's output pixels.
    Vec2 windowToOutput(float x, float y) const;
    // A wheel turn at a window point: `across` to the right, `along` away from the player.
    void wheel(int x, int y, float across, float along);
    void hover(int x, int y);
    void rememberWindowSize();
    void takeEvent(const SDL_Event& event);
    // Waits until the next frame is due (or input arrives).
    void waitForNextFrame();
    // Minimised, or a phone's app sent to the background, and back: the delegate hears each once.
    void enterBackground();
    void enterForeground();
    // A resize that has settled: the frame of the window's new shape, when the view needs one.
    void applySettledResize();

    ApplicationDelegate* _delegate;
    GLView _view;
    NullRenderer _nullRenderer;
    std::unique_ptr<SdlRenderer> _sdlRenderer;
    SDL_Window* _window = nullptr;
    SdlInput _input;
    std::vector<std::pair<float, int>> _scriptedKeys;
    std::map<int, Touch> _touches;
    Ref* _hovered = nullptr;  // the button under the pointer, retained
    bool _quit = false;
    bool _launched = false;
    bool _inBackground = false;
    bool _sdlVideo = false;
    bool _drawEveryFrame = false;
    std::uint64_t _lastFrame = 0;  // performance counter at the last frame's start
    std::uint64_t _lastInput = 0;  // performance counter at the player's last input
    // The frame asked for at start (a window's later frames follow frameForWindow of it) and, in
    // a browser, the page's device pixel ratio (its frames are the page's size in pixels).
    int _startFrameWidth = 0, _startFrameHeight = 0;
    double _pageScale = 0.0;
    bool _resizePending = false;
    std::uint64_t _resizedAt = 0;  // performance counter at the last size change
};

}  // namespace engine

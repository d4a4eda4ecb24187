#pragma once

#include <functional>

#include "engine/math/Geometry.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class GLView;
class Renderer;
class Scene;
class Scheduler;

// Runs the one scene and the frame loop. The clock is virtual: mainLoop(dt) advances it by dt,
// fed by the desktop loop with real frame times and by tests with exact steps.
class Director {
public:
    static Director* getInstance();

    // The first scene starts running in the next frame.
    void runWithScene(Scene* scene);
    // The running scene is replaced in the next frame: the old one exits, the new one enters.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return _runningScene; }

    // One frame: queued main-thread functions, schedules and actions, a pending scene change,
    // drawing when a renderer is set, then the autorelease pool drains.
    void mainLoop(float dt);
    // Frames run while the animation loop is on; mainLoop does nothing else but drain otherwise.
    void startAnimation() { _animating = true; }
    void stopAnimation() { _animating = false; }
    bool isAnimating() const { return _animating; }
    double getTotalTime() const { return _totalTime; }
    unsigned long long getTotalFrames() const { return _totalFrames; }
    float getDeltaTime() const { return _deltaTime; }

    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return _view; }
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    void setContentScaleFactor(float factor) { _contentScaleFactor = factor; }
    float getContentScaleFactor() const { return _contentScaleFactor; }
    // Every label's text is drawn this much larger than its font size (readability setting).
    void setTextScale(float scale) { _textScale = scale; }
    float getTextScale() const { return _textScale; }

    void setRenderer(Renderer* renderer) { _renderer = renderer; }
    Renderer* getRenderer() const { return _renderer; }

    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }

    // Ends the running scene and forgets all timers, actions and listeners; the view is kept.
    void reset();

    // Asks the application to end after the current frame (the desktop loop then closes).
    void requestQuit() { _quitRequested = true; }
    bool isQuitRequested() const { return _quitRequested; }

private:
    Director();
    void scheduleActions();
    // The running scene exits, is cleaned up and released.
    void endRunningScene();
    void setNextScene();

    Scheduler* _scheduler;
    ActionManager* _actionManager;
    EventDispatcher* _eventDispatcher;
    GLView* _view = nullptr;
    Renderer* _renderer = nullptr;
    Scene* _runningScene = nullptr;
    Scene* _nextScene = nullptr;
    bool _animating = true;
    bool _quitRequested = false;
    float _contentScaleFactor = 1.f;
    float _textScale = 1.f;
    float _deltaTime = 0.f;
    double _totalTime = 0.0;
    unsigned long long _totalFrames = 0;
};

}  // namespace engine

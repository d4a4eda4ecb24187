/*
 * Advances the game by one frame per mainLoop call: the scheduler first, then a pending scene
 * change, then drawing, and last the autorelease pool. Scene requests are only recorded, holding a
 * reference that setNextScene hands on to the running slot and endRunningScene gives up. Size
 * queries go to the view and fall back to fixed values while none is set.
 */
#include "engine/base/Director.h"

#include "engine/actions/ActionManager.h"
#include "engine/base/GLView.h"
#include "engine/base/Ref.h"
#include "engine/base/Scheduler.h"
#include "engine/events/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"

namespace engine {

Director* Director::getInstance() {
    // Created once and kept for the process: nodes reach it from their destructors.
    static Director* director = new Director();
    return director;
}

Director::Director()
    : _scheduler(new Scheduler()),
      _actionManager(new ActionManager()),
      _eventDispatcher(new EventDispatcher()) {
    scheduleActions();
}

void Director::scheduleActions() {
    // Actions advance before every other per-frame update.
    _scheduler->scheduleUpdate([this](float dt) { _actionManager->update(dt); }, _actionManager,
                               Scheduler::kPrioritySystem, false);
}

void Director::setOpenGLView(GLView* view) {
    _view = view;
}

Size Director::getWinSize() const {
    return _view ? _view->getDesignResolutionSize() : Size(1080.f, 1920.f);
}

Size Director::getVisibleSize() const {
    return _view ? _view->getVisibleSize() : getWinSize();
}

Vec2 Director::getVisibleOrigin() const {
    return _view ? _view->getVisibleOrigin() : Vec2::ZERO;
}

void Director::runWithScene(Scene* scene) {
    if (!scene)
        return;
    if (_runningScene) {
        replaceScene(scene);
        return;
    }
    // A second call before the first frame releases the scene waiting here and takes its place.
    assignRetained(_nextScene, scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene || scene == _runningScene)
        return;
    assignRetained(_nextScene, scene);
}

void Director::endRunningScene() {
    if (!_runningScene)
        return;
    Scene* old = _runningScene;
    // The slot is emptied before the callbacks, so getRunningScene gives null while the old scene
    // exits.
    _runningScene = nullptr;
    old->onExitTransitionDidStart();
    old->onExit();
    old->cleanup();
    old->release();
}

void Director::setNextScene() {
    Scene* next = _nextScene;
    // Cleared before any callback runs, so a replaceScene made from one is kept for the next frame
    // instead of being wiped.
    _nextScene = nullptr;
    endRunningScene();
    _runningScene = next;  // keeps the reference taken in runWithScene/replaceScene
    _runningScene->onEnter();
    _runningScene->onEnterTransitionDidFinish();
}

void Director::mainLoop(float dt) {
    if (_animating) {
        _deltaTime = dt;
        _totalTime += dt;
        ++_totalFrames;
        _scheduler->update(dt);
        // The swap waits until the scheduler has returned, so a callback that calls replaceScene
        // does not end the scene it is running in.
        if (_nextScene)
            setNextScene();
        if (_renderer) {
            _renderer->beginFrame();
            if (_runningScene)
                _runningScene->visit(_renderer, AffineTransform::identity());
            _renderer->endFrame();
        }
    }
    AutoreleasePool::getInstance()->clear();
}

void Director::reset() {
    if (_nextScene) {
        _nextScene->release();
        _nextScene = nullptr;
    }
    endRunningScene();
    _eventDispatcher->removeAllEventListeners();
    _eventDispatcher->setEnabled(true);
    _actionManager->removeAllActions();
    _scheduler->unscheduleAll();
    // unscheduleAll also dropped the director's own action update; without this line no action
    // would advance after a reset.
    scheduleActions();
    _scheduler->setTimeScale(1.f);
    AutoreleasePool::getInstance()->clear();
    _animating = true;
    _quitRequested = false;
    _contentScaleFactor = 1.f;
    _textScale = 1.f;
    _totalTime = 0.0;
    _totalFrames = 0;
}

}  // namespace engine

/*
 * Checks when the director acts on requests: scene changes wait for the next frame, stopped
 * animation holds scheduled callbacks back, and the visible area is worked out from the view.
 * HookScene writes its enter, exit and deletion into a log owned by the fixture, so one vector
 * comparison proves both what happened and in which order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/scene/Scene.h"
#include "tests/support/Harness.h"

using namespace engine;
using testsupport::advanceFrames;

namespace {

class HookScene : public Scene {
public:
    static HookScene* create(std::vector<std::string>* log, const std::string& name) {
        auto* s = new HookScene();
        s->init();
        // The destructor writes through _log without a null check, so the pointer must be set
        // before the scene can be released.
        s->_log = log;
        s->_name = name;
        s->autorelease();
        return s;
    }
    ~HookScene() override { _log->push_back(_name + ":deleted"); }
    void onEnter() override {
        Scene::onEnter();
        _log->push_back(_name + ":enter");
    }
    void onExit() override {
        Scene::onExit();
        _log->push_back(_name + ":exit");
    }

private:
    std::vector<std::string>* _log = nullptr;
    std::string _name;
};

class DirectorTest : public testsupport::EngineFixture {
protected:
    // Outlives the scenes: the fixture's tear-down still runs their exit hooks.
    std::vector<std::string> log;
};

}  // namespace

TEST_F(DirectorTest, ReplaceSceneTakesEffectAtTheNextFrame) {
    Director* d = Director::getInstance();
    d->runWithScene(HookScene::create(&log, "first"));
    EXPECT_EQ(d->getRunningScene(), nullptr);
    advanceFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"first:enter"}));

    Scene* second = HookScene::create(&log, "second");
    d->replaceScene(second);
    EXPECT_EQ(log.size(), 1u);  // nothing happens in the call
    EXPECT_NE(d->getRunningScene(), second);
    advanceFrames(1);
    // The pool gave up its reference at the end of the first frame, so the director's was the last
    // one and its release deletes first before second enters.
    EXPECT_EQ(log, (std::vector<std::string>{"first:enter", "first:exit", "first:deleted",
                                             "second:enter"}));
    EXPECT_EQ(d->getRunningScene(), second);
}

TEST_F(DirectorTest, ReplacingTwiceBeforeAFrameRunsOnlyTheLastScene) {
    Director* d = Director::getInstance();
    d->runWithScene(HookScene::create(&log, "a"));
    d->replaceScene(HookScene::create(&log, "b"));
    advanceFrames(1);
    // a never entered; it goes when the pool drains at the end of the frame.
    EXPECT_EQ(log, (std::vector<std::string>{"b:enter", "a:deleted"}));
}

TEST_F(DirectorTest, StoppedAnimationFreezesTheClock) {
    Scene* scene = runScene();
    int ticks = 0;
    scene->schedule([&](float) { ++ticks; }, "tick");
    Director* d = Director::getInstance();
    d->stopAnimation();
    advanceFrames(10);
    EXPECT_EQ(ticks, 0);
    d->startAnimation();
    // Two frames give two ticks: the ten frames spent stopped are not made up.
    advanceFrames(2);
    EXPECT_EQ(ticks, 2);
}

TEST_F(DirectorTest, VisibleAreaFollowsTheViewPolicy) {
    GLView view(Size(1000, 2000));
    Director* d = Director::getInstance();
    d->setOpenGLView(&view);
    view.setDesignResolutionSize(1000, 1000, ResolutionPolicy::NO_BORDER);
    // NO_BORDER takes the larger scale, max(1000/1000, 2000/1000) = 2, so the 1000x2000 frame
    // shows 500x1000 design units, centred: (1000 - 500) / 2 = 250.
    EXPECT_EQ(d->getVisibleSize(), Size(500, 1000));
    EXPECT_EQ(d->getVisibleOrigin(), Vec2(250, 0));
    view.setDesignResolutionSize(1000, 2000, ResolutionPolicy::NO_BORDER);
    EXPECT_EQ(d->getVisibleSize(), Size(1000, 2000));
    EXPECT_EQ(d->getVisibleOrigin(), Vec2(0, 0));
    // A mouse position at the frame's top-left is the design area's top-left.
    Vec2 p = view.frameToDesign(Vec2(0, 0));
    EXPECT_EQ(p, Vec2(0, 2000));
    // The view lives on this test's stack, so the director must let go of it before the test
    // returns.
    d->setOpenGLView(nullptr);
}

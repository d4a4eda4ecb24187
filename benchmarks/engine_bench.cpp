// One frame of scheduler, actions and touch dispatch for a scene of 500 nodes with 100 running
// actions, 50 timers and 100 touch listeners. Also counts heap allocations per frame, which must
// be zero in this steady state.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Scene.h"

namespace {
// Atomic because any thread may allocate. Relaxed order is enough, since the number guards no
// other data.
std::atomic<long> gAllocations{0};
}

// Counting replacements of the global allocation functions; malloc and free pair up.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    // The standard operator new[] calls this function, so ordinary array allocations are counted
    // too.
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

using namespace engine;

namespace {

// Builds 50 parents with 9 children each, 500 nodes besides the scene. The first 100 children get
// an action and a listener: 11 groups supply 99 and the twelfth supplies the last. The benchmark
// library may call its function several times, so the Director is reset first and each run starts
// from a fresh scene.
void buildScene() {
    // Static because the Director is given its address and goes on being used after this function
    // returns.
    static GLView view(Size(1080, 1920));
    Director* d = Director::getInstance();
    d->reset();
    d->setOpenGLView(&view);
    Scene* scene = Scene::create();
    d->runWithScene(scene);
    d->mainLoop(1.f / 60.f);

    EventDispatcher* dispatcher = d->getEventDispatcher();
    int actions = 0, listeners = 0;
    for (int group = 0; group < 50; ++group) {
        Node* parent = Node::create();
        parent->setPosition(20.f * group, 30.f * group);
        scene->addChild(parent, group % 3);
        if (group % 5 == 0)
            parent->schedule([](float) {}, 0.1f, "tick");
        for (int i = 0; i < 9; ++i) {
            Node* n = Node::create();
            n->setContentSize(Size(40, 40));
            n->setPosition(5.f * i, 7.f * i);
            parent->addChild(n, i % 2);
            if (actions < 100) {
                // One round lasts 0.5 + 0.3 + 0.5 + 0.2 = 1.5 seconds. The two moves cancel out
                // and the scale ends at 1, so nodes do not drift however long the benchmark runs.
                // The 300 settling frames below make 5 seconds, enough for three full rounds.
                n->runAction(RepeatForever::create(Sequence::create(
                    {MoveBy::create(0.5f, Vec2(10, 0)),
                     EaseElasticOut::create(ScaleTo::create(0.3f, 1.2f), 0.3f),
                     MoveBy::create(0.5f, Vec2(-10, 0)), ScaleTo::create(0.2f, 1.f)})));
                ++actions;
            }
            if (listeners < 100) {
                auto* l = EventListenerTouchOneByOne::create();
                // Accepts a touch only inside the node's own 40 x 40 box, with 0 inside and 40
                // outside.
                l->onTouchBegan = [n](Touch* t, Event*) {
                    Vec2 p = n->convertTouchToNodeSpace(t);
                    return p.x >= 0 && p.y >= 0 && p.x < 40 && p.y < 40;
                };
                l->onTouchEnded = [](Touch*, Event*) {};
                dispatcher->addEventListenerWithSceneGraphPriority(l, n);
                ++listeners;
            }
        }
        if (group % 5 == 0) {
            for (int i = 0; i < 5; ++i)
                parent->schedule([](float) {}, 0.f, "every" + std::to_string(i));
        }
    }
    // Let every action and timer reach its steady state (storage reserved).
    for (int i = 0; i < 300; ++i)
        d->mainLoop(1.f / 60.f);
}

// Presses and releases within one frame, then advances the Director by 1/60 second. The caller's
// Touch is reused and both events live on the stack.
void frame(Touch& touch) {
    Director* d = Director::getInstance();
    EventDispatcher* dispatcher = d->getEventDispatcher();
    EventTouch began(EventTouch::EventCode::BEGAN, &touch);
    dispatcher->dispatchEvent(&began);
    EventTouch ended(EventTouch::EventCode::ENDED, &touch);
    dispatcher->dispatchEvent(&ended);
    d->mainLoop(1.f / 60.f);
}

void BM_EngineFrame(benchmark::State& state) {
    buildScene();
    Touch touch(1, Vec2(300, 400));
    // The settling frames in buildScene() dispatch no touches, so these let the touch path warm up
    // before counting starts.
    for (int i = 0; i < 60; ++i)
        frame(touch);
    long before = gAllocations.load();
    long frames = 0;
    for (auto _ : state) {
        frame(touch);
        ++frames;
    }
    // Read before the counters entry is created, because adding that entry can allocate and would
    // be counted.
    long allocations = gAllocations.load() - before;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(frames);
    Director::getInstance()->reset();
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

/*
 * Drives timers by hand-fed frame times and checks when, how often and in what order they fire.
 * Most tests use a local Scheduler and call update directly, with the address of a local int
 * serving as the target that groups timers. The last two go through the running Director instead,
 * where the harness advances frames and a node's place in the scene decides whether its timers
 * run.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/scene/Scene.h"
#include "tests/support/Harness.h"

using namespace engine;
using testsupport::advance;
using testsupport::advanceFrames;

namespace {
// The fixture supplies the engine setup that the scene and Director tests need.
class SchedulerTest : public testsupport::EngineFixture {};

// Frame-time steps that are not exact in binary; the timers must not drift by a frame.
const float kSteps[] = {1.f / 60.f, 0.01f, 1.f / 30.f};
}  // namespace

TEST_F(SchedulerTest, FirstDelayThenIntervalAtTheirExactFrames) {
    // Interval 0.04 s, first firing 0.05 s after scheduling: 0.05, 0.09, 0.13, ...
    for (float step : {0.01f, 0.005f}) {
        Scheduler s;
        std::vector<double> fired;
        double now = 0.0;
        int dummy = 0;
        s.schedule([&](float) { fired.push_back(now); }, &dummy, 0.04f, kRepeatForever, 0.05f,
                   false, "tick");
        // Adding 0.5 rounds to the nearest frame count, since the float quotient may land just
        // below a whole number: 0.2 / 0.01 gives 20 frames and 0.2 / 0.005 gives 40.
        const int frames = static_cast<int>(0.2f / step + 0.5f);
        for (int i = 0; i < frames; ++i) {
            // The clock moves before the update, so a callback records the time at the end of its
            // frame.
            now += step;
            s.update(step);
        }
        ASSERT_EQ(fired.size(), 4u) << "step " << step;
        const double expected[] = {0.05, 0.09, 0.13, 0.17};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(fired[i], expected[i], 1e-4) << "step " << step;
    }
}

TEST_F(SchedulerTest, ALongFrameCatchesUpOncePerWholeInterval) {
    Scheduler s;
    int target = 0;
    std::vector<float> times;
    s.schedule([&](float dt) { times.push_back(dt); }, &target, 1.f, false, "clock");
    // The 3.5 seconds are handed out as three calls of one interval each, so a callback receives 1
    // and not the frame's length. Half a second is carried over.
    s.update(3.5f);
    EXPECT_EQ(times, (std::vector<float>{1.f, 1.f, 1.f}));
    s.update(0.5f);  // the carried half second completes the fourth interval
    EXPECT_EQ(times.size(), 4u);
}

TEST_F(SchedulerTest, IntervalsStayOnTimeOverManyUnevenSteps) {
    for (float step : kSteps) {
        Scheduler s;
        int target = 0;
        int count = 0;
        s.schedule([&](float) { ++count; }, &target, 5.f, false, "clock");
        // This is 3600, 6000 or 1800 frames for the three steps. The twelfth firing falls due at
        // 60 s, on the last frame, so a timer that drifted late would report 11.
        const int frames = static_cast<int>(60.f / step + 0.5f);
        for (int i = 0; i < frames; ++i)
            s.update(step);
        EXPECT_EQ(count, 12) << "step " << step;
    }
}

TEST_F(SchedulerTest, RepeatCountsFiringsAfterTheFirst) {
    Scheduler s;
    int target = 0;
    int count = 0;
    // A repeat count of 2 means the first firing plus two more. The 5 seconds that follow are far
    // longer than needed, which shows that the timer ends and removes itself.
    s.schedule([&](float) { ++count; }, &target, 0.1f, 2, 0.f, false, "three");
    for (int i = 0; i < 100; ++i)
        s.update(0.05f);
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(s.isScheduled("three", &target));
}

TEST_F(SchedulerTest, UnscheduleInsideItsOwnCallbackStopsAtOnce) {
    Scheduler s;
    int target = 0;
    int count = 0;
    s.schedule(
        [&](float) {
            ++count;
            s.unschedule("self", &target);
        },
        &target, 0.1f, false, "self");
    s.update(1.0f);  // would catch up ten times
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(s.isScheduled("self", &target));
    s.update(1.0f);
    EXPECT_EQ(count, 1);
}

TEST_F(SchedulerTest, TimersScheduledDuringAnUpdateStartNextFrameInOrder) {
    Scheduler s;
    int target = 0;
    std::vector<std::string> log;
    s.schedule(
        [&](float) {
            log.push_back("first");
            // An interval of 0 fires every frame, so without this check the second update would
            // schedule "late" again.
            if (!s.isScheduled("late", &target)) {
                s.schedule([&](float) { log.push_back("late"); }, &target, 0.f, false, "late");
            }
        },
        &target, 0.f, false, "first");
    s.schedule([&](float) { log.push_back("second"); }, &target, 0.f, false, "second");
    s.update(0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    log.clear();
    s.update(0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "late"}));
}

TEST_F(SchedulerTest, UnschedulingAnotherTimerMidFrameSkipsIt) {
    Scheduler s;
    int target = 0;
    std::vector<std::string> log;
    s.schedule(
        [&](float) {
            log.push_back("a");
            // This removes the running timer as well as "b", which was still due in the same
            // frame. The second update confirms that neither comes back.
            s.unscheduleAllForTarget(&target);
        },
        &target, 0.f, false, "a");
    s.schedule([&](float) { log.push_back("b"); }, &target, 0.f, false, "b");
    s.update(0.016f);
    s.update(0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
}

TEST_F(SchedulerTest, PausedTargetsWaitAndKeepTheirTime) {
    Scheduler s;
    int target = 0;
    int count = 0;
    s.schedule([&](float) { ++count; }, &target, 1.f, false, "t");
    s.update(0.6f);
    s.pauseTarget(&target);
    // Time spent paused is not counted: 0.6 s before the pause and 0.4 s after it make up the
    // one-second interval.
    s.update(5.f);
    EXPECT_EQ(count, 0);
    s.resumeTarget(&target);
    s.update(0.4f);
    EXPECT_EQ(count, 1);
}

TEST_F(SchedulerTest, NodeSchedulesRunOnlyWhileTheNodeIsInTheRunningScene) {
    Scene* scene = runScene();
    Node* node = Node::create();
    // Holding a reference keeps the node alive while it is out of the scene; the release at the
    // end balances it.
    node->retain();
    int count = 0;
    node->schedule([&](float) { ++count; }, 0.1f, "tick");
    advance(0.5f);
    EXPECT_EQ(count, 0);  // not in the scene yet

    scene->addChild(node);
    advance(0.5f);
    EXPECT_EQ(count, 5);

    node->removeFromParentAndCleanup(false);  // exit pauses, no cleanup keeps the timer
    advance(0.5f);
    EXPECT_EQ(count, 5);
    EXPECT_TRUE(node->isScheduled("tick"));
    scene->addChild(node);
    advance(0.3f);
    EXPECT_EQ(count, 8);
    node->removeFromParent();  // cleanup removes the timer
    EXPECT_FALSE(node->isScheduled("tick"));
    node->release();
}

TEST_F(SchedulerTest, MainThreadFunctionsRunAtTheNextFrame) {
    runScene();
    std::vector<int> order;
    std::thread worker([&] {
        Director::getInstance()->getScheduler()->performFunctionInMainThread(
            [&] { order.push_back(1); });
        Director::getInstance()->getScheduler()->performFunctionInMainThread(
            [&] { order.push_back(2); });
    });
    // Joining first guarantees that both functions are queued, so an empty list shows they did not
    // run on the worker thread. They then run in the order they were queued.
    worker.join();
    EXPECT_TRUE(order.empty());
    advanceFrames(1);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

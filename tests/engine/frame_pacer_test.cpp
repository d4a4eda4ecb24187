// The desktop loop's pacing: full rate while the player uses the game, at most half while only
// animations run (less when they ask for less), a tenth when nothing moves, less in the
// background; the wait before the next frame is what the frame left of its interval.

#include <gtest/gtest.h>

#include <limits>

#include "engine/actions/ActionManager.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Director.h"
#include "engine/platform/FramePacer.h"
#include "engine/scene/Scene.h"
#include "tests/support/Harness.h"

namespace {

using engine::FramePacer;
constexpr float kFull = std::numeric_limits<float>::infinity();

TEST(FramePacerTest, TheRateFollowsWhatTheScreenShows) {
    const struct {
        double sinceInput;
        float rate;
        bool hidden;
        double interval;
    } cases[] = {
        {0.0, 0.f, false, 1.0 / 60.0},    // a click just now, nothing moving yet
        {1.9, kFull, false, 1.0 / 60.0},  // still within the hold after input
        {2.5, kFull, false, 1.0 / 30.0},  // idle, an animation runs
        {2.5, 60.f, false, 1.0 / 30.0},   // idle animations never run faster than 30
        {2.5, 4.f, false, 1.0 / 4.0},     // idle, only a slow decorative animation runs
        {2.5, 0.f, false, 1.0 / 10.0},    // idle, nothing moves
        {100.0, 0.f, false, 1.0 / 10.0},
        {0.0, kFull, true, 1.0 / 5.0},  // minimised: background rate whatever happens
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(FramePacer::frameInterval(c.sinceInput, c.rate, c.hidden), c.interval)
            << c.sinceInput << " " << c.rate << " " << c.hidden;
}

TEST(FramePacerTest, TheWaitIsWhatTheFrameLeftOfItsInterval) {
    EXPECT_EQ(FramePacer::waitMilliseconds(1.0 / 10.0, 0.02), 80);
    EXPECT_EQ(FramePacer::waitMilliseconds(1.0 / 60.0, 0.0), 16);
    // A frame that took longer than its interval: the next one starts at once.
    EXPECT_EQ(FramePacer::waitMilliseconds(1.0 / 60.0, 0.05), 0);
    EXPECT_EQ(FramePacer::waitMilliseconds(1.0 / 30.0, 1.0 / 30.0), 0);
}

}  // namespace

namespace {

class FrameRateNeeded : public testsupport::EngineFixture {};

}  // namespace

TEST_F(FrameRateNeeded, TheRunningActionsAskForTheRateOfWhatTheyShow) {
    using namespace engine;
    Scene* scene = runScene();
    Node* node = Node::create();
    scene->addChild(node);
    ActionManager* actions = Director::getInstance()->getActionManager();
    EXPECT_EQ(actions->getFrameRateNeeded(), 0.f);  // nothing runs

    // A wait, then a move: the wait asks for a still screen's rate, the move for the full one.
    node->runAction(Sequence::create({DelayTime::create(0.5f), MoveBy::create(1.f, Vec2(10, 0))}));
    testsupport::advance(0.1f);
    EXPECT_EQ(actions->getFrameRateNeeded(), DelayTime::kWaitingFrameRate);
    testsupport::advance(0.5f);
    EXPECT_EQ(actions->getFrameRateNeeded(), kFull);
    node->stopAllActions();

    // A slow decoration asks for what was set on it, whatever it is made of.
    Action* glow = RepeatForever::create(
        Sequence::create({FadeTo::create(1.f, 0), RotateBy::create(1.f, 90.f)}));
    glow->setFrameRate(8.f);
    node->runAction(glow);
    testsupport::advance(0.1f);
    EXPECT_EQ(actions->getFrameRateNeeded(), 8.f);
    // Beside it, anything else that moves takes the full rate.
    node->runAction(Spawn::create({DelayTime::create(1.f), ScaleTo::create(1.f, 2.f)}));
    EXPECT_EQ(actions->getFrameRateNeeded(), kFull);
}

/*
 * Checks how actions change a node as simulated frames pass: the frame they start and end in, how
 * sequences, repeats and spawns share out time among their children, and what stopping, pausing or
 * removal does. A test attaches actions to a node, advances the clock, then reads the node's
 * properties or a log filled by callbacks. Attaching an action changes nothing by itself; time has
 * to advance while the node is in the running scene. Expected values follow from frames of 1/60 s
 * unless a test passes another length.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Director.h"
#include "engine/scene/Scene.h"
#include "tests/support/Harness.h"

using namespace engine;
using testsupport::advance;
using testsupport::advanceFrames;
using testsupport::kFrame;

namespace {

class ActionTest : public testsupport::EngineFixture {
protected:
    // The base set-up goes first because the scene runs on the engine it prepares. The node joins
    // the running scene since actions wait while their node is outside it.
    void SetUp() override {
        EngineFixture::SetUp();
        scene = runScene();
        node = Node::create();
        scene->addChild(node);
    }
    // Plain pointers that hold no reference: the scene keeps the node alive, so a test that
    // removes the node must retain it first.
    Scene* scene = nullptr;
    Node* node = nullptr;
    int frame = 0;
    // Counts frames so calls can log the frame they fired in.
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // Raised before the frame runs, so a call fired during the first step logs 1, not 0.
            ++frame;
            advanceFrames(1);
        }
    }
};

}  // namespace

TEST_F(ActionTest, RunActionStepsFromTheNextFrameAndEndsWhenItsDurationHasElapsed) {
    // 0.1 s at 60 frames a second: six frames.
    node->runAction(MoveTo::create(0.1f, Vec2(60, 0)));
    EXPECT_EQ(node->getPositionX(), 0.f);  // nothing moves in the call
    step();
    // 60 points over six frames is 10 a frame: 10 after one frame and 50 after five. The values on
    // the way allow for rounding, while the end must be exactly 60.
    EXPECT_NEAR(node->getPositionX(), 10.f, 1e-3);
    step(4);
    EXPECT_NEAR(node->getPositionX(), 50.f, 1e-3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    step();
    EXPECT_EQ(node->getPositionX(), 60.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, CallsInASequenceFireExactlyAtTheirPlaceInTime) {
    std::vector<std::pair<const char*, int>> log;
    auto mark = [&](const char* what) {
        // The label is captured by value because the parameter is gone when the call fires; the
        // log and the frame counter are read at that later moment.
        return CallFunc::create([&, what] { log.emplace_back(what, frame); });
    };
    node->runAction(Sequence::create({
        mark("start"),
        DelayTime::create(0.1f),  // frames 1..6
        mark("after delay"),
        MoveBy::create(0.05f, Vec2(30, 0)),  // frames 7..9
        mark("after move"),
        mark("same instant"),
        DelayTime::create(1.f / 60.f),
        mark("end"),
    }));
    // The sequence needs 6 + 3 + 1 = 10 frames. The two extra ones would show a call that fired
    // late or twice.
    step(12);
    const std::vector<std::pair<const char*, int>> expected = {
        {"start", 1}, {"after delay", 6}, {"after move", 9}, {"same instant", 9}, {"end", 10}};
    ASSERT_EQ(log.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_STREQ(log[i].first, expected[i].first);
        EXPECT_EQ(log[i].second, expected[i].second) << expected[i].first;
    }
    EXPECT_EQ(node->getPositionX(), 30.f);
}

TEST_F(ActionTest, ALongFrameRunsEveryPassedChildOfASequenceInOrder) {
    std::vector<int> log;
    node->runAction(Sequence::create({
        CallFunc::create([&] { log.push_back(1); }),
        MoveTo::create(0.2f, Vec2(100, 0)),
        CallFunc::create([&] { log.push_back(2); }),
        ScaleTo::create(0.2f, 3.f),
        CallFunc::create([&] { log.push_back(3); }),
    }));
    // One frame of 1 s outlasts the whole 0.4 s sequence. Children that are passed over must still
    // reach their end state, and the calls between them must still fire in order.
    advanceFrames(1, 1.0f);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(node->getPositionX(), 100.f);
    EXPECT_EQ(node->getScale(), 3.f);
}

TEST_F(ActionTest, ElasticEasesStartAndEndExactlyAndOvershootBetween) {
    for (float period : {0.3f, 0.43f, 1.1f}) {
        // The ends are compared exactly because any remainder at 1 would leave a node slightly off
        // its target when the action finishes.
        EXPECT_EQ(easing::elasticOut(0.f, period), 0.f);
        EXPECT_EQ(easing::elasticOut(1.f, period), 1.f);
        EXPECT_EQ(easing::elasticIn(0.f, period), 0.f);
        EXPECT_EQ(easing::elasticIn(1.f, period), 1.f);
    }
    float maxOut = 0.f;
    // Samples 0.01 to 0.99, leaving out both ends, where the curve is pinned to 0 and 1. Some
    // sample has to rise above 1 for the spring effect.
    for (int i = 1; i < 100; ++i)
        maxOut = std::max(maxOut, easing::elasticOut(i / 100.f, 0.3f));
    EXPECT_GT(maxOut, 1.f);

    // As an action: the scale ends exactly at its target.
    node->runAction(EaseElasticOut::create(ScaleTo::create(0.5f, 2.f), 0.43f));
    advance(0.5f);
    EXPECT_EQ(node->getScale(), 2.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(easing::backIn(1.f), 1.f, 1e-6);
    // This ease first pulls back, so early progress is negative and the node moves away from its
    // target.
    EXPECT_LT(easing::backIn(0.3f), 0.f);
    // 1 - (1 - 0.5)² = 0.75.
    EXPECT_NEAR(easing::quadOut(0.5f), 0.75f, 1e-6);
}

TEST_F(ActionTest, RepeatForeverKeepsItsPhaseAndNeverEnds) {
    int calls = 0;
    node->runAction(RepeatForever::create(Sequence::create({
        DelayTime::create(0.25f),
        CallFunc::create([&] { ++calls; }),
    })));
    advance(2.f);
    // One round lasts 0.25 s, so 2 s give 8 calls and 12 s give 48. Time left over at the end of a
    // round must carry into the next, or small losses could add up and the count fall behind.
    EXPECT_EQ(calls, 8);
    advance(10.f);
    EXPECT_EQ(calls, 48);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);

    Node* spinner = Node::create();
    scene->addChild(spinner);
    spinner->runAction(RepeatForever::create(RotateBy::create(1.f, 360.f)));
    advance(2.5f);
    // 2.5 turns are 900 degrees, and 900 - 2 * 360 = 180. Taking the remainder makes the check
    // hold whether or not the rotation is kept within one turn.
    EXPECT_NEAR(std::fmod(spinner->getRotation(), 360.f), 180.f, 0.5f);
}

TEST_F(ActionTest, RepeatAndSpawnCombineChildren) {
    int calls = 0;
    node->runAction(Repeat::create(
        Sequence::create({MoveBy::create(0.1f, Vec2(10, 0)), CallFunc::create([&] { ++calls; })}),
        3));
    // Three rounds take 0.3 s; the spare 0.05 s would expose a fourth one by moving the node
    // beyond 30.
    advance(0.35f);
    EXPECT_EQ(calls, 3);
    EXPECT_NEAR(node->getPositionX(), 30.f, 1e-3);

    Node* other = Node::create();
    scene->addChild(other);
    other->runAction(Spawn::create({MoveTo::create(0.2f, Vec2(0, 50)), FadeTo::create(0.1f, 0)}));
    // Both children share the same clock: the fade is over, while the move is halfway at 50 * 0.1
    // / 0.2 = 25. The spawn lasts as long as its longer child, so the move still completes.
    advance(0.1f);
    EXPECT_EQ(other->getOpacity(), 0);
    EXPECT_NEAR(other->getPositionY(), 25.f, 1e-3);
    advance(0.1f);
    EXPECT_EQ(other->getPositionY(), 50.f);
}

TEST_F(ActionTest, OrbitFlipTurnsTheNodeEdgeOnAtNinetyDegrees) {
    // The turning-up half of a card flip: 0 to -90, then 270 to 180.
    node->runAction(Sequence::create({OrbitCamera::create(0.1f, 0.5f, 0, 0, -90, 0, 0),
                                      OrbitCamera::create(0.1f, 0.5f, 0, 270, -90, 0, 0)}));
    advance(0.05f);
    // Halfway through the first orbit the angle is -45 degrees, and the horizontal scale is its
    // cosine, about 0.707.
    EXPECT_NEAR(node->getOrbitScaleX(), std::cos(45.f * 3.14159265f / 180.f), 1e-3);
    advance(0.05f);
    // At -90 degrees the node has no width. The second orbit starts at 270, which has the same
    // cosine, so the change of angle cannot be seen.
    EXPECT_NEAR(node->getOrbitScaleX(), 0.f, 1e-5);
    advance(0.1f);
    EXPECT_NEAR(node->getOrbitScaleX(), -1.f, 1e-5);  // mirrored: a flipped sprite reads right
}

TEST_F(ActionTest, TagsFindAndStopActions) {
    Action* a = MoveBy::create(1.f, Vec2(100, 0));
    a->setTag(42);
    node->runAction(a);
    node->runAction(ScaleTo::create(1.f, 2.f));
    EXPECT_EQ(node->getActionByTag(42), a);
    node->stopActionByTag(42);
    EXPECT_EQ(node->getActionByTag(42), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    advance(0.5f);
    // The stopped move would have reached 50 by now; the untagged scale action was left running.
    EXPECT_EQ(node->getPositionX(), 0.f);
}

TEST_F(ActionTest, RemoveSelfAndStoppingFromInsideACallAreSafe) {
    int after = 0;
    // Removal from the scene drops the scene's reference, so without this one the node could be
    // gone before its parent is checked.
    node->retain();
    node->runAction(Sequence::create(
        {DelayTime::create(0.1f), RemoveSelf::create(), CallFunc::create([&] { ++after; })}));
    Node* stopper = Node::create();
    scene->addChild(stopper);
    // The sequence is stopped by its own first child while it is being stepped, so the second
    // child must not fire.
    stopper->runAction(Sequence::create({CallFunc::create([stopper] { stopper->stopAllActions(); }),
                                         CallFunc::create([&] { ++after; })}));
    advance(0.2f);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(stopper->getNumberOfRunningActions(), 0u);
    // Both sequences share this counter, so 0 proves that neither went on after its node was
    // removed or its actions were stopped.
    EXPECT_EQ(after, 0);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_EQ(node->getReferenceCount(), 1u);  // nothing but this test holds it now
    node->release();
}

TEST_F(ActionTest, ActionsWaitWhileTheirNodeIsOutsideTheScene) {
    Node* outside = Node::create();
    // No parent holds this node yet, so the test keeps it alive itself and gives the reference
    // back at the end.
    outside->retain();
    outside->runAction(MoveTo::create(0.1f, Vec2(10, 0)));
    advance(0.5f);
    // Five times the action's duration has passed without effect: time outside the scene is not
    // saved up.
    EXPECT_EQ(outside->getPositionX(), 0.f);
    scene->addChild(outside);
    advance(0.1f);
    EXPECT_EQ(outside->getPositionX(), 10.f);
    outside->release();
}

TEST_F(ActionTest, BlinkTintAndJumpEndInTheirFinalState) {
    node->runAction(Blink::create(0.5f, 3));
    node->runAction(TintTo::create(0.2f, 10, 20, 30));
    node->runAction(JumpBy::create(0.4f, Vec2(40, 0), 30.f, 2));
    // Two hops in 0.4 s take 0.2 s each, so the first peaks at 0.1 s with the full height of 30.
    advance(0.1f);
    EXPECT_NEAR(node->getPositionY(), 30.f, 0.5f);  // top of the first hop
    advance(0.1f);
    EXPECT_EQ(node->getColor(), Color3B(10, 20, 30));
    advance(0.3f);
    // At 0.5 s the blink has just ended, and it must not leave the node in one of its hidden
    // phases.
    EXPECT_TRUE(node->isVisible());
    EXPECT_NEAR(node->getPositionX(), 40.f, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 0.f, 1e-3);
}

TEST_F(ActionTest, TheManagerCountsTheActionsItWillAdvanceLeavingOutPausedTargets) {
    ActionManager* manager = Director::getInstance()->getActionManager();
    // The engine may already be running actions of its own, so the counts are taken relative to
    // this one.
    const std::size_t before = manager->getNumberOfRunningActions();
    Node* other = Node::create();
    scene->addChild(other);
    node->runAction(MoveTo::create(0.1f, Vec2(60, 0)));
    node->runAction(RepeatForever::create(RotateBy::create(1.f, 360.f)));
    other->runAction(MoveTo::create(1.f, Vec2(5, 5)));
    // Actions are counted, not targets: two on one node and one on the other.
    EXPECT_EQ(manager->getNumberOfRunningActions(), before + 3);
    manager->pauseTarget(other);
    EXPECT_EQ(manager->getNumberOfRunningActions(), before + 2);
    // The move takes six frames, so seven see it removed. Only the rotation is left in the count,
    // as the other node is still paused.
    step(7);  // the move ends; the rotation goes on
    EXPECT_EQ(manager->getNumberOfRunningActions(), before + 1);
    manager->resumeTarget(other);
    node->stopAllActions();
    // The total stays the same but for another reason: the rotation is gone and the resumed move
    // counts again.
    EXPECT_EQ(manager->getNumberOfRunningActions(), before + 1);
}

/*
 * Checks three helpers that act on nodes: stopping one particle effect deep in a dialog, sliding a
 * node sideways, and shaking it. Each test builds its nodes under the fixture's running scene,
 * starts the helper and steps the clock by hand, reading positions on the way and at the end. The
 * final positions are compared exactly, since a node that drifts a little would end up elsewhere
 * after repeated use.
 */
#include <cmath>

#include "WidgetFixture.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/RandomHelper.h"
#include "engine/scene/ParticleSystem.h"
#include "widgets/Effects.h"
#include "widgets/Shake.h"

using testsupport::advance;

namespace {

using EffectsTest = WidgetFixture;

TEST_F(EffectsTest, StopParticleSystemsRemovesOnlyTheNamedEffect) {
    auto* dialog = engine::Node::create();
    auto* panel = engine::Node::create();
    auto* group = engine::Node::create();
    auto* effect = engine::ParticleSystemQuad::createWithTotalParticles(20);
    auto* other = engine::ParticleSystemQuad::createWithTotalParticles(20);
    scene->addChild(dialog);
    // The panel stands between the dialog and the group, and its tag is not among the arguments of
    // stopParticleSystems, so the lookup has to find this level by itself.
    dialog->addChild(panel, 0, 30009);
    panel->addChild(group, 0, 5);
    group->addChild(effect, 0, 7);
    group->addChild(other, 0, 8);

    // Missing levels: nothing happens.
    stopParticleSystems(nullptr, 5, 7);
    stopParticleSystems(group, 5, 7);
    stopParticleSystems(dialog, 6, 7);
    stopParticleSystems(dialog, 5, 9);
    EXPECT_EQ(group->getChildByTag(7), effect);
    EXPECT_TRUE(effect->isActive());

    // The effect is about to be removed from its parent; this reference keeps it alive so that its
    // state can still be read afterwards.
    effect->retain();
    stopParticleSystems(dialog, 5, 7);
    EXPECT_EQ(group->getChildByTag(7), nullptr);
    EXPECT_FALSE(effect->isActive());
    EXPECT_EQ(effect->getParent(), nullptr);
    effect->release();
    EXPECT_EQ(group->getChildByTag(8), other);
    EXPECT_TRUE(other->isActive());
}

TEST_F(EffectsTest, ButtonMoveSlidesOneVisibleWidthWithQuadraticEaseOut) {
    auto* node = engine::Node::create();
    node->setPosition(engine::Vec2(100.f, 50.f));
    scene->addChild(node);
    node->runAction(getButtonMoveAction(true, node));
    // Half of the 0.37 s slide. The eased progress is 1 - (1 - 0.5)² = 0.75, so x should be near
    // 100 + 810 = 910.
    advance(0.185f);
    // Quadratic-out at half time has covered three quarters.
    EXPECT_NEAR(node->getPositionX(), 100.f + 0.75f * 1080.f, 12.f);
    advance(0.185f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 1180.f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 50.f);

    node->runAction(getButtonMoveAction(false, node));
    // Longer than the 0.37 s slide, so the way back is complete and must end on the starting x.
    advance(0.4f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100.f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 50.f);
}

TEST_F(EffectsTest, ShakeJittersWithinItsEnvelopeAndReturnsHome) {
    // A fixed seed makes the random offsets the same on every run.
    engine::RandomHelper::seed(42);
    auto* node = engine::Node::create();
    node->setPosition(engine::Vec2(200.f, 300.f));
    scene->addChild(node);
    Shake* shake = Shake::actionWithDuration(4.f, 10.f, 2.f);
    shake->retain();
    node->runAction(shake);
    bool moved = false;
    for (int frame = 1; frame < 230; ++frame) {
        advance(testsupport::kFrame);
        // With a duration over 2 s the factor is the progress itself (at most 1).
        const float t = frame * testsupport::kFrame / 4.f;
        // The envelope grows with time: 2 s into the 4 s the factor is 0.5, which allows 5 units
        // sideways and 1 unit up or down. The small extra term absorbs float rounding.
        EXPECT_LE(std::fabs(node->getPositionX() - 200.f), 10.f * t + 1e-3f);
        EXPECT_LE(std::fabs(node->getPositionY() - 300.f), 2.f * t + 1e-3f);
        // A node that never moved would pass both limits above, so at least one frame must show it
        // away from home.
        moved = moved || node->getPosition() != engine::Vec2(200.f, 300.f);
    }
    EXPECT_TRUE(moved);
    advance(0.3f);
    EXPECT_EQ(node->getPosition(), engine::Vec2(200.f, 300.f)) << "not back home when done";

    // Stopped early, the node goes back too.
    node->runAction(Shake::actionWithDuration(1.f, 30.f));
    advance(0.5f);
    // Halfway through the 1 s shake. Stopping has to restore the position, or the last random
    // offset would remain.
    node->stopAllActions();
    EXPECT_EQ(node->getPosition(), engine::Vec2(200.f, 300.f));

    Shake* copy = shake->clone();
    EXPECT_FLOAT_EQ(copy->getDuration(), 4.f);
    EXPECT_FLOAT_EQ(copy->getStrengthX(), 10.f);
    EXPECT_FLOAT_EQ(copy->getStrengthY(), 2.f);
    EXPECT_FLOAT_EQ(shake->reverse()->getStrengthX(), 10.f);
    // With a single strength given, both axes use it.
    EXPECT_FLOAT_EQ(Shake::actionWithDuration(1.f, 3.f)->getStrengthY(), 3.f);
    shake->release();
}

}  // namespace

/*
 * Two independent helpers for screens: one takes a particle effect off a dialog's panel at once,
 * the other builds a sliding action and leaves running it to the caller.
 */
#include "widgets/Effects.h"

#include "engine/actions/EaseActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/ParticleSystem.h"
#include "framework/NodeTags.h"
#include "gfxextensions/ZunNode.h"

void stopParticleSystems(engine::Node* node, int groupTag, int effectTag) {
    if (!node)
        return;
    engine::Node* panel = node->getChildByTag(NodeTag::DialogPanel);
    if (!panel)
        return;
    engine::Node* group = panel->getChildByTag(groupTag);
    if (!group)
        return;
    // The cast gives null both for a missing child and for one that is no particle system.
    auto* effect = dynamic_cast<engine::ParticleSystem*>(group->getChildByTag(effectTag));
    if (!effect)
        return;
    effect->stopSystem();
    effect->removeFromParentAndCleanup(true);
}

engine::ActionInterval* getButtonMoveAction(bool toRight, engine::Node* node) {
    const float distance = ZunNode::getWidthRelative(1.f);
    // The end point is fixed here, so moving the node before the action runs does not shift it.
    engine::Vec2 target = node->getPosition();
    target.x += toRight ? distance : -distance;
    return engine::EaseQuadraticActionOut::create(engine::MoveTo::create(0.37f, target));
}

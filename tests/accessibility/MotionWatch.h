/*
 * Collects short names for the kinds of motion running in a scene tree at the moment of a call.
 * look() goes down the nodes, notes active particle systems and hands each node's running actions
 * to lookInto(), which unwraps eases, sequences, spawns and repeats down to the actions inside.
 * Names are only ever added, so calling look() once per frame on the same object gives the union
 * over the whole period.
 */
#pragma once

#include <set>
#include <string>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParticleSystem.h"
#include "widgets/Shake.h"

// Walks a scene tree and names every kind of motion a player can ask to be spared that runs in
// it: elastic eases, card orbits, shakes, jumps and particle bursts, also inside sequences,
// spawns and repeats.
class MotionWatch {
public:
    void look(const engine::Node* node) {
        if (auto* particles = dynamic_cast<const engine::ParticleSystem*>(node)) {
            if (particles->isActive())
                seen.insert("particles");
        }
        engine::ActionManager* actions = engine::Director::getInstance()->getActionManager();
        for (engine::Action* a : actions->getRunningActionsInTarget(node))
            lookInto(a);
        // Hidden nodes are walked too, so motion counts even where the player can't see it.
        for (const engine::Node* child : node->getChildren())
            look(child);
    }

    std::set<std::string> seen;

private:
    // The checks don't exclude each other: an elastic ease around a jump adds both "elastic" and,
    // through its inner action, "jump". A null ends the descent here, so the calls below pass
    // inner actions on unchecked.
    void lookInto(const engine::Action* a) {
        if (!a)
            return;
        if (dynamic_cast<const engine::EaseElasticIn*>(a) ||
            dynamic_cast<const engine::EaseElasticOut*>(a) ||
            dynamic_cast<const engine::EaseElasticInOut*>(a))
            seen.insert("elastic");
        if (dynamic_cast<const engine::OrbitCamera*>(a))
            seen.insert("orbit");
        if (dynamic_cast<const Shake*>(a))
            seen.insert("shake");
        if (dynamic_cast<const engine::JumpBy*>(a))
            seen.insert("jump");
        if (auto* ease = dynamic_cast<const engine::ActionEase*>(a))
            lookInto(ease->getInnerAction());
        if (auto* seq = dynamic_cast<const engine::Sequence*>(a))
            for (const engine::FiniteTimeAction* child : seq->getActions())
                lookInto(child);
        if (auto* spawn = dynamic_cast<const engine::Spawn*>(a))
            for (const engine::FiniteTimeAction* child : spawn->getActions())
                lookInto(child);
        if (auto* repeat = dynamic_cast<const engine::Repeat*>(a))
            lookInto(repeat->getInnerAction());
        if (auto* forever = dynamic_cast<const engine::RepeatForever*>(a))
            lookInto(forever->getInnerAction());
    }
};

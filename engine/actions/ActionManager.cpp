/*
 * Holds one element per target node, each with a list of action slots, and owns one reference to
 * the node and one to each action listed. Removal stops the action and empties its slot; compact
 * later erases empty slots and elements and lets go of their targets. While update walks the
 * lists, that cleanup waits until the walk ends, so indexes stay valid even when a step adds or
 * removes actions. Outside update, a removal compacts before it returns.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>
#include <limits>

#include "engine/actions/Action.h"
#include "engine/scene/Node.h"

namespace engine {

ActionManager::ActionManager() {
    _elements.reserve(64);
}

// Outside an update this also compacts, which gives back the references held on the targets.
ActionManager::~ActionManager() {
    removeAllActions();
}

// The result points into _elements, so it holds only until an element is added or compact runs.
ActionManager::Element* ActionManager::find(const Node* target) {
    for (Element& e : _elements) {
        if (e.target == target && !e.removed)
            return &e;
    }
    return nullptr;
}

const ActionManager::Element* ActionManager::find(const Node* target) const {
    return const_cast<ActionManager*>(this)->find(target);
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target)
        return;
    Element* e = find(target);
    if (!e) {
        // One reference per element, not per action; compact gives it back once the last slot is
        // gone.
        target->retain();
        Element fresh;
        fresh.target = target;
        fresh.paused = paused;
        _elements.push_back(std::move(fresh));
        e = &_elements.back();
    }
    // This is the manager's own reference, given back in removeSlot. Outside update the slot's
    // frame is 0, which cannot match _frame during a step because update has counted it up to at
    // least 1.
    action->retain();
    // Actions added while updating get this frame's number and wait for the next frame.
    e->actions.push_back(Slot{action, _updating ? _frame : 0});
    // Started last, when the slot is already listed, so lookups made during the start find the
    // action.
    action->startWithTarget(target);
}

// Empties the slot in place instead of erasing it, so the indexes of later slots do not shift
// under a running loop.
void ActionManager::removeSlot(Element& e, std::size_t index) {
    Action* a = e.actions[index].action;
    if (!a)
        return;
    // Cleared before stop and release: if either calls back into the manager, the slot reads as
    // empty and the action is not released twice.
    e.actions[index].action = nullptr;
    _needsCompaction = true;
    a->stop();
    a->release();
}

void ActionManager::removeAction(Action* action) {
    if (!action)
        return;
    for (Element& e : _elements) {
        for (std::size_t i = 0; i < e.actions.size(); ++i) {
            if (e.actions[i].action == action) {
                removeSlot(e, i);
                if (!_updating)
                    compact();
                return;
            }
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* e = find(target);
    if (!e)
        return;
    for (std::size_t i = 0; i < e->actions.size(); ++i)
        removeSlot(*e, i);
    if (!_updating)
        compact();
}

// Removes just the first match in start order; further actions with the same tag keep running.
void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* e = find(target);
    if (!e)
        return;
    for (std::size_t i = 0; i < e->actions.size(); ++i) {
        if (e->actions[i].action && e->actions[i].action->getTag() == tag) {
            removeSlot(*e, i);
            break;
        }
    }
    if (!_updating)
        compact();
}

void ActionManager::removeAllActions() {
    for (std::size_t ei = 0; ei < _elements.size(); ++ei) {
        for (std::size_t i = 0; i < _elements[ei].actions.size(); ++i)
            removeSlot(_elements[ei], i);
    }
    if (!_updating)
        compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    const Element* e = find(target);
    if (!e)
        return nullptr;
    for (const Slot& slot : e->actions) {
        if (slot.action && slot.action->getTag() == tag)
            return slot.action;
    }
    return nullptr;
}

// Counts the actions of a paused target too, unlike getNumberOfRunningActions.
std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Element* e = find(target);
    if (!e)
        return 0;
    return std::count_if(e->actions.begin(), e->actions.end(),
                         [](const Slot& slot) { return slot.action != nullptr; });
}

std::size_t ActionManager::getNumberOfRunningActions() const {
    std::size_t count = 0;
    for (const Element& e : _elements) {
        if (e.paused || e.removed)
            continue;
        count += static_cast<std::size_t>(
            std::count_if(e.actions.begin(), e.actions.end(),
                          [](const Slot& slot) { return slot.action != nullptr; }));
    }
    return count;
}

float ActionManager::getFrameRateNeeded() const {
    float needed = 0.f;
    for (const Element& e : _elements) {
        if (e.paused || e.removed)
            continue;
        for (const Slot& slot : e.actions) {
            if (!slot.action)
                continue;
            const float rate = slot.action->getFrameRate();
            // A rate of 0 or less asks for the full rate and outranks any number, so the search
            // can end here. Otherwise the largest wins: 10 and 30 give 30.
            if (rate <= 0.f)
                return std::numeric_limits<float>::infinity();
            needed = std::max(needed, rate);
        }
    }
    return needed;
}

// The pointers are not retained for the caller, who must retain an action to keep it past its
// removal.
std::vector<Action*> ActionManager::getRunningActionsInTarget(const Node* target) const {
    std::vector<Action*> out;
    if (const Element* e = find(target)) {
        for (const Slot& slot : e->actions) {
            if (slot.action)
                out.push_back(slot.action);
        }
    }
    return out;
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* e = find(target))
        e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* e = find(target))
        e->paused = false;
}

void ActionManager::update(float dt) {
    _updating = true;
    ++_frame;
    // Index again after every step: a step may add elements or actions and move storage.
    for (std::size_t ei = 0; ei < _elements.size(); ++ei) {
        if (_elements[ei].removed || _elements[ei].paused)
            continue;
        for (std::size_t ai = 0; ai < _elements[ei].actions.size(); ++ai) {
            // A copy, because the step may reallocate the vector that holds the slot.
            const Slot slot = _elements[ei].actions[ai];
            // Skips slots emptied earlier or filled during this pass. An action added in update 7
            // carries frame 7 and is first stepped in update 8.
            if (!slot.action || slot.frame == _frame)
                continue;
            Action* a = slot.action;
            // Keeps the action alive through its own step, which may remove it and drop the
            // manager's reference; isDone is still called afterwards.
            a->retain();
            a->step(dt);
            Element& e = _elements[ei];
            // If the step removed the action, the slot is empty by now and the stop and release
            // have already happened.
            if (e.actions[ai].action == a && a->isDone())
                removeSlot(e, ai);
            a->release();
            // A step may pause its own target; the target's remaining actions then wait as well.
            if (_elements[ei].paused)
                break;
        }
    }
    // Cleared before compact, so removals triggered by the node releases there are compacted in
    // their turn.
    _updating = false;
    if (_needsCompaction)
        compact();
}

void ActionManager::compact() {
    _needsCompaction = false;
    // Held locally so that a nested compact can change _elements without disturbing the releases
    // still to come.
    std::vector<Node*> released;
    for (Element& e : _elements) {
        e.actions.erase(std::remove_if(e.actions.begin(), e.actions.end(),
                                       [](const Slot& slot) { return slot.action == nullptr; }),
                        e.actions.end());
        if (e.actions.empty() && !e.removed) {
            e.removed = true;
        }
    }
    // Release targets after the list is consistent: a release may destroy a node, whose
    // destructor calls back into this manager.
    for (Element& e : _elements) {
        if (e.removed && e.target) {
            released.push_back(e.target);
            e.target = nullptr;
        }
    }
    _elements.erase(std::remove_if(_elements.begin(), _elements.end(),
                                   [](const Element& e) { return e.removed; }),
                    _elements.end());
    for (Node* n : released)
        n->release();
}

}  // namespace engine

/*
 * Registers listeners and delivers touch, key and custom events to them in priority order.
 * dispatchEvent() collects the registered listeners of the matching type, sorts them and hands
 * them to the loop for that kind of event. Handlers may add or remove listeners or dispatch
 * further events: meanwhile new listeners wait in _toAdd and removed ones only lose their
 * _registered flag, and finishDispatch() settles both once the outermost dispatch ends. The
 * dispatcher holds a reference on a listener, and on its node if it has one, until that clean-up.
 */
#include "engine/events/EventDispatcher.h"

#include <algorithm>

#include "engine/base/Director.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

// Rank groups: fixed below zero, scene graph, fixed above zero.
int group(const EventListener* l) {
    if (l->getFixedPriority() < 0)
        return 0;
    // Zero marks a scene graph listener; addEventListenerWithFixedPriority() refuses it, so the
    // groups cannot mix.
    if (l->getFixedPriority() == 0)
        return 1;
    return 2;
}

bool isDescendantOrSelf(const Node* node, const Node* ancestor) {
    for (const Node* n = node; n; n = n->getParent()) {
        if (n == ancestor)
            return true;
    }
    return false;
}

// Numbers the tree from back to front: children with negative z, then the node itself, then the
// other children. A parent with leaf children at z -1, 0 and 2 gets 2, and the children get 1, 3
// and 4. This relies on the children being in ascending z order, since the first loop stops at the
// first one that is not negative.
void assignOrder(Node* node, unsigned& counter) {
    const auto& children = node->getChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        assignOrder(children[i], counter);
    node->setEventOrder(++counter);
    for (; i < children.size(); ++i)
        assignOrder(children[i], counter);
}

}  // namespace

// There is one scratch list per nesting depth. Four levels with room for 64 listeners each are set
// up front, so dispatches within those sizes reuse this memory.
EventDispatcher::EventDispatcher() {
    _listeners.reserve(64);
    _scratch.resize(4);
    for (auto& s : _scratch)
        s.reserve(64);
}

EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
}

// The callers set node, priority and pause state before this. The reference taken here is given
// back in finishDispatch(). A listener added during a dispatch hears nothing, not even a nested
// event, until the outermost dispatch has ended.
void EventDispatcher::addListener(EventListener* listener) {
    listener->retain();
    listener->_registered = true;
    // The growing number breaks ties between listeners of equal rank and lets finishDispatch()
    // restore the order of adding.
    listener->_arrival = ++_arrivalCounter;
    if (_dispatchDepth > 0) {
        _toAdd.push_back(listener);
    } else {
        _listeners.push_back(listener);
    }
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node || listener->_registered)
        return;
    listener->_node = node;
    listener->_fixedPriority = 0;
    // A listener on a node that is not running starts paused and hears nothing until
    // resumeEventListenersForTarget() reaches it.
    listener->_paused = !node->isRunning();
    // Sorting and the target searches read the listener's node, so it must live as long as the
    // registration.
    node->retain();
    addListener(listener);
}

// Priority 0 is refused because group() would take the listener for a scene graph one, and sorting
// would then read its null node.
void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener || listener->_registered || priority == 0)
        return;
    listener->_node = nullptr;
    listener->_fixedPriority = priority;
    listener->_paused = false;
    addListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(
    const std::string& name, std::function<void(EventCustom*)> callback) {
    auto* l = EventListenerCustom::create(name, std::move(callback));
    // Priority 1 places the listener after those with negative priority and those bound to nodes.
    addEventListenerWithFixedPriority(l, 1);
    return l;
}

// During a dispatch only the flag changes. The dispatch loops test it before each call, so a
// removed listener is not called again, even by the dispatch already under way.
void EventDispatcher::unregister(EventListener* l) {
    if (!l->_registered)
        return;
    l->_registered = false;
    _dirty = true;
    if (_dispatchDepth == 0)
        finishDispatch();
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (listener)
        unregister(listener);
}

// Both lists are searched, since a listener added earlier in the running dispatch may belong to
// the node too. Fixed priority listeners have no node and are passed over.
void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    for (auto* list : {&_listeners, &_toAdd}) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            EventListener* l = (*list)[i];
            if (!l->_registered || !l->_node)
                continue;
            if (l->_node == node || (recursive && isDescendantOrSelf(l->_node, node))) {
                l->_registered = false;
                _dirty = true;
            }
        }
    }
    if (_dispatchDepth == 0)
        finishDispatch();
}

void EventDispatcher::removeCustomEventListeners(const std::string& name) {
    for (auto* list : {&_listeners, &_toAdd}) {
        for (EventListener* l : *list) {
            // The type is tested before the cast, because only custom listeners have a name to
            // compare.
            if (l->_registered && l->_type == EventListener::Type::Custom &&
                static_cast<EventListenerCustom*>(l)->_name == name) {
                l->_registered = false;
                _dirty = true;
            }
        }
    }
    if (_dispatchDepth == 0)
        finishDispatch();
}

void EventDispatcher::removeAllEventListeners() {
    for (auto* list : {&_listeners, &_toAdd}) {
        for (EventListener* l : *list)
            l->_registered = false;
    }
    _dirty = true;
    if (_dispatchDepth == 0)
        finishDispatch();
}

// This takes effect at once, even in a running dispatch, because the loops test _paused right
// before each call.
void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    for (auto* list : {&_listeners, &_toAdd}) {
        for (EventListener* l : *list) {
            if (l->_node &&
                (l->_node == node || (recursive && isDescendantOrSelf(l->_node, node)))) {
                l->_paused = true;
            }
        }
    }
}

// The pause state is a flag, not a count, so one resume undoes any number of pauses.
void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    for (auto* list : {&_listeners, &_toAdd}) {
        for (EventListener* l : *list) {
            if (l->_node &&
                (l->_node == node || (recursive && isDescendantOrSelf(l->_node, node)))) {
                l->_paused = false;
            }
        }
    }
}

// Listeners waiting in _toAdd count already; removed ones that still await the clean-up do not.
std::size_t EventDispatcher::getListenerCount() const {
    auto live = [](const EventListener* l) { return l->_registered; };
    return std::count_if(_listeners.begin(), _listeners.end(), live) +
           std::count_if(_toAdd.begin(), _toAdd.end(), live);
}

// Only addresses are compared; the argument itself is not read.
bool EventDispatcher::hasListener(const EventListener* listener) const {
    for (auto* list : {&_listeners, &_toAdd}) {
        for (const EventListener* l : *list) {
            if (l == listener && l->_registered)
                return true;
        }
    }
    return false;
}

void EventDispatcher::assignSceneOrder() {
    Scene* scene = Director::getInstance()->getRunningScene();
    // Without a running scene the nodes keep the numbers they had.
    if (!scene)
        return;
    unsigned counter = 0;
    assignOrder(scene, counter);
}

// Only _listeners is read, so listeners waiting in _toAdd are left out. Disabled and paused ones
// are still collected, because a handler may change those flags before their turn comes.
void EventDispatcher::collectOrdered(Event::Type type, std::vector<EventListener*>& out) {
    out.clear();
    const auto wanted = type == Event::Type::Touch      ? EventListener::Type::TouchOneByOne
                        : type == Event::Type::Keyboard ? EventListener::Type::Keyboard
                                                        : EventListener::Type::Custom;
    for (EventListener* l : _listeners) {
        if (l->_type == wanted && l->_registered)
            out.push_back(l);
    }
    // The tree may have changed since the last event, so touch and key events number it afresh
    // before sorting.
    if (type != Event::Type::Custom)
        assignSceneOrder();
    // Insertion sort: stable, allocation-free, and the lists are short.
    auto before = [](const EventListener* a, const EventListener* b) {
        // Fixed priorities run from low to high, scene listeners from high order number to low.
        // Fixed -5 and -1, nodes numbered 3 and 7 and fixed 2 are called as -5, -1, node 7, node
        // 3, 2. Listeners on the same node go by arrival.
        int ga = group(a), gb = group(b);
        if (ga != gb)
            return ga < gb;
        if (ga == 1) {
            unsigned oa = a->_node->getEventOrder(), ob = b->_node->getEventOrder();
            if (oa != ob)
                return oa > ob;  // front-most first
        } else if (a->_fixedPriority != b->_fixedPriority) {
            return a->_fixedPriority < b->_fixedPriority;
        }
        return a->_arrival < b->_arrival;
    };
    for (std::size_t i = 1; i < out.size(); ++i) {
        EventListener* item = out[i];
        std::size_t j = i;
        while (j > 0 && before(item, out[j - 1])) {
            out[j] = out[j - 1];
            --j;
        }
        out[j] = item;
    }
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!event)
        return;
    // Growing may move the scratch lists, but the outer dispatches hold theirs in locals and are
    // not affected.
    if (static_cast<std::size_t>(_dispatchDepth) >= _scratch.size())
        _scratch.resize(_dispatchDepth + 1);
    ++_dispatchDepth;
    // Take the list out so a nested dispatch at the same depth cannot disturb it.
    std::vector<EventListener*> ordered;
    ordered.swap(_scratch[_dispatchDepth - 1]);
    collectOrdered(event->getType(), ordered);
    if (!_enabled) {
        // Switched off: only the listeners that are heard all the same.
        ordered.erase(std::remove_if(ordered.begin(), ordered.end(),
                                     [](EventListener* l) { return !l->_heardWhileSwitchedOff; }),
                      ordered.end());
    }
    // Keep every listener alive for the whole dispatch, even when a handler removes it.
    for (EventListener* l : ordered)
        l->retain();
    if (event->getType() == Event::Type::Touch) {
        dispatchTouch(static_cast<EventTouch*>(event), ordered);
    } else if (event->getType() == Event::Type::Keyboard) {
        dispatchKeyboard(static_cast<EventKeyboard*>(event), ordered);
    } else {
        dispatchCustom(static_cast<EventCustom*>(event), ordered);
    }
    for (EventListener* l : ordered)
        l->release();
    // Clearing keeps the capacity, so the list goes back ready for the next dispatch at this
    // depth.
    ordered.clear();
    _scratch[_dispatchDepth - 1].swap(ordered);
    --_dispatchDepth;
    if (_dispatchDepth == 0)
        finishDispatch();
}

void EventDispatcher::dispatchCustomEvent(const std::string& name, void* userData) {
    // The event lives on the stack, so a listener must not keep the pointer after its callback
    // returns.
    EventCustom event(name);
    event.setUserData(userData);
    dispatchEvent(&event);
}

void EventDispatcher::dispatchCustom(EventCustom* event, std::vector<EventListener*>& ordered) {
    for (EventListener* l : ordered) {
        auto* custom = static_cast<EventListenerCustom*>(l);
        // The name is matched here, not when collecting. The flags are read right before each call
        // because an earlier handler may have removed, disabled or paused this listener.
        if (!l->_registered || !l->_enabled || l->_paused || custom->_name != event->getEventName())
            continue;
        event->setCurrentTarget(l->_node);
        if (custom->_callback)
            custom->_callback(event);
        if (event->isStopped())
            break;
    }
}

// Key handlers return nothing, so one that has dealt with a key must call stopPropagation() to
// keep it from the listeners after it.
void EventDispatcher::dispatchKeyboard(EventKeyboard* event, std::vector<EventListener*>& ordered) {
    for (EventListener* l : ordered) {
        auto* keys = static_cast<EventListenerKeyboard*>(l);
        if (!l->_registered || !l->_enabled || l->_paused)
            continue;
        event->setCurrentTarget(l->_node);
        if (keys->onKeyPressed)
            keys->onKeyPressed(event->getKeyCode(), event);
        if (event->isStopped())
            break;
    }
}

// A listener claims a touch by returning true from onTouchBegan. Later events of that touch id go
// only to listeners that hold a claim; one that was paused or declined at the start does not hear
// the rest of the gesture.
void EventDispatcher::dispatchTouch(EventTouch* event, std::vector<EventListener*>& ordered) {
    Touch* touch = event->getTouch();
    const int id = touch->getID();
    const auto code = event->getEventCode();
    for (EventListener* l : ordered) {
        auto* t = static_cast<EventListenerTouchOneByOne*>(l);
        auto& claimed = t->_claimedTouches;
        auto claim = std::find(claimed.begin(), claimed.end(), id);
        const bool claimedThis = claim != claimed.end();
        if (code != EventTouch::EventCode::BEGAN && !claimedThis)
            continue;
        if (code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED) {
            // The claim is dropped before the flags are tested, so a listener paused in
            // mid-gesture does not keep the id and take a later touch with the same id for its
            // own. The iterator must not be used after this.
            claimed.erase(claim);
        }
        if (!l->_registered || !l->_enabled || l->_paused)
            continue;
        event->setCurrentTarget(l->_node);
        bool consumed = false;
        switch (code) {
            case EventTouch::EventCode::BEGAN:
                if (t->onTouchBegan && t->onTouchBegan(touch, event)) {
                    // The handler may have removed its own listener; then no claim is recorded,
                    // though the touch still counts as consumed.
                    if (l->_registered)
                        t->_claimedTouches.push_back(id);
                    consumed = true;
                }
                break;
            case EventTouch::EventCode::MOVED:
                if (t->onTouchMoved)
                    t->onTouchMoved(touch, event);
                consumed = true;
                break;
            case EventTouch::EventCode::ENDED:
                if (t->onTouchEnded)
                    t->onTouchEnded(touch, event);
                consumed = true;
                break;
            case EventTouch::EventCode::CANCELLED:
                if (t->onTouchCancelled)
                    t->onTouchCancelled(touch, event);
                consumed = true;
                break;
        }
        if (event->isStopped())
            break;
        // Swallowing needs consumption: a listener that declined the touch lets it pass on. When a
        // swallowing listener accepts the start, those after it are not asked and so get no claim.
        if (consumed && t->_swallow)
            break;
    }
}

// Runs only when no dispatch is under way, so no loop further up is walking the lists it changes.
// New listeners are merged first, so one that was added and removed within the same dispatch is
// swept out here as well.
void EventDispatcher::finishDispatch() {
    if (!_toAdd.empty()) {
        for (EventListener* l : _toAdd)
            _listeners.push_back(l);
        _toAdd.clear();
        _dirty = true;
    }
    if (!_dirty)
        return;
    // Cleared before the releases below, so that a removal they trigger can set it again and run
    // its own clean-up.
    _dirty = false;
    // Collect first, release after: a release may destroy a node whose cleanup calls back here.
    std::vector<EventListener*> gone;
    auto keep = std::partition(_listeners.begin(), _listeners.end(),
                               [](const EventListener* l) { return l->_registered; });
    gone.assign(keep, _listeners.end());
    _listeners.erase(keep, _listeners.end());
    // Restore order of adding among the kept ones (partition is not stable).
    std::stable_sort(
        _listeners.begin(), _listeners.end(),
        [](const EventListener* a, const EventListener* b) { return a->_arrival < b->_arrival; });
    for (EventListener* l : gone) {
        // The node is kept in a local because releasing the listener may destroy it. Setting _node
        // to null keeps a listener that someone else still holds from pointing at a node it no
        // longer retains.
        Node* node = l->_node;
        l->_node = nullptr;
        if (l->_type == EventListener::Type::TouchOneByOne) {
            // Claims are dropped so that a listener added again later does not respond to touches
            // from its earlier registration.
            static_cast<EventListenerTouchOneByOne*>(l)->_claimedTouches.clear();
        }
        l->release();
        if (node)
            node->release();
    }
}

}  // namespace engine

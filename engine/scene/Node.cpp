/*
 * Keeps a tree of nodes, places and fades them relative to their parents, and passes their timed
 * work to the services held by the Director. Each child list stays sorted by z-order and then
 * arrival, so visit can draw it in one pass without sorting. A parent retains its children, while
 * a child's _parent is a plain pointer that is cleared when the link ends. The _running flag ties
 * the parts together: addChild and detachChild use it to decide whether to fire the enter and exit
 * hooks, and new schedules and actions start paused while it is false.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Director.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"

namespace engine {

namespace {

// One counter serves the whole program, so two nodes never hold the same number and a later call
// always gives a larger one. The first number is 1.
unsigned long long nextArrival() {
    static unsigned long long counter = 0;
    return ++counter;
}

constexpr float kPi = 3.14159265358979323846f;

Scheduler* scheduler() {
    return Director::getInstance()->getScheduler();
}
ActionManager* actionManager() {
    return Director::getInstance()->getActionManager();
}
EventDispatcher* eventDispatcher() {
    return Director::getInstance()->getEventDispatcher();
}

// The order that insertChild's binary search relies on. Equal z-orders fall back to the unique
// arrival number, so two different nodes never compare as equal.
bool drawsBefore(const Node* a, const Node* b) {
    if (a->getLocalZOrder() != b->getLocalZOrder())
        return a->getLocalZOrder() < b->getLocalZOrder();
    return a->getOrderOfArrival() < b->getOrderOfArrival();
}

}  // namespace

Node::Node() : _orderOfArrival(nextArrival()) {}

Node* Node::create() {
    auto* n = new Node();
    n->init();
    n->autorelease();
    return n;
}

// Children may outlive this node if something else retains them, so their back pointer is cleared
// before the reference taken in addChild is dropped. The scheduler and action manager know this
// node by its address, so their entries have to go before the memory does.
Node::~Node() {
    for (Node* child : _children) {
        child->_parent = nullptr;
        child->release();
    }
    _children.clear();
    if (_userObject)
        _userObject->release();
    scheduler()->unscheduleAllForTarget(this);
    actionManager()->removeAllActionsFromTarget(this);
}

// Reuses the z-order the child already carries, such as one set while it had no parent. A null
// child is passed on so that the two-argument version reports it.
void Node::addChild(Node* child) {
    addChild(child, child ? child->_localZOrder : 0);
}

// A null child, or one that already has a parent, is reported and left out of the list; moving a
// node therefore means removing it from its old parent first.
void Node::addChild(Node* child, int localZOrder) {
    if (!child) {
        std::fprintf(stderr, "engine: refused to add a null child to node tag %d\n", _tag);
        return;
    }
    if (child->_parent) {
        std::fprintf(stderr, "engine: refused to add a child that already has a parent\n");
        return;
    }
    // This reference belongs to the child list. It is given back in detachChild or in the
    // destructor.
    child->retain();
    insertChild(child, localZOrder);
    child->_parent = this;
    // Inherited opacity and colour are pushed down before the enter hooks, so those hooks already
    // see the displayed values.
    if (_cascadeOpacityEnabled)
        child->updateDisplayedOpacity(_displayedOpacity);
    if (_cascadeColorEnabled)
        child->updateDisplayedColor(_displayedColor);
    // A parent that is not running fires nothing here; its own onEnter will reach the child later.
    // In a running parent both hooks follow at once, as there is no transition to wait for.
    if (_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (child)
        child->_tag = tag;
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child)
        child->_name = name;
    addChild(child, localZOrder);
}

// The fresh arrival number is the largest so far, so upper_bound lands behind all siblings of
// equal z. With siblings at z 0, 0 and 1, a new child at z 0 goes to index 2. Both sort keys must
// be set before the search, and the list must already be sorted. Retaining and setting _parent are
// left to the caller.
void Node::insertChild(Node* child, int z) {
    child->_localZOrder = z;
    child->_orderOfArrival = nextArrival();
    auto pos = std::upper_bound(_children.begin(), _children.end(), child, drawsBefore);
    _children.insert(pos, child);
}

// Looks at direct children only and returns the first match in draw order, so with duplicate tags
// the one drawn earliest wins. Asking for kInvalidTag finds the first untagged child.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : _children) {
        if (child->_tag == tag)
            return child;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : _children) {
        if (child->_name == name)
            return child;
    }
    return nullptr;
}

// Shared end of all removals. The hooks and cleanup run while the child is still in the list and
// still has its parent, so they can use both.
void Node::detachChild(Node* child, std::size_t index, bool cleanup) {
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup)
        child->cleanup();
    // Index again: exit hooks may have changed the list.
    if (index >= _children.size() || _children[index] != child) {
        auto it = std::find(_children.begin(), _children.end(), child);
        // A hook has already removed the child, and that removal gave up the list's reference.
        // Releasing again here would drop one that belongs to somebody else.
        if (it == _children.end())
            return;
        index = static_cast<std::size_t>(it - _children.begin());
    }
    _children.erase(_children.begin() + static_cast<std::ptrdiff_t>(index));
    child->_parent = nullptr;
    // Comes last because it may destroy the child.
    child->release();
}

// A node that is not a direct child is ignored. Passing false for cleanup keeps the child's
// schedules and actions, so a child taken from a running parent holds them paused and picks them
// up again on its next onEnter.
void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end())
        return;
    detachChild(child, static_cast<std::size_t>(it - _children.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag))
        removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name))
        removeChild(child, cleanup);
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

// Takes children from the back, so no elements have to shift, and tests the list afresh each round
// because exit hooks may change it.
void Node::removeAllChildrenWithCleanup(bool cleanup) {
    while (!_children.empty()) {
        detachChild(_children.back(), _children.size() - 1, cleanup);
    }
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

// The parent may hold the last reference, so this node can be gone when removeChild returns.
// Callers that go on using it must retain it first.
void Node::removeFromParentAndCleanup(bool cleanup) {
    if (_parent)
        _parent->removeChild(this, cleanup);
}

// Works down the whole subtree, and reads the size on each step because an overridden cleanup may
// alter the list.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    eventDispatcher()->removeEventListenersForTarget(this);
    for (std::size_t i = 0; i < _children.size(); ++i)
        _children[i]->cleanup();
}

void Node::setLocalZOrder(int z) {
    if (z == _localZOrder)
        return;
    // Without a parent there is no list to reorder, so only the sort keys change. addChild(child)
    // later picks up this z-order.
    if (!_parent) {
        _localZOrder = z;
        _orderOfArrival = nextArrival();
        return;
    }
    // The node must leave the list before its z-order changes, or the list would be out of order
    // during insertChild's binary search. It keeps the parent's reference and fires no enter or
    // exit hooks, since it never really leaves the parent.
    auto& siblings = _parent->_children;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it != siblings.end())
        siblings.erase(it);
    _parent->insertChild(this, z);
}

void Node::setPosition(const Vec2& position) {
    _position = position;
}

void Node::setAnchorPoint(const Vec2& anchor) {
    _anchorPoint = anchor;
}

Vec2 Node::getAnchorPointInPoints() const {
    return Vec2(_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height);
}

void Node::setContentSize(const Size& size) {
    _contentSize = size;
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    _ignoreAnchorPointForPosition = ignore;
}

void Node::setScale(float scale) {
    _scaleX = scale;
    _scaleY = scale;
}

// Goes through the virtual per-axis setters, so a subclass that overrides those sees this change
// too. The one-argument version writes both fields directly.
void Node::setScale(float sx, float sy) {
    setScaleX(sx);
    setScaleY(sy);
}

void Node::setScaleX(float sx) {
    _scaleX = sx;
}
void Node::setScaleY(float sy) {
    _scaleY = sy;
}
void Node::setRotation(float degrees) {
    _rotation = degrees;
}
void Node::setSkewX(float degrees) {
    _skewX = degrees;
}
void Node::setSkewY(float degrees) {
    _skewY = degrees;
}

// Builds the matrix in closed form. The linear part a, b, c, d comes first because the translation
// depends on it.
AffineTransform Node::getNodeToParentTransform() const {
    // parent = translate(position) * rotate * skew * scale * translate(-anchor)
    const float sx = _scaleX * _orbitScaleX;
    const float sy = _scaleY;
    const float rad = _rotation * kPi / 180.f;
    const float cr = std::cos(rad), sr = std::sin(rad);
    const float tanX = std::tan(_skewX * kPi / 180.f);
    const float tanY = std::tan(_skewY * kPi / 180.f);
    // Skew then scale: K*S = [[sx, tanX*sy], [tanY*sx, sy]]
    const float k00 = sx, k01 = tanX * sy, k10 = tanY * sx, k11 = sy;
    // Clockwise rotation R = [[cos, sin], [-sin, cos]]
    AffineTransform t;
    t.a = cr * k00 + sr * k10;
    t.c = cr * k01 + sr * k11;
    t.b = -sr * k00 + cr * k10;
    t.d = -sr * k01 + cr * k11;
    // The translation is chosen so that the anchor point lands on the position. With size 100 x
    // 50, anchor (0.5, 0.5), position (200, 100) and no turn or scale, tx is 200 - 50 = 150 and ty
    // is 100 - 25 = 75.
    const Vec2 ap = getAnchorPointInPoints();
    Vec2 origin = _position;
    // Here the position names the unscaled, unturned bottom-left corner instead; the example above
    // then gives tx 200 and ty 100. Rotation and scale still pivot on the anchor.
    if (_ignoreAnchorPointForPosition)
        origin += ap;
    t.tx = origin.x - (t.a * ap.x + t.c * ap.y);
    t.ty = origin.y - (t.b * ap.x + t.d * ap.y);
    return t;
}

AffineTransform Node::getParentToNodeTransform() const {
    return getNodeToParentTransform().inverse();
}

// Applies the node's own transform first and then each ancestor's on the way up, the root's
// included. The chain is walked on every call and nothing is cached.
AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = _parent; p; p = p->_parent)
        t = t.concat(p->getNodeToParentTransform());
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverse();
}

// The result is in the parent's coordinates and covers this node's content size only, not its
// children.
Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(
        Rect(0, 0, _contentSize.width, _contentSize.height));
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

// The AR variants measure from the anchor point instead of the content's corner, so a world point
// lying on the anchor gives (0, 0).
Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return convertToNodeSpace(touch->getLocation());
}

// The node's own value is kept apart from the displayed one, so a later change in the parent can
// be applied again without loss. A parent that does not cascade counts as fully opaque.
void Node::setOpacity(uint8_t opacity) {
    _realOpacity = opacity;
    uint8_t parentOpacity = 255;
    if (_parent && _parent->_cascadeOpacityEnabled)
        parentOpacity = _parent->_displayedOpacity;
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The product is computed as int, so 255 * 255 does not overflow, and the division rounds
    // down: 128 under a parent of 128 gives 64.
    _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255);
    if (_cascadeOpacityEnabled) {
        for (Node* child : _children)
            child->updateDisplayedOpacity(_displayedOpacity);
    }
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (_cascadeOpacityEnabled == enabled)
        return;
    _cascadeOpacityEnabled = enabled;
    // Switching off passes 255, which returns the children to their own opacity; otherwise they
    // would keep the last faded value.
    uint8_t passed = enabled ? _displayedOpacity : 255;
    for (Node* child : _children)
        child->updateDisplayedOpacity(passed);
}

void Node::setColor(const Color3B& color) {
    _realColor = color;
    Color3B parentColor = Color3B::WHITE;
    if (_parent && _parent->_cascadeColorEnabled)
        parentColor = _parent->_displayedColor;
    updateDisplayedColor(parentColor);
}

// Works per channel like the opacity: a red of 200 under a parent red of 128 shows as 100.
void Node::updateDisplayedColor(const Color3B& parent) {
    _displayedColor = Color3B(static_cast<uint8_t>(_realColor.r * parent.r / 255),
                              static_cast<uint8_t>(_realColor.g * parent.g / 255),
                              static_cast<uint8_t>(_realColor.b * parent.b / 255));
    if (_cascadeColorEnabled) {
        for (Node* child : _children)
            child->updateDisplayedColor(_displayedColor);
    }
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (_cascadeColorEnabled == enabled)
        return;
    _cascadeColorEnabled = enabled;
    Color3B passed = enabled ? _displayedColor : Color3B::WHITE;
    for (Node* child : _children)
        child->updateDisplayedColor(passed);
}

void Node::setUserObject(Ref* object) {
    assignRetained(_userObject, object);
}

void Node::onEnter() {
    // Children may be added or removed by the hooks they run: walk by index.
    for (std::size_t i = 0; i < _children.size(); ++i)
        _children[i]->onEnter();
    // The children enter before this node resumes and counts as running. Until then, addChild on
    // this node fires no hooks, and a child placed behind the current index is still reached by
    // the loop.
    resume();
    _running = true;
}

void Node::onEnterTransitionDidFinish() {
    for (std::size_t i = 0; i < _children.size(); ++i)
        _children[i]->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    for (std::size_t i = 0; i < _children.size(); ++i)
        _children[i]->onExitTransitionDidStart();
}

// The reverse of onEnter: this node pauses and stops counting as running before its children exit,
// so work they schedule on it in their hooks starts paused.
void Node::onExit() {
    pause();
    _running = false;
    for (std::size_t i = 0; i < _children.size(); ++i)
        _children[i]->onExit();
}

void Node::schedule(SchedulerFunc callback, const std::string& key) {
    schedule(std::move(callback), 0.f, kRepeatForever, 0.f, key);
}

void Node::schedule(SchedulerFunc callback, float interval, const std::string& key) {
    schedule(std::move(callback), interval, kRepeatForever, 0.f, key);
}

// The other overloads end here. Before the node runs, the callback is registered as paused, and
// resume in onEnter sets it going.
void Node::schedule(SchedulerFunc callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    scheduler()->schedule(std::move(callback), this, interval, repeat, delay, !_running, key);
}

// A repeat count of 0 means one call after the delay, with no repetition.
void Node::scheduleOnce(SchedulerFunc callback, float delay, const std::string& key) {
    schedule(std::move(callback), 0.f, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    scheduler()->unschedule(key, this);
}

void Node::unscheduleAllCallbacks() {
    scheduler()->unscheduleAllForTarget(this);
}

bool Node::isScheduled(const std::string& key) const {
    return scheduler()->isScheduled(key, this);
}

void Node::scheduleUpdate() {
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority) {
    // The lambda calls the virtual update, so subclasses only override that. It holds a bare
    // pointer to this node, which is why the destructor must unschedule the target.
    scheduler()->scheduleUpdate([this](float dt) { update(dt); }, this, priority, !_running);
}

void Node::unscheduleUpdate() {
    scheduler()->unscheduleUpdate(this);
}

void Node::update(float) {}

void Node::pause() {
    scheduler()->pauseTarget(this);
    actionManager()->pauseTarget(this);
    eventDispatcher()->pauseEventListenersForTarget(this);
}

void Node::resume() {
    scheduler()->resumeTarget(this);
    actionManager()->resumeTarget(this);
    eventDispatcher()->resumeEventListenersForTarget(this);
}

// Returns its argument so that a caller can create, start and keep an action in one expression. On
// a node outside the running scene the action waits, paused, until onEnter.
Action* Node::runAction(Action* action) {
    if (!action)
        return nullptr;
    actionManager()->addAction(action, this, !_running);
    return action;
}

void Node::stopAllActions() {
    actionManager()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    actionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    actionManager()->removeActionByTag(tag, this);
}

// Several actions may share a tag, so the lookup is repeated until it finds none.
void Node::stopAllActionsByTag(int tag) {
    while (actionManager()->getActionByTag(tag, this))
        actionManager()->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return actionManager()->getActionByTag(tag, this);
}

std::size_t Node::getNumberOfRunningActions() const {
    return actionManager()->getNumberOfRunningActionsInTarget(this);
}

void Node::visit(Renderer* renderer, const AffineTransform& parentTransform) {
    // A hidden node, or a fully transparent one whose children fade with it, shows nothing.
    if (!_visible || (_cascadeOpacityEnabled && _displayedOpacity == 0))
        return;
    const AffineTransform world = getNodeToParentTransform().concat(parentTransform);
    std::size_t i = 0;
    // The list is sorted, so the first child with z of 0 or more ends this loop, and the second
    // loop carries on from the same index after the node has drawn itself.
    for (; i < _children.size() && _children[i]->_localZOrder < 0; ++i) {
        _children[i]->visit(renderer, world);
    }
    draw(renderer, world);
    for (; i < _children.size(); ++i)
        _children[i]->visit(renderer, world);
}

void Node::draw(Renderer*, const AffineTransform&) {}

std::string Node::describe() const {
    return "Node";
}

}  // namespace engine

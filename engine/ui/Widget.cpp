/*
 * Turns touch phases from the event dispatcher into highlight changes, offers to ancestor widgets
 * and user callbacks, and keeps the look and size in step with the widget's state. The listener is
 * created on entering the scene or on enabling touch inside it, dropped in onExit, and its lambdas
 * lead to the virtual onTouch handlers. _touchHeld ties one press together: onTouchBegan sets it,
 * and the later phases do nothing without it. Accepted phases reach the ancestors before the
 * widget's own callbacks, so an ancestor can change the highlight, and with it the outcome of a
 * release, first.
 */
#include "engine/ui/Widget.h"

#include <algorithm>

#include "engine/base/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/scene/ClippingNode.h"

namespace engine::ui {

namespace {

// Keeps a widget alive while its own callbacks run (a callback may remove it from the scene).
struct KeepAlive {
    explicit KeepAlive(Ref* r) : ref(r) { ref->retain(); }
    ~KeepAlive() { ref->release(); }
    Ref* ref;
};

}  // namespace

Widget::Widget() = default;

Widget::~Widget() {
    unregisterTouchListener();
}

Widget* Widget::create() {
    auto* w = new Widget();
    if (!w->init()) {
        delete w;
        return nullptr;
    }
    w->autorelease();
    return w;
}

bool Widget::init() {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    // Runs from init rather than the constructor, where a virtual look hook would not yet reach a
    // subclass override.
    setBright(true);
    return true;
}

// ---- states ----

void Widget::setEnabled(bool enabled) {
    // The listener stays registered while the widget is disabled. onTouchBegan turns new touches
    // away, and a press already held ends as CANCELLED because onTouchEnded checks _enabled again.
    _enabled = enabled;
    setBright(enabled);
}

void Widget::setBright(bool bright) {
    _bright = bright;
    if (_bright) {
        // The style may still be NORMAL from before the widget lost its bright state, and
        // setBrightStyle returns early on an equal style. Going through NONE forces the normal
        // look to be applied again.
        _brightStyle = BrightStyle::NONE;
        setBrightStyle(BrightStyle::NORMAL);
    } else {
        onPressStateChangedToDisabled();
    }
}

void Widget::setBrightStyle(BrightStyle style) {
    if (_brightStyle == style)
        return;
    _brightStyle = style;
    switch (_brightStyle) {
        case BrightStyle::NORMAL:
            onPressStateChangedToNormal();
            break;
        case BrightStyle::HIGHLIGHT:
            onPressStateChangedToPressed();
            break;
        case BrightStyle::NONE:
            break;
    }
}

void Widget::setHighlighted(bool highlighted) {
    if (highlighted == _highlighted)
        return;
    _highlighted = highlighted;
    if (_bright) {
        setBrightStyle(_highlighted ? BrightStyle::HIGHLIGHT : BrightStyle::NORMAL);
    } else {
        onPressStateChangedToDisabled();
    }
}

// ---- touch listener ----

void Widget::setTouchEnabled(bool enabled) {
    if (enabled == _touchEnabled)
        return;
    _touchEnabled = enabled;
    // Outside the running scene only the flag changes; onEnter reads it and registers the listener
    // then.
    if (!_running)
        return;
    if (_touchEnabled) {
        registerTouchListener();
    } else {
        unregisterTouchListener();
    }
}

void Widget::setSwallowTouches(bool swallow) {
    _swallowTouches = swallow;
    if (_touchListener)
        _touchListener->setSwallowTouches(swallow);
}

void Widget::registerTouchListener() {
    if (_touchListener)
        return;
    _touchListener = EventListenerTouchOneByOne::create();
    // Our own reference, paired with the release in unregisterTouchListener, keeps the pointer
    // valid until that method has removed the listener from the dispatcher.
    _touchListener->retain();
    _touchListener->setSwallowTouches(_swallowTouches);
    // The lambdas hold a plain this, so the listener must be removed before the widget dies. They
    // call the virtual handlers, so subclass overrides take part.
    _touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    _touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    _touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    _touchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        _touchListener, this);
}

void Widget::unregisterTouchListener() {
    if (!_touchListener)
        return;
    Director::getInstance()->getEventDispatcher()->removeEventListener(_touchListener);
    _touchListener->release();
    _touchListener = nullptr;
}

void Widget::onEnter() {
    Node::onEnter();
    if (_touchEnabled)
        registerTouchListener();
}

void Widget::onExit() {
    // The listener holds this node; letting go of it here keeps a removed widget collectable.
    unregisterTouchListener();
    // A widget that leaves the scene during a press has lost its listener and gets no end or
    // cancel phase. Dropping the press here keeps it from coming back still highlighted; no user
    // callback is called for it.
    if (_touchHeld) {
        _touchHeld = false;
        setHighlighted(false);
    }
    Node::onExit();
}

void Widget::addTouchEventListener(ccWidgetTouchCallback callback) {
    _touchEventCallback = std::move(callback);
}

void Widget::addClickEventListener(ccWidgetClickCallback callback) {
    _clickEventCallback = std::move(callback);
}

// ---- size ----

void Widget::setContentSize(const Size& size) {
    _customSize = size;
    _ignoreSize = false;
    Node::setContentSize(size);
    onSizeChanged();
}

void Widget::ignoreContentAdaptWithSize(bool ignore) {
    if (_ignoreSize == ignore)
        return;
    _ignoreSize = ignore;
    // Calls the Node version directly because the override above would store the picture's size in
    // _customSize and switch adapting off. _customSize is kept while adapting, so turning it off
    // brings the earlier size back.
    Node::setContentSize(_ignoreSize ? getVirtualRendererSize() : _customSize);
    onSizeChanged();
}

void Widget::updateContentSizeWithTextureSize(const Size& size) {
    Node::setContentSize(_ignoreSize ? size : _customSize);
    onSizeChanged();
}

// ---- hit tests ----

bool Widget::hitTest(const Vec2& worldPoint) const {
    const Vec2 local = convertToNodeSpace(worldPoint);
    if (Rect(0.f, 0.f, _contentSize.width, _contentSize.height).containsPoint(local))
        return true;
    if (_minimumHitSize <= 0.f)
        return false;
    // The minimum is measured in world points, so all four corners are converted and their upright
    // bounding box is taken. For a rotated widget that box is larger than the widget itself.
    const Vec2 corners[4] = {convertToWorldSpace(Vec2(0.f, 0.f)),
                             convertToWorldSpace(Vec2(_contentSize.width, 0.f)),
                             convertToWorldSpace(Vec2(0.f, _contentSize.height)),
                             convertToWorldSpace(Vec2(_contentSize.width, _contentSize.height))};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vec2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    // Half of what is missing goes on each side. A box 20 wide with a minimum of 44 grows by 12
    // left and right to 44; one already 60 wide grows by 0.
    const float growX = std::max(0.f, _minimumHitSize - (x1 - x0)) / 2.f;
    const float growY = std::max(0.f, _minimumHitSize - (y1 - y0)) / 2.f;
    return Rect(x0 - growX, y0 - growY, x1 - x0 + 2.f * growX, y1 - y0 + 2.f * growY)
        .containsPoint(worldPoint);
}

bool Widget::getChildrenClipRect(Rect&) const {
    return false;
}

bool Widget::isClippingParentContainsPoint(const Vec2& worldPoint) const {
    // Walks up to the root, since every clipping ancestor must show the point. An ancestor that
    // reports no clip rectangle places no limit on it.
    for (const Node* n = getParent(); n; n = n->getParent()) {
        Rect clip;
        bool clips = false;
        if (const auto* clipping = dynamic_cast<const ClippingNode*>(n)) {
            clips = clipping->getWorldClippingRect(clip);
        } else if (const auto* widget = dynamic_cast<const Widget*>(n)) {
            clips = widget->getChildrenClipRect(clip);
        }
        if (clips && !clip.containsPoint(worldPoint))
            return false;
    }
    return true;
}

bool Widget::isAncestorsVisible() const {
    for (const Node* n = getParent(); n; n = n->getParent()) {
        if (!n->isVisible())
            return false;
    }
    return true;
}

bool Widget::isAncestorsEnabled() const {
    for (const Node* n = getParent(); n; n = n->getParent()) {
        // Plain nodes have no enabled state and are passed over.
        const auto* widget = dynamic_cast<const Widget*>(n);
        if (widget && !widget->isEnabled())
            return false;
    }
    return true;
}

// ---- touches ----

bool Widget::onTouchBegan(Touch* touch, Event*) {
    _touchHeld = false;
    if (!isVisible() || !_enabled || !isAncestorsVisible() || !isAncestorsEnabled())
        return false;
    _touchBeganPosition = touch->getLocation();
    if (!hitTest(_touchBeganPosition) || !isClippingParentContainsPoint(_touchBeganPosition)) {
        return false;
    }
    // Taken before the first callback and released at the end of the scope, so the members used in
    // between stay valid even if a callback drops the last other reference.
    KeepAlive alive(this);
    _touchHeld = true;
    setHighlighted(true);
    propagateTouchEvent(TouchEventType::BEGAN, this, touch);
    pushDownEvent();
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    if (!_touchHeld)
        return;
    KeepAlive alive(this);
    _touchMovePosition = touch->getLocation();
    // Updated before the ancestors hear of the move, so one that clears the highlight in
    // interceptTouchEvent has the last word for this phase. Sliding out and back in lights the
    // widget again.
    setHighlighted(hitTest(_touchMovePosition) &&
                   isClippingParentContainsPoint(_touchMovePosition));
    propagateTouchEvent(TouchEventType::MOVED, this, touch);
    moveEvent();
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    if (!_touchHeld)
        return;
    KeepAlive alive(this);
    // Cleared before any callback: if one removes the widget, onExit finds no held press, and this
    // handler alone finishes it.
    _touchHeld = false;
    _touchEndPosition = touch->getLocation();
    // Must come before the inside test. An ancestor that clears the highlight here turns the
    // release into CANCELLED even with the finger over the widget.
    propagateTouchEvent(TouchEventType::ENDED, this, touch);
    // Released inside, and still visible and enabled: a completed press.
    const bool inside = _highlighted && hitTest(_touchEndPosition) &&
                        isClippingParentContainsPoint(_touchEndPosition) && isVisible() &&
                        _enabled && isAncestorsVisible() && isAncestorsEnabled();
    // Only after the inside test, which reads _highlighted, and before the callbacks, which
    // therefore see the widget unpressed.
    setHighlighted(false);
    if (inside) {
        releaseUpEvent();
    } else {
        cancelUpEvent();
    }
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
    if (!_touchHeld)
        return;
    KeepAlive alive(this);
    _touchHeld = false;
    _touchEndPosition = touch->getLocation();
    propagateTouchEvent(TouchEventType::CANCELLED, this, touch);
    setHighlighted(false);
    cancelUpEvent();
}

void Widget::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    propagateTouchEvent(type, sender, touch);
}

void Widget::propagateTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    // Stops at the nearest widget. The default interceptTouchEvent calls this method again from
    // there with the same sender, so the touch climbs widget by widget until an override does not
    // pass it on.
    for (Node* n = getParent(); n; n = n->getParent()) {
        if (auto* widget = dynamic_cast<Widget*>(n)) {
            widget->interceptTouchEvent(type, sender, touch);
            return;
        }
    }
}

void Widget::pushDownEvent() {
    if (_touchEventCallback)
        _touchEventCallback(this, TouchEventType::BEGAN);
}

void Widget::moveEvent() {
    if (_touchEventCallback)
        _touchEventCallback(this, TouchEventType::MOVED);
}

void Widget::releaseUpEvent() {
    // The touch callback sees ENDED before the click callback runs; cancelUpEvent has no click.
    if (_touchEventCallback)
        _touchEventCallback(this, TouchEventType::ENDED);
    if (_clickEventCallback)
        _clickEventCallback(this);
}

void Widget::cancelUpEvent() {
    if (_touchEventCallback)
        _touchEventCallback(this, TouchEventType::CANCELLED);
}

}  // namespace engine::ui

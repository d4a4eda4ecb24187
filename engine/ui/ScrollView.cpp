/*
 * Holds the content in one inner container and scrolls by moving it behind a fixed view. On each
 * axis the container's position runs from minPosition(), which is zero or less, up to zero: the
 * lowest y shows the top of the content and y zero its bottom, while x zero shows the left side.
 * Drags, wheel steps, jumps and timed scrolls go through moveInnerContainer, which moves first and
 * then sends the events. A finger comes in directly or through a child widget, and _touchId with
 * _touchFromChild keeps one finger on one route from press to release. Timed scrolls, flicks and
 * bounces advance in update().
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Director.h"
#include "engine/render/Renderer.h"

namespace engine::ui {

namespace {

constexpr float kOutOfBoundaryBrake = 0.5f;  // pulling past an edge moves the content at half speed
constexpr float kBounceBackDuration = 0.5f;
constexpr float kInertiaMovementFactor = 0.7f;
constexpr double kInertiaSampleWindow = 0.1;  // seconds of moves that make a flick's speed
constexpr std::size_t kMaxMoveSamples = 5;
constexpr double kAutoScrollEpsilon = 1e-4;
constexpr float kScrollBarWidth = 8.f;
constexpr float kScrollBarMargin = 4.f;
constexpr float kScrollBarFadeTime = 0.4f;
constexpr uint8_t kScrollBarOpacity = 140;

enum Edge { kTop = 0, kBottom = 1, kLeft = 2, kRight = 3 };

}  // namespace

ScrollView::ScrollView() = default;
ScrollView::~ScrollView() = default;

ScrollView* ScrollView::create() {
    auto* s = new ScrollView();
    if (!s->init()) {
        delete s;
        return nullptr;
    }
    s->autorelease();
    return s;
}

bool ScrollView::init() {
    // Made before anything else, because the child methods and the bounds use the container
    // without a null check.
    _innerContainer = Widget::create();
    _innerContainer->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    // Node::addChild is named outright: this class's own addChild would put the container inside
    // itself.
    Node::addChild(_innerContainer, 1);
    if (!Widget::init())
        return false;
    setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    _ignoreSize = false;
    setTouchEnabled(true);
    return true;
}

void ScrollView::onEnter() {
    Widget::onEnter();
    // Timed scrolls and the fading of the scroll bars advance in update(), so without this a flick
    // would never move the content.
    scheduleUpdate();
}

// ---- children go into the container ----

void ScrollView::addChild(Node* child) {
    _innerContainer->addChild(child);
}
void ScrollView::addChild(Node* child, int localZOrder) {
    _innerContainer->addChild(child, localZOrder);
}
void ScrollView::addChild(Node* child, int localZOrder, int tag) {
    _innerContainer->addChild(child, localZOrder, tag);
}
void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    _innerContainer->addChild(child, localZOrder, name);
}
void ScrollView::removeChild(Node* child, bool cleanup) {
    if (child == _innerContainer)
        return;  // the container belongs to the view
    _innerContainer->removeChild(child, cleanup);
}
// Empties the container but keeps it, so the view can be filled again at once.
void ScrollView::removeAllChildren() {
    _innerContainer->removeAllChildren();
}
// Callers get the content's nodes here, never the container, which matches what the addChild
// methods take in.
const std::vector<Node*>& ScrollView::getChildren() const {
    return _innerContainer->getChildren();
}
std::size_t ScrollView::getChildrenCount() const {
    return _innerContainer->getChildrenCount();
}
Node* ScrollView::getChildByTag(int tag) const {
    return _innerContainer->getChildByTag(tag);
}
Node* ScrollView::getChildByName(const std::string& name) const {
    return _innerContainer->getChildByName(name);
}

// ---- sizes and bounds ----

void ScrollView::onSizeChanged() {
    // A size can be set before init() has made the container.
    if (!_innerContainer)
        return;
    const Size inner = _innerContainer->getContentSize();
    // The container is grown to cover the view but never shrunk. In a view that goes from 200 to
    // 400 high, a 300 high container becomes 400, and it stays 400 when the view returns to 200.
    _innerContainer->setContentSize(Size(std::max(inner.width, _contentSize.width),
                                         std::max(inner.height, _contentSize.height)));
    // A resized view shows its content's top-left corner.
    _innerContainer->setPosition(
        Vec2(0.f, _contentSize.height - _innerContainer->getContentSize().height));
    // With the marks cleared, the next move reports its edge again even if the content was resting
    // there before the resize.
    for (bool& e : _atEdge)
        e = false;
}

void ScrollView::setInnerContainerSize(const Size& size) {
    const Size old = _innerContainer->getContentSize();
    // A size smaller than the view is raised to the view's size, so the content always covers the
    // view.
    const Size inner(std::max(size.width, _contentSize.width),
                     std::max(size.height, _contentSize.height));
    _innerContainer->setContentSize(inner);
    // Keep the content's top edge in place, then stay inside the edges.
    Vec2 pos = _innerContainer->getPosition();
    // The position is the container's bottom-left corner and height grows upwards from it, so a
    // taller container must sit lower: growing from 500 to 700 takes 200 off y.
    pos.y += old.height - inner.height;
    // Set directly rather than through moveInnerContainer, so a change of size sends no scroll
    // events and leaves the edge marks alone.
    _innerContainer->setPosition(clampToBounds(pos));
}

const Size& ScrollView::getInnerContainerSize() const {
    return _innerContainer->getContentSize();
}

// Sends CONTAINER_MOVED at once if the place changes. A timed scroll that is running goes on, and
// its next update() sets the position again.
void ScrollView::setInnerContainerPosition(const Vec2& position) {
    moveInnerContainer(clampToBounds(position), false);
}

const Vec2& ScrollView::getInnerContainerPosition() const {
    return _innerContainer->getPosition();
}

void ScrollView::scrollByWheel(float steps) {
    if (steps == 0.f || _direction == Direction::NONE)
        return;
    // Ended before the position is read; otherwise the next update() would pull the content back
    // onto the timed path.
    stopAutoScroll();
    Vec2 target = _innerContainer->getPosition();
    // BOTH takes the vertical branch, so the wheel moves sideways only in a purely horizontal
    // view. The signs differ because the top lies at the lowest y and the left side at the highest
    // x.
    if (_direction == Direction::HORIZONTAL)
        target.x += steps * kWheelStepFraction * _contentSize.width;
    else
        target.y -= steps * kWheelStepFraction * _contentSize.height;
    moveInnerContainer(clampToBounds(target), true);
}

// A view 200 high with content 500 high gives y = -300. The cap at zero matters for content
// smaller than the view: std::clamp needs a lower bound that is not above the upper one.
Vec2 ScrollView::minPosition() const {
    const Size inner = _innerContainer->getContentSize();
    return Vec2(std::min(0.f, _contentSize.width - inner.width),
                std::min(0.f, _contentSize.height - inner.height));
}

Vec2 ScrollView::clampToBounds(const Vec2& p) const {
    const Vec2 lo = minPosition();
    return Vec2(std::clamp(p.x, lo.x, 0.f), std::clamp(p.y, lo.y, 0.f));
}

// The shift that brings p back inside the edges, zero when it is inside already. With y allowed
// from -300 to 0, y = -340 gives 40 and y = 25 gives -25.
Vec2 ScrollView::outOfBoundary(const Vec2& p) const {
    return clampToBounds(p) - p;
}

// ---- moving ----

void ScrollView::dispatchScrollEvent(EventType type) {
    if (!_eventCallback)
        return;
    // The callback may drop the last other reference to the view. This one keeps it alive until
    // the call returns, but release() may then free it, so moveInnerContainer and update(), which
    // go on using members, hold a reference of their own.
    retain();
    _eventCallback(this, type);
    release();
}

void ScrollView::moveInnerContainer(const Vec2& newPosition, bool userScroll) {
    const Vec2 old = _innerContainer->getPosition();
    // An unchanged position sends no move or edge events, so repeating a jump to the same place
    // does not report the edge twice.
    if (newPosition == old)
        return;
    _innerContainer->setPosition(newPosition);
    // Each move restarts the fade, so the bars start to vanish only once the content rests.
    _scrollBarShowTime = kScrollBarFadeTime;
    retain();
    if (userScroll || _autoScrolling)
        dispatchScrollEvent(EventType::SCROLLING);
    dispatchScrollEvent(EventType::CONTAINER_MOVED);
    // Edges reached by this move (reported once, when they are reached).
    const Vec2 lo = minPosition();
    const bool vertical = _direction == Direction::VERTICAL || _direction == Direction::BOTH;
    const bool horizontal = _direction == Direction::HORIZONTAL || _direction == Direction::BOTH;
    // The entries follow the order of events[] and _atEdge, so the three must change together. A
    // place past an edge counts as at it: with the lowest y at -300, a drag through -280, -300 and
    // -320 sends SCROLL_TO_TOP once, at -300. Content that just fits has both bounds at zero, so
    // opposite edges can hold together.
    const bool now[4] = {vertical && newPosition.y <= lo.y, vertical && newPosition.y >= 0.f,
                         horizontal && newPosition.x >= 0.f, horizontal && newPosition.x <= lo.x};
    const EventType events[4] = {EventType::SCROLL_TO_TOP, EventType::SCROLL_TO_BOTTOM,
                                 EventType::SCROLL_TO_LEFT, EventType::SCROLL_TO_RIGHT};
    for (int i = 0; i < 4; ++i) {
        if (now[i] && !_atEdge[i])
            dispatchScrollEvent(events[i]);
        _atEdge[i] = now[i];
    }
    release();
}

// The target is taken as given and not clamped, so keeping it inside the edges is up to the
// caller.
void ScrollView::startAutoScrollToPosition(const Vec2& target, float timeInSec, bool attenuated) {
    _autoScrollIsBounce = false;
    // Written as a negation so that NaN, like zero or a negative time, moves at once. The flag is
    // cleared before the move, which therefore sends CONTAINER_MOVED without SCROLLING.
    if (!(timeInSec > 0.f)) {
        _autoScrolling = false;
        moveInnerContainer(target, false);
        dispatchScrollEvent(EventType::AUTOSCROLL_ENDED);
        return;
    }
    _autoScrolling = true;
    _autoScrollAttenuated = attenuated;
    _autoScrollStart = _innerContainer->getPosition();
    _autoScrollTarget = target;
    _autoScrollTotalTime = timeInSec;
    _autoScrollElapsed = 0.0;
}

void ScrollView::startBounceBackIfNeeded() {
    const Vec2 pos = _innerContainer->getPosition();
    const Vec2 out = outOfBoundary(pos);
    if (out == Vec2::ZERO)
        return;
    // out > 0: the container is below its lowest place, so the content's top edge was pulled down.
    if (out.y > 0.f)
        dispatchScrollEvent(EventType::BOUNCE_TOP);
    if (out.y < 0.f)
        dispatchScrollEvent(EventType::BOUNCE_BOTTOM);
    // The signs are mirrored on x: a negative shift means the container lies right of zero, so the
    // left side was pulled in. A pull past a corner sends one event for each axis.
    if (out.x < 0.f)
        dispatchScrollEvent(EventType::BOUNCE_LEFT);
    if (out.x > 0.f)
        dispatchScrollEvent(EventType::BOUNCE_RIGHT);
    // The sum is the nearest place inside the edges: y = -340 with a shift of 40 glides back to
    // -300.
    startAutoScrollToPosition(pos + out, kBounceBackDuration, true);
    // Set after the start, which clears it.
    _autoScrollIsBounce = true;
}

void ScrollView::stopAutoScroll() {
    _autoScrolling = false;
    _autoScrollIsBounce = false;
}

void ScrollView::stopScroll() {
    stopAutoScroll();
    // Dropping _touchId makes the view ignore the finger's later moves and its release. As that
    // release will not bring pulled content back, the bounce is started here.
    if (_scrolling) {
        _scrolling = false;
        _touchId = -1;
        dispatchScrollEvent(EventType::SCROLLING_ENDED);
        startBounceBackIfNeeded();
    }
}

void ScrollView::update(float dt) {
    if (_scrollBarShowTime > 0.f)
        _scrollBarShowTime = std::max(0.f, _scrollBarShowTime - dt);
    if (!_autoScrolling)
        return;
    _autoScrollElapsed += dt;
    // The small allowance ends the scroll when rounding leaves the summed frame times a hair short
    // of the total, instead of spending another frame.
    const bool done = _autoScrollElapsed + kAutoScrollEpsilon >= _autoScrollTotalTime;
    // The last step uses the target itself, so no rounding error is left in the resting place.
    Vec2 next = _autoScrollTarget;
    if (!done) {
        float t = static_cast<float>(_autoScrollElapsed / _autoScrollTotalTime);
        // At a fifth of the time, t = 0.2 becomes 1 - 0.8^5, about 0.67, so two thirds of the way
        // is already done.
        if (_autoScrollAttenuated)
            t = 1.f - std::pow(1.f - t, 5.f);  // fast start, soft end
        next = _autoScrollStart + (_autoScrollTarget - _autoScrollStart) * t;
    }
    retain();
    moveInnerContainer(next, false);
    // Tested again because a callback during the move may have stopped the scroll, and then
    // AUTOSCROLL_ENDED is not sent.
    if (done && _autoScrolling) {
        _autoScrolling = false;
        _autoScrollIsBounce = false;
        dispatchScrollEvent(EventType::AUTOSCROLL_ENDED);
    }
    release();
}

// ---- timed scrolls and jumps ----

void ScrollView::scrollToTop(float t, bool a) {
    // The axis that is not named keeps its current place, here x, so a vertical scroll does not
    // shift the content sideways.
    startAutoScrollToPosition(Vec2(getInnerContainerPosition().x, minPosition().y), t, a);
}
void ScrollView::scrollToBottom(float t, bool a) {
    startAutoScrollToPosition(Vec2(getInnerContainerPosition().x, 0.f), t, a);
}
void ScrollView::scrollToLeft(float t, bool a) {
    startAutoScrollToPosition(Vec2(0.f, getInnerContainerPosition().y), t, a);
}
void ScrollView::scrollToRight(float t, bool a) {
    startAutoScrollToPosition(Vec2(minPosition().x, getInnerContainerPosition().y), t, a);
}
void ScrollView::scrollToTopLeft(float t, bool a) {
    startAutoScrollToPosition(Vec2(0.f, minPosition().y), t, a);
}
void ScrollView::scrollToTopRight(float t, bool a) {
    // Top and right both lie at the minimum of their axis, so the lower bound serves as the target
    // unchanged.
    startAutoScrollToPosition(minPosition(), t, a);
}
void ScrollView::scrollToBottomLeft(float t, bool a) {
    startAutoScrollToPosition(Vec2::ZERO, t, a);
}
void ScrollView::scrollToBottomRight(float t, bool a) {
    startAutoScrollToPosition(Vec2(minPosition().x, 0.f), t, a);
}

namespace {
float clampPercent(float p) {
    // Comparisons with NaN are false, so std::clamp would hand it back; it is turned into 0 first.
    return std::isnan(p) ? 0.f : std::clamp(p, 0.f, 100.f);
}
}  // namespace

void ScrollView::scrollToPercentVertical(float percent, float t, bool a) {
    const float lo = minPosition().y;
    // Percent counts from the top, where y is lowest. With lo = -300, 0 gives -300, 25 gives -225
    // and 100 gives 0.
    const float y = lo - lo * clampPercent(percent) / 100.f;
    startAutoScrollToPosition(Vec2(getInnerContainerPosition().x, y), t, a);
}
void ScrollView::scrollToPercentHorizontal(float percent, float t, bool a) {
    // No flip is needed on x, since 0 percent is the left side at x = 0: with a minimum of -400,
    // 25 gives -100.
    const float x = minPosition().x * clampPercent(percent) / 100.f;
    startAutoScrollToPosition(Vec2(x, getInnerContainerPosition().y), t, a);
}
void ScrollView::scrollToPercentBothDirection(const Vec2& percent, float t, bool a) {
    const Vec2 lo = minPosition();
    startAutoScrollToPosition(
        Vec2(lo.x * clampPercent(percent.x) / 100.f, lo.y - lo.y * clampPercent(percent.y) / 100.f),
        t, a);
}

void ScrollView::jumpToTop() {
    // A time of zero takes the immediate branch of startAutoScrollToPosition, so the content has
    // moved and the events are sent before the call returns. The other jumps work the same way.
    scrollToTop(0.f, false);
}
void ScrollView::jumpToBottom() {
    scrollToBottom(0.f, false);
}
void ScrollView::jumpToLeft() {
    scrollToLeft(0.f, false);
}
void ScrollView::jumpToRight() {
    scrollToRight(0.f, false);
}
void ScrollView::jumpToTopLeft() {
    scrollToTopLeft(0.f, false);
}
void ScrollView::jumpToTopRight() {
    scrollToTopRight(0.f, false);
}
void ScrollView::jumpToBottomLeft() {
    scrollToBottomLeft(0.f, false);
}
void ScrollView::jumpToBottomRight() {
    scrollToBottomRight(0.f, false);
}
void ScrollView::jumpToPercentVertical(float p) {
    scrollToPercentVertical(p, 0.f, false);
}
void ScrollView::jumpToPercentHorizontal(float p) {
    scrollToPercentHorizontal(p, 0.f, false);
}
void ScrollView::jumpToPercentBothDirection(const Vec2& p) {
    scrollToPercentBothDirection(p, 0.f, false);
}

float ScrollView::getScrolledPercentVertical() const {
    const float lo = minPosition().y;
    // Content no taller than the view cannot scroll; this also keeps the division below away from
    // zero.
    if (lo >= 0.f)
        return 0.f;
    // The reverse of scrollToPercentVertical: y = -225 with lo = -300 gives 25. It is not clamped,
    // so content pulled past the top to y = -330 reads -10.
    return (1.f - getInnerContainerPosition().y / lo) * 100.f;
}

float ScrollView::getScrolledPercentHorizontal() const {
    const float lo = minPosition().x;
    if (lo >= 0.f)
        return 0.f;
    return getInnerContainerPosition().x / lo * 100.f;
}

Vec2 ScrollView::getScrolledPercentBothDirection() const {
    return Vec2(getScrolledPercentHorizontal(), getScrolledPercentVertical());
}

// ---- touches ----

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
    // A touch that already reached the view through a child is followed that way only.
    // One finger drags at a time.
    if (_touchId != -1)
        return false;
    if (!Widget::onTouchBegan(touch, event))
        return false;
    // Marks the direct route, so that the same finger's moves are ignored in interceptTouchEvent
    // and not applied twice.
    _touchFromChild = false;
    handlePressLogic(touch);
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
    Widget::onTouchMoved(touch, event);
    if (touch->getID() == _touchId && !_touchFromChild)
        handleMoveLogic(touch);
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
    Widget::onTouchEnded(touch, event);
    if (touch->getID() == _touchId && !_touchFromChild)
        handleReleaseLogic(touch);
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
    Widget::onTouchCancelled(touch, event);
    // A cancelled touch ends the drag like a lifted finger, bounce and flick included; otherwise
    // _touchId would stay taken and refuse the next finger.
    if (touch->getID() == _touchId && !_touchFromChild)
        handleReleaseLogic(touch);
}

void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    if (!isVisible() || !_enabled || !isAncestorsVisible() || !isAncestorsEnabled())
        return;
    switch (type) {
        case TouchEventType::BEGAN:
            if (_touchId != -1)
                return;
            // Marks the route through a child; the view's own touch handlers then leave this
            // finger alone.
            _touchFromChild = true;
            handlePressLogic(touch);
            break;
        case TouchEventType::MOVED:
            if (touch->getID() != _touchId || !_touchFromChild)
                return;
            handleMoveLogic(touch);
            // Past this distance the touch counts as a drag of the list, so the child loses its
            // pressed look. Nothing here gives it back if the finger returns.
            if (sender != this && touch->getLocation().distance(touch->getStartLocation()) >
                                      _childFocusCancelOffset) {
                sender->setHighlighted(false);
            }
            break;
        case TouchEventType::ENDED:
        case TouchEventType::CANCELLED:
            if (touch->getID() != _touchId || !_touchFromChild)
                return;
            handleReleaseLogic(touch);
            break;
    }
}

void ScrollView::handlePressLogic(Touch* touch) {
    _touchId = touch->getID();
    // Samples of an earlier drag must not add to this one's flick speed.
    _moveSamples.clear();
    // A press catches content that is still gliding or bouncing and holds it where it is.
    stopAutoScroll();
    // Scrolling begins with the press, not with the first move, so a plain tap also sends
    // SCROLLING_BEGAN and, on release, SCROLLING_ENDED.
    if (!_scrolling) {
        _scrolling = true;
        dispatchScrollEvent(EventType::SCROLLING_BEGAN);
    }
}

void ScrollView::handleMoveLogic(Touch* touch) {
    // The finger's move in this view's space (the view may be scaled or turned).
    Vec2 delta =
        convertToNodeSpace(touch->getLocation()) - convertToNodeSpace(touch->getPreviousLocation());
    switch (_direction) {
        case Direction::VERTICAL:
            delta.x = 0.f;
            break;
        case Direction::HORIZONTAL:
            delta.y = 0.f;
            break;
        case Direction::BOTH:
            break;
        case Direction::NONE:
            delta = Vec2::ZERO;
            break;
    }
    const double now = Director::getInstance()->getTotalTime();
    // Stored after the locked axis is zeroed but before the brake, so a flick gets the finger's
    // speed along the directions that scroll.
    _moveSamples.push_back({delta, now});
    if (_moveSamples.size() > kMaxMoveSamples)
        _moveSamples.erase(_moveSamples.begin());

    const Vec2 pos = _innerContainer->getPosition();
    Vec2 next;
    if (_bounceEnabled) {
        // Past an edge the content follows at half speed, and never farther than the view.
        const Vec2 out = outOfBoundary(pos + delta);
        // Each axis is braked by itself, and the whole move is halved even if only part of it
        // crosses the edge: from y = -295 with the lowest y at -300, a move of -20 becomes -10 and
        // ends at -305.
        if (out.x != 0.f)
            delta.x *= kOutOfBoundaryBrake;
        if (out.y != 0.f)
            delta.y *= kOutOfBoundaryBrake;
        next = pos + delta;
        const Vec2 lo = minPosition();
        // The limit lies one view size beyond each edge: a view 200 high with content 500 high
        // allows y from -500 to 200.
        next.x = std::clamp(next.x, lo.x - _contentSize.width, _contentSize.width);
        next.y = std::clamp(next.y, lo.y - _contentSize.height, _contentSize.height);
    } else {
        next = clampToBounds(pos + delta);
    }
    moveInnerContainer(next, true);
}

void ScrollView::handleReleaseLogic(Touch*) {
    _touchId = -1;
    _touchFromChild = false;
    if (_scrolling) {
        // Cleared before the event, so a callback that calls stopScroll() does not send
        // SCROLLING_ENDED a second time.
        _scrolling = false;
        dispatchScrollEvent(EventType::SCROLLING_ENDED);
    }
    const Vec2 pos = _innerContainer->getPosition();
    // Content past an edge is brought back and the flick is skipped, however fast the finger was.
    if (outOfBoundary(pos) != Vec2::ZERO) {
        if (_bounceEnabled) {
            startBounceBackIfNeeded();
        } else {
            moveInnerContainer(clampToBounds(pos), false);
        }
        return;
    }
    if (!_inertiaScrollEnabled || _moveSamples.empty())
        return;
    // A flick: the speed of the last moves, when the finger was still moving at release.
    const double now = Director::getInstance()->getTotalTime();
    // A finger that rested for more than a tenth of a second before lifting has stopped, so its
    // earlier moves give no flick.
    if (now - _moveSamples.back().time > kInertiaSampleWindow)
        return;
    Vec2 total;
    for (const MoveSample& s : _moveSamples)
        total += s.delta;
    const double span = now - _moveSamples.front().time;
    // When the samples and the release fall in the same frame the span is zero, and no speed can
    // be worked out.
    if (span <= 0.0)
        return;
    const Vec2 velocity = total / static_cast<float>(span);
    const float speed = velocity.length();
    if (speed <= 0.f)
        return;
    // The fourth root makes the time grow slowly: a speed of 80 runs for 2 seconds, and 16 times
    // that speed for only 4.
    const float time = std::sqrt(std::sqrt(speed / 5.f));
    // A speed of 80 aims 56 further on. If an edge cuts the way short the time stays the same, so
    // the glide is slower.
    const Vec2 target = clampToBounds(pos + velocity * kInertiaMovementFactor);
    // Content already resting at the edge it is flicked towards starts no scroll and so sends no
    // AUTOSCROLL_ENDED.
    if (target != pos)
        startAutoScrollToPosition(target, time, true);
}

bool ScrollView::getChildrenClipRect(Rect& worldRect) const {
    // With clipping off the answer is false and worldRect is left unwritten, so read it only after
    // true.
    if (!_clippingEnabled)
        return false;
    worldRect = getNodeToWorldTransform().applyToRect(
        Rect(0.f, 0.f, _contentSize.width, _contentSize.height));
    return true;
}

// ---- drawing ----

void ScrollView::visit(Renderer* renderer, const AffineTransform& parentTransform) {
    if (!_visible)
        return;
    const AffineTransform world = getNodeToParentTransform().concat(parentTransform);
    if (_clippingEnabled) {
        // The clip must be in place before the content is drawn, and each push needs the pop at
        // the end; a return added in between would leave the clip on for later nodes.
        renderer->pushClipRect(
            world.applyToRect(Rect(0.f, 0.f, _contentSize.width, _contentSize.height)));
    }
    Widget::visit(renderer, parentTransform);
    // Drawn after the content so the bars lie on top, and still inside the clip.
    if (_scrollBarEnabled)
        drawScrollBars(renderer, world);
    if (_clippingEnabled)
        renderer->popClipRect();
}

void ScrollView::drawScrollBars(Renderer* renderer, const AffineTransform& world) {
    // Bars show while a finger holds the view and for a short time after the last move.
    if (_scrollBarShowTime <= 0.f && !_scrolling)
        return;
    const float fade = _scrolling ? 1.f : _scrollBarShowTime / kScrollBarFadeTime;
    // The fade and the view's own opacity both thin the bar: 0.1 of the 0.4 seconds left on a
    // fully opaque view gives 140 * 0.25 = 35.
    const auto alpha =
        static_cast<uint8_t>(kScrollBarOpacity * fade * getDisplayedOpacity() / 255.f);
    if (alpha == 0)
        return;
    const Color4B color(_scrollBarColor, alpha);
    const Size inner = _innerContainer->getContentSize();
    const Vec2 pos = _innerContainer->getPosition();
    auto quad = [&](const Rect& r) {
        Vertex2D v[4];
        const Vec2 corners[4] = {Vec2(r.getMinX(), r.getMinY()), Vec2(r.getMaxX(), r.getMinY()),
                                 Vec2(r.getMinX(), r.getMaxY()), Vec2(r.getMaxX(), r.getMaxY())};
        for (int i = 0; i < 4; ++i)
            v[i] = Vertex2D{world.apply(corners[i]), Vec2::ZERO, color};
        renderer->drawQuad(nullptr, v);
    };
    const bool vertical = _direction == Direction::VERTICAL || _direction == Direction::BOTH;
    const bool horizontal = _direction == Direction::HORIZONTAL || _direction == Direction::BOTH;
    if (vertical && inner.height > _contentSize.height) {
        // The bar takes the share of the view that the view takes of the content: 200 of 500 gives
        // a length of 80. At the top, pos.y = -300 puts its lower end at 300 / 500 * 200 = 120, so
        // it ends exactly at the view's upper edge.
        const float len = _contentSize.height * _contentSize.height / inner.height;
        const float visibleBottom = -pos.y;  // content y at the view's bottom edge
        const float y = visibleBottom / inner.height * _contentSize.height;
        quad(
            Rect(_contentSize.width - kScrollBarMargin - kScrollBarWidth, y, kScrollBarWidth, len));
    }
    if (horizontal && inner.width > _contentSize.width) {
        const float len = _contentSize.width * _contentSize.width / inner.width;
        // The same ratio from the left: a view 300 wide on content 900 wide has a bar of 100, and
        // pos.x = -600 puts it at 200, flush with the right edge.
        const float x = -pos.x / inner.width * _contentSize.width;
        quad(Rect(x, kScrollBarMargin, len, kScrollBarWidth));
    }
}

}  // namespace engine::ui

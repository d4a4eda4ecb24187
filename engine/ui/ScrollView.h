#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Widget.h"

namespace engine::ui {

// A window onto a larger inner container that the finger drags along the scroll direction.
// Children added to the scroll view go into the inner container (anchored bottom-left). The
// container's position p keeps it covering the view: viewSize - innerSize <= p <= 0 per axis;
// at the start (and after any resize of the view) the content's top-left corner is in view.
// Dragging moves the content with the finger; with bounce on it may be pulled past an edge (at
// half speed) and springs back on release; with inertia on a flick keeps it moving for a while.
// Timed scrolls and bounces run on the director's virtual clock and end exactly at their target
// in the first frame at which their time has elapsed. A touch that starts on a child widget
// reaches the scroll view through the child (whether or not the child swallows it); once the
// finger has dragged farther than the child-focus cancel offset, the child's press is
// cancelled. Clipping (on by default) cuts drawing and touches to the view's rectangle.
class ScrollView : public Widget {
public:
    enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };
    enum class EventType {
        SCROLL_TO_TOP,
        SCROLL_TO_BOTTOM,
        SCROLL_TO_LEFT,
        SCROLL_TO_RIGHT,
        SCROLLING,
        BOUNCE_TOP,
        BOUNCE_BOTTOM,
        BOUNCE_LEFT,
        BOUNCE_RIGHT,
        CONTAINER_MOVED,
        SCROLLING_BEGAN,
        SCROLLING_ENDED,
        AUTOSCROLL_ENDED
    };
    using ccScrollViewCallback = std::function<void(Ref*, EventType)>;

    static ScrollView* create();
    ~ScrollView() override;

    void setDirection(Direction direction) { _direction = direction; }
    Direction getDirection() const { return _direction; }

    Widget* getInnerContainer() const { return _innerContainer; }
    // Never smaller than the view; keeps the content's top edge where it was.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    // Moves the container (clamped to the edges) without any animation.
    void setInnerContainerPosition(const Vec2& position);
    const Vec2& getInnerContainerPosition() const;

    // Children go into the inner container.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    // The inner container's children (through a ScrollView pointer).
    const std::vector<Node*>& getChildren() const;
    std::size_t getChildrenCount() const;
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;

    void setBounceEnabled(bool enabled) { _bounceEnabled = enabled; }
    bool isBounceEnabled() const { return _bounceEnabled; }
    void setInertiaScrollEnabled(bool enabled) { _inertiaScrollEnabled = enabled; }
    bool isInertiaScrollEnabled() const { return _inertiaScrollEnabled; }
    void setScrollBarEnabled(bool enabled) { _scrollBarEnabled = enabled; }
    bool isScrollBarEnabled() const { return _scrollBarEnabled; }
    void setScrollBarColor(const Color3B& color) { _scrollBarColor = color; }
    void setClippingEnabled(bool enabled) { _clippingEnabled = enabled; }
    bool isClippingEnabled() const { return _clippingEnabled; }
    // How far (in points) the finger must drag before a pressed child loses its press.
    void setChildFocusCancelOffset(float offset) { _childFocusCancelOffset = offset; }
    float getChildFocusCancelOffset() const { return _childFocusCancelOffset; }

    void addEventListener(ccScrollViewCallback callback) { _eventCallback = std::move(callback); }

    // A mouse wheel's turn: steps > 0 (the wheel turned away from the player) move the content
    // towards its top (or left) edge, steps < 0 towards its bottom (or right), each step an
    // eighth of the view, at once and within the edges. Stops a timed scroll.
    void scrollByWheel(float steps);
    static constexpr float kWheelStepFraction = 0.125f;

    // Timed scrolls; attenuated ones slow down towards the end. A time of 0 jumps.
    void scrollToTop(float timeInSec, bool attenuated);
    void scrollToBottom(float timeInSec, bool attenuated);
    void scrollToLeft(float timeInSec, bool attenuated);
    void scrollToRight(float timeInSec, bool attenuated);
    void scrollToTopLeft(float timeInSec, bool attenuated);
    void scrollToTopRight(float timeInSec, bool attenuated);
    void scrollToBottomLeft(float timeInSec, bool attenuated);
    void scrollToBottomRight(float timeInSec, bool attenuated);
    // Percent 0 is the top (or left) edge, 100 the bottom (or right) edge; clamped to [0, 100].
    void scrollToPercentVertical(float percent, float timeInSec, bool attenuated);
    void scrollToPercentHorizontal(float percent, float timeInSec, bool attenuated);
    void scrollToPercentBothDirection(const Vec2& percent, float timeInSec, bool attenuated);

    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();
    void jumpToTopLeft();
    void jumpToTopRight();
    void jumpToBottomLeft();
    void jumpToBottomRight();
    void jumpToPercentVertical(float percent);
    void jumpToPercentHorizontal(float percent);
    void jumpToPercentBothDirection(const Vec2& percent);

    // 0 at the top (left) edge, 100 at the bottom (right) edge; 0 when nothing can scroll.
    float getScrolledPercentVertical() const;
    float getScrolledPercentHorizontal() const;
    Vec2 getScrolledPercentBothDirection() const;

    bool isScrolling() const { return _scrolling; }
    bool isAutoScrolling() const { return _autoScrolling; }
    void stopAutoScroll();
    void stopScroll();

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;
    bool getChildrenClipRect(Rect& worldRect) const override;

    void onEnter() override;
    void update(float dt) override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform) override;
    std::string describe() const override { return "ScrollView"; }

protected:
    ScrollView();
    bool init() override;
    void onSizeChanged() override;

    // The drag itself, whichever way the touch arrived.
    void handlePressLogic(Touch* touch);
    void handleMoveLogic(Touch* touch);
    void handleReleaseLogic(Touch* touch);

    // Lowest allowed container position (view size minus inner size, per axis).
    Vec2 minPosition() const;
    Vec2 clampToBounds(const Vec2& position) const;
    // How far the container is past the edges (0 when inside).
    Vec2 outOfBoundary(const Vec2& position) const;
    // Moves the container and reports what that reached.
    void moveInnerContainer(const Vec2& newPosition, bool userScroll);
    void startAutoScrollToPosition(const Vec2& target, float timeInSec, bool attenuated);
    void startBounceBackIfNeeded();
    void dispatchScrollEvent(EventType type);
    void drawScrollBars(Renderer* renderer, const AffineTransform& world);

    Widget* _innerContainer = nullptr;
    Direction _direction = Direction::VERTICAL;
    bool _bounceEnabled = false;
    bool _inertiaScrollEnabled = true;
    bool _scrollBarEnabled = true;
    bool _clippingEnabled = true;
    Color3B _scrollBarColor{52, 65, 87};
    float _childFocusCancelOffset = 50.f;
    ccScrollViewCallback _eventCallback;

    // The touch being followed: its id, and whether it came through a child widget.
    int _touchId = -1;
    bool _touchFromChild = false;
    bool _scrolling = false;
    struct MoveSample {
        Vec2 delta;
        double time;
    };
    std::vector<MoveSample> _moveSamples;

    bool _autoScrolling = false;
    bool _autoScrollAttenuated = false;
    bool _autoScrollIsBounce = false;
    Vec2 _autoScrollStart, _autoScrollTarget;
    double _autoScrollTotalTime = 0.0;
    double _autoScrollElapsed = 0.0;

    // Which edges were reached after the last move (top, bottom, left, right).
    bool _atEdge[4] = {false, false, false, false};
    float _scrollBarShowTime = 0.f;
};

}  // namespace engine::ui

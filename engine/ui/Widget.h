#pragma once

#include <functional>

#include "engine/events/Event.h"
#include "engine/scene/Node.h"

namespace engine {
class EventListenerTouchOneByOne;
}

namespace engine::ui {

// Where a widget's picture comes from: a file, or a sprite frame of a loaded sheet.
enum class TextureResType { LOCAL = 0, PLIST = 1 };

// The base of the touchable widgets. Anchored in the middle, with colour and opacity cascading
// to its pictures. While touch is enabled and the widget is in the running scene it listens for
// touches with its scene-graph rank. A touch is taken only when it lands inside the widget, the
// widget and every ancestor are visible, the widget and every widget ancestor are enabled, and
// every clipping ancestor (a clipping node, a clipping scroll view) shows the point. While held,
// the widget is highlighted as long as the finger is inside; the release gives ENDED (and the
// click callback) when it is inside, otherwise CANCELLED. A widget swallows the touches it takes
// unless told not to, so listeners behind it do not see them; its widget ancestors still get
// every phase through interceptTouchEvent (that is how a scroll view drags when the finger
// starts on an item).
class Widget : public Node {
public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELLED };
    enum class BrightStyle { NONE, NORMAL, HIGHLIGHT };
    using ccWidgetTouchCallback = std::function<void(Ref*, TouchEventType)>;
    using ccWidgetClickCallback = std::function<void(Ref*)>;

    static Widget* create();
    ~Widget() override;

    // Enabled widgets take touches; setEnabled also sets the bright state to the same value.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    // A not-bright widget shows its disabled look.
    void setBright(bool bright);
    bool isBright() const { return _bright; }
    void setBrightStyle(BrightStyle style);
    BrightStyle getBrightStyle() const { return _brightStyle; }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return _highlighted; }

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return _swallowTouches; }

    void addTouchEventListener(ccWidgetTouchCallback callback);
    void addClickEventListener(ccWidgetClickCallback callback);

    // Size: until a size is set the widget takes its picture's size.
    void setContentSize(const Size& size) override;
    virtual void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return _ignoreSize; }
    const Size& getCustomSize() const { return _customSize; }

    // Hit tests take world points. With a minimum hit size the area that takes a touch is the
    // widget's rectangle in the world grown about its centre to at least that many points each
    // way, so a small picture is still easy to hit.
    virtual bool hitTest(const Vec2& worldPoint) const;
    void setMinimumHitSize(float worldPoints) { _minimumHitSize = worldPoints; }
    float getMinimumHitSize() const { return _minimumHitSize; }
    bool isClippingParentContainsPoint(const Vec2& worldPoint) const;
    bool isAncestorsVisible() const;
    bool isAncestorsEnabled() const;
    // The world rectangle this widget clips its children to; false when it does not clip.
    virtual bool getChildrenClipRect(Rect& worldRect) const;

    const Vec2& getTouchBeganPosition() const { return _touchBeganPosition; }
    const Vec2& getTouchMovePosition() const { return _touchMovePosition; }
    const Vec2& getTouchEndPosition() const { return _touchEndPosition; }

    // Touch handling; subclasses may override and call these.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    // A descendant widget's touch, offered to its widget ancestors (a scroll view cancels the
    // press of an item once the finger drags the list).
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);

    void onEnter() override;
    void onExit() override;
    std::string describe() const override { return "Widget"; }

protected:
    Widget();
    bool init() override;

    // Looks of the three states.
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    // The content size changed.
    virtual void onSizeChanged() {}
    // The size the widget's picture wants (used while the size adapts to the content).
    virtual Size getVirtualRendererSize() const { return _contentSize; }
    // Applies the picture size while adapting, else the custom size.
    void updateContentSizeWithTextureSize(const Size& size);

    void pushDownEvent();
    void moveEvent();
    void releaseUpEvent();
    void cancelUpEvent();
    // Offers a touch of sender to the nearest widget ancestor.
    void propagateTouchEvent(TouchEventType type, Widget* sender, Touch* touch);

    bool _enabled = true;
    bool _bright = true;
    bool _highlighted = false;
    bool _touchEnabled = false;
    bool _swallowTouches = true;
    float _minimumHitSize = 0.f;
    bool _ignoreSize = true;
    bool _touchHeld = false;
    BrightStyle _brightStyle = BrightStyle::NONE;
    Size _customSize;
    Vec2 _touchBeganPosition, _touchMovePosition, _touchEndPosition;
    ccWidgetTouchCallback _touchEventCallback;
    ccWidgetClickCallback _clickEventCallback;

private:
    void registerTouchListener();
    void unregisterTouchListener();

    EventListenerTouchOneByOne* _touchListener = nullptr;
};

}  // namespace engine::ui

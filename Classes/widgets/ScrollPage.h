#pragma once

#include <functional>

#include "engine/ui/ScrollView.h"

namespace engine {
class EventListenerTouchOneByOne;
class Layer;
}  // namespace engine

// The scrolling list of the list screens: a scroll view holding one block of content that tells
// a tap on an item from a drag of the list. Item buttons get getItemTouchCallback() (or call
// touchEvent) as their touch callback; their events reach the screen's tap delegate only while
// the touch counts as a tap: it began and stays inside the list's panel (the page's parent) and
// the finger has not moved farther than 0.129 / 7 of the safe height from where it started.
// Tag 30010, touch on, scroll bar off; screens set direction, bounce and clipping.
class ScrollPage : public engine::ui::ScrollView {
public:
    using TapDelegate = std::function<void(engine::Ref*, engine::ui::Widget::TouchEventType)>;

    static ScrollPage* create();

    void setWidgetTapDelegate(TapDelegate delegate) { _widgetTapDelegate = std::move(delegate); }
    // Adds node to the content at z 1 under the name "content" and adds its scaled size to the
    // totals.
    void addBlock(engine::Node* node);
    // Sizes the content to the totals, moves a short block up to the top and installs the tap
    // detection. Called once, after the blocks are added.
    void finalize();

    // The touch callback of every item: forwards to the tap delegate while the panel is visible
    // and the touch still counts as a tap.
    void touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    engine::ui::Widget::ccWidgetTouchCallback getItemTouchCallback();

    void setCanTap(bool canTap) { _canTap = canTap; }
    bool getCanTap() const { return _canTap; }
    float getTotalWidth() const { return _totalWidth; }
    float getTotalHeight() const { return _totalHeight; }
    // How far a tap may move, in points.
    static float getTapDistance();

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    std::string describe() const override { return "ScrollPage"; }

protected:
    ScrollPage() = default;
    bool init() override;

private:
    bool isParentVisible() const;
    // Whether a world point lies in the panel's (the parent's) bounding box.
    bool isInsidePanel(const engine::Vec2& worldPoint) const;
    bool isTouchInsidePanel(const engine::Touch* touch) const;

    bool _canTap = true;
    float _totalWidth = 0.f;
    float _totalHeight = 0.f;
    TapDelegate _widgetTapDelegate;
    engine::Layer* _tapLayer = nullptr;
};

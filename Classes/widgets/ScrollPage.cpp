/*
 * Scrolls a block of items and decides whether a touch on them is a tap or a drag. Blocks are
 * added first, then finalize sizes the container and lays a listener layer over them. That
 * listener updates _canTap before an item's own callback runs, and touchEvent reads the flag to
 * forward the event or drop it. The visibility of the parent panel gates both the taps and the
 * start of a scroll.
 */
#include "widgets/ScrollPage.h"

#include "engine/base/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/scene/Scene.h"
#include "framework/NodeTags.h"
#include "gfxextensions/ZunNode.h"

using engine::Touch;
using engine::Vec2;

namespace {
constexpr int kTapLayerZ = 9999;
}  // namespace

ScrollPage* ScrollPage::create() {
    auto* page = new ScrollPage();
    if (!page->init()) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

bool ScrollPage::init() {
    if (!ScrollView::init())
        return false;
    setTouchEnabled(true);
    setTag(NodeTag::ScrollPage);
    setScrollBarEnabled(false);
    return true;
}

float ScrollPage::getTapDistance() {
    // At a safe height of 1400 this is 25.8.
    return 0.129f * ZunNode::getHeightSafe(1.f) / 7.f;
}

void ScrollPage::addBlock(engine::Node* node) {
    if (!node)
        return;
    addChild(node, 1, "content");
    _totalWidth += node->getContentSize().width * node->getScaleX();
    _totalHeight += node->getContentSize().height * node->getScaleY();
}

void ScrollPage::finalize() {
    setInnerContainerSize(engine::Size(_totalWidth, _totalHeight));
    const engine::Size content = getInnerContainerSize();
    if (engine::Node* block = getChildByName("content")) {
        const float blockHeight = block->getContentSize().height * block->getScaleY();
        // A container 800 high with a block 300 high puts the block at y 500, so that it hangs
        // from the top instead of resting at the bottom.
        if (blockHeight < content.height)
            block->setPositionY(content.height - blockHeight);
    }

    if (_tapLayer) {
        _tapLayer->removeFromParentAndCleanup(true);
        _tapLayer = nullptr;
    }
    _tapLayer = engine::Layer::create();
    _tapLayer->setContentSize(content);
    addChild(_tapLayer, kTapLayerZ);

    // Sees every touch before the items below it and never swallows, so the items and the
    // scroll view still get it; it only decides whether the touch is still a tap.
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](Touch* touch, engine::Event*) {
        if (!isParentVisible()) {
            // Returning false means that this listener hears nothing more of the touch, so the
            // flag is cleared first.
            _canTap = false;
            return false;
        }
        _canTap = isTouchInsidePanel(touch);
        return true;
    };
    listener->onTouchMoved = [this](Touch* touch, engine::Event*) {
        if (!isParentVisible()) {
            _canTap = false;
        } else if (touch->getLocation().distance(touch->getStartLocation()) > getTapDistance()) {
            // Moving the finger back to its start does not set the flag again, so a drag stays a
            // drag.
            _canTap = false;
        }
    };
    listener->onTouchEnded = [this](Touch* touch, engine::Event*) {
        if (!isParentVisible() || !isTouchInsidePanel(touch))
            _canTap = false;
    };
    listener->onTouchCancelled = [this](Touch*, engine::Event*) { _canTap = true; };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener, _tapLayer);
}

void ScrollPage::touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    if (isParentVisible() && _canTap && _widgetTapDelegate)
        _widgetTapDelegate(sender, type);
}

engine::ui::Widget::ccWidgetTouchCallback ScrollPage::getItemTouchCallback() {
    // The items are the page's own children, so the page outlives their callbacks.
    return [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        touchEvent(sender, type);
    };
}

bool ScrollPage::onTouchBegan(Touch* touch, engine::Event* event) {
    if (!isParentVisible())
        return false;
    engine::Node* panel = getParent();
    // The page's bounding box is in the panel's coordinates, hence the conversion by the parent,
    // which isParentVisible has shown to exist.
    const bool inside =
        getBoundingBox().containsPoint(panel->convertToNodeSpace(touch->getLocation()));
    // The base class is called even for a touch outside the page; its result is dropped and the
    // page's own test decides what is returned.
    ScrollView::onTouchBegan(touch, event);
    if (!inside)
        event->stopPropagation();
    return inside;
}

void ScrollPage::onTouchEnded(Touch* touch, engine::Event* event) {
    if (isParentVisible()) {
        ScrollView::onTouchEnded(touch, event);
    } else {
        // The panel went away under the finger: end the drag without a tap, so the page can
        // follow the next touch.
        ScrollView::onTouchCancelled(touch, event);
    }
}

bool ScrollPage::isParentVisible() const {
    return getParent() && getParent()->isVisible();
}

bool ScrollPage::isInsidePanel(const Vec2& worldPoint) const {
    const engine::Node* panel = getParent();
    if (!panel)
        return false;
    const engine::Node* outer = panel->getParent();
    // The panel's box is in the coordinates of its own parent; a panel without one is compared in
    // world coordinates.
    const Vec2 point = outer ? outer->convertToNodeSpace(worldPoint) : worldPoint;
    return panel->getBoundingBox().containsPoint(point);
}

bool ScrollPage::isTouchInsidePanel(const Touch* touch) const {
    // The start counts too, so a touch that slides into the panel from outside is no tap.
    return isInsidePanel(touch->getLocation()) && isInsidePanel(touch->getStartLocation());
}

/*
 * Draws a modal alert over a scene and reports one button index to the caller's callback. show
 * builds the whole alert before adding it to the scene, so a failed build leaves nothing on
 * screen. onEnter then hooks up touches and keys, and onExit unhooks them. Button clicks, touches
 * caught by the blocker and keys all end in choose, where the _chosen flag lets only the first
 * through. The order of _buttons is the order of the labels, and both the reported index and the
 * highlight rest on it.
 */
#include "platform/desktop/InGameAlert.h"

#include <algorithm>

#include "content/SndProcessor.h"
#include "content/ThemeConfig.h"
#include "dialogs/PopUpParts.h"
#include "engine/base/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/ui/Button.h"
#include "gfxextensions/ZunNode.h"
#include "widgets/UiButton.h"

namespace {

using Key = engine::EventKeyboard::KeyCode;

// Sizes as shares of the safe width, texts as scales of the store font.
constexpr float kPanelWidth = 0.86f;
constexpr float kTextWidth = 0.82f;  // of the panel's width
constexpr float kPadding = 0.06f;
constexpr float kGap = 0.04f;
constexpr float kButtonHeight = 0.14f;
constexpr float kButtonGap = 0.03f;
constexpr float kTitleScale = 1.0f;
constexpr float kMessageScale = 0.75f;
constexpr int kDimAlpha = 150;
constexpr float kRingBand = 0.007f;
const engine::Color4F kRingOuter(0.09f, 0.07f, 0.05f, 1.f);
const engine::Color4F kRingInner(1.f, 0.84f, 0.f, 1.f);
// Ahead of the dialogs' keyboard navigation, which listens at priority 1.
constexpr int kKeyPriority = -500;

engine::EventDispatcher* dispatcher() {
    return engine::Director::getInstance()->getEventDispatcher();
}

// The wrap width is measured before scaling, so it is divided by the scale: for a width of 300 at
// scale 0.75 the text wraps at 400 and is drawn 300 wide. The anchor at the top centre lets build
// place a text by its upper edge.
engine::Label* wrappedText(const std::string& text, float scale, float width) {
    engine::Label* label = engine::Label::createWithBMFont(
        "fonts/store.fnt", text, engine::TextHAlignment::CENTER, static_cast<int>(width / scale));
    if (label) {
        label->setScale(scale);
        label->setAnchorPoint(engine::Vec2(0.5f, 1.f));
    }
    return label;
}

}  // namespace

InGameAlert* InGameAlert::show(engine::Scene* scene, const std::string& title,
                               const std::string& message, const std::vector<std::string>& buttons,
                               Choice choice) {
    if (!scene)
        return nullptr;
    // The alert is handed to autorelease only once build has succeeded; until then it belongs to
    // this function, which deletes it on failure.
    auto* alert = new InGameAlert();
    if (!alert->build(title, message, buttons, std::move(choice))) {
        delete alert;
        return nullptr;
    }
    alert->autorelease();
    scene->addChild(alert, kZOrder, kTag);
    return alert;
}

// Measures the texts first, then makes a panel to fit them, then fills it. Returns false when the
// panel or a button cannot be made, and show then discards the half-built alert.
bool InGameAlert::build(const std::string& title, const std::string& message,
                        const std::vector<std::string>& labels, Choice choice) {
    const engine::Rect visible = ZunNode::getRelativeRect();
    if (!initWithColor(engine::Color4B(0, 0, 0, kDimAlpha), visible.size.width,
                       visible.size.height))
        return false;
    setPosition(visible.origin);
    _choice = std::move(choice);

    const float panelWidth = ZunNode::getWidthSafe(kPanelWidth);
    const float textWidth = panelWidth * kTextWidth;
    const float padding = ZunNode::getWidthSafe(kPadding);
    const float gap = ZunNode::getWidthSafe(kGap);
    const float buttonHeight = ZunNode::getWidthSafe(kButtonHeight);

    if (!title.empty())
        _title = wrappedText(title, kTitleScale, textWidth);
    if (!message.empty())
        _message = wrappedText(message, kMessageScale, textWidth);
    // Height as drawn, after scaling; an absent text counts as 0.
    auto heightOf = [](engine::Label* l) {
        return l ? l->getContentSize().height * l->getScaleY() : 0.f;
    };
    const float titleHeight = heightOf(_title);
    // Everything in the panel's height except the message: padding above and below, the button
    // row, the title and the gaps. With a safe width of 1000 and a title 50 high that is 120 + 140
    // + 50 + 40 + 24 = 374.
    float frame = 2.f * padding + buttonHeight + titleHeight;
    if (_title || _message)
        frame += gap;
    if (_title && _message)
        frame += gap * 0.6f;
    // The panel grows with the message up to 0.9 of the screen; a message taller than what is
    // left there is drawn smaller (its lines only get shorter) rather than leave the panel.
    const float safeHeight = ZunNode::getHeightSafe(1.f);
    // With a safe height of 2000 and a frame of 374 there is room for 1426, so a message 2000 high
    // is drawn at 0.75 * 1426 / 2000, about 0.53.
    const float roomForMessage = safeHeight * 0.9f - frame;
    if (_message && heightOf(_message) > roomForMessage && roomForMessage > 0.f)
        _message->setScale(kMessageScale * roomForMessage / heightOf(_message));
    // A short text still gets a panel 0.45 of the safe width high; the height left over is shared
    // out evenly above and below the texts.
    const float height = std::max(frame + heightOf(_message), ZunNode::getWidthSafe(0.45f));

    // createPanel is given its height as a share of the safe height, hence the division and its
    // guard against 0.
    _panel = PopUpParts::createPanel(ThemeConfig::getInstance()->getBg1(), kPanelWidth,
                                     safeHeight > 0.f ? height / safeHeight : 0.f);
    if (!_panel)
        return false;
    addChild(_panel, 1);
    _panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    _panel->setPosition(visible.size.width / 2.f, visible.size.height / 2.f);
    const engine::Size ps = _panel->getContentSize();

    // Title and message from the top down, both centred, the pair in the middle of the room
    // above the buttons when the panel is taller than they need; the buttons along the bottom.
    float y = ps.height - padding - std::max(0.f, (height - frame - heightOf(_message)) / 2.f);
    if (_title) {
        _panel->addChild(_title, 2);
        _title->setPosition(ps.width / 2.f, y);
        y -= titleHeight + gap * 0.6f;
    }
    if (_message) {
        _panel->addChild(_message, 2);
        _message->setPosition(ps.width / 2.f, y);
    }

    // Without labels there is still one button, with no text, so the alert can be closed.
    const std::vector<std::string> shown = labels.empty() ? std::vector<std::string>{""} : labels;
    const int count = static_cast<int>(shown.size());
    const float buttonGap = ZunNode::getWidthSafe(kButtonGap);
    const float rowWidth = ps.width * 0.86f;
    // The gaps come off the row before it is divided: a row of 860 with two buttons and a gap of
    // 30 gives 415 each. The lower bound of 1 keeps the width positive when there are many
    // buttons.
    const float buttonWidth =
        std::max(1.f, (rowWidth - buttonGap * static_cast<float>(count - 1)) / count);
    for (int i = 0; i < count; ++i) {
        const bool primary = i == count - 1;
        const char* picture = primary ? "btnbg4off" : "btnbg1off";
        WobleButton* button = createUiButton(
            picture, picture, "", engine::ui::TextureResType::PLIST,
            [this, i](engine::Ref*, engine::ui::Widget::TouchEventType type) {
                // The handler hears every phase of a touch; only its end on the button counts as a
                // click.
                if (type != engine::ui::Widget::TouchEventType::ENDED)
                    return;
                SndProcessor::getInstance()->playClick();
                choose(i);
            },
            kButtonTagBase + i, shown[i], "fonts/button.fnt", 32.f * ZunNode::getPtmScale());
        if (!button)
            return false;
        button->setContentSize(engine::Size(buttonWidth, buttonHeight));
        button->setTitleFitEnabled(true);
        button->setAnchorPoint(engine::Vec2(0.5f, 0.f));
        _panel->addChild(button, 2);
        // The anchor is the middle of the lower edge, so x is a centre. In a panel 1000 wide, with
        // two buttons of 415 and a gap of 30, the centres are 70 + 207.5 = 277.5 and 722.5,
        // symmetric about the middle.
        button->setPosition((ps.width - rowWidth) / 2.f + buttonWidth / 2.f +
                                static_cast<float>(i) * (buttonWidth + buttonGap),
                            padding);
        _buttons.push_back(button);
    }
    // Lies above the buttons and stays empty until highlight draws into it.
    _ring = engine::DrawNode::create();
    _panel->addChild(_ring, 3);
    return true;
}

void InGameAlert::onEnter() {
    engine::LayerColor::onEnter();
    // Every touch that no button takes stops here, so nothing beneath the alert reacts. The
    // alert hears its touches and keys even while a transition has input switched off (it must
    // always take an answer); the buttons' own listeners then hear nothing, so a touch that ends
    // on a button is answered here.
    auto* blocker = engine::EventListenerTouchOneByOne::create();
    blocker->setSwallowTouches(true);
    blocker->setHeardWhileSwitchedOff(true);
    // Claiming the touch is what brings its end to onTouchEnded below.
    blocker->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    blocker->onTouchEnded = [this](engine::Touch* touch, engine::Event*) {
        // A button's bounding box is in its parent's coordinates, so the touch point is converted
        // to those before the test.
        const engine::Vec2 point = touch->getLocation();
        for (size_t i = 0; i < _buttons.size(); ++i) {
            engine::Node* parent = _buttons[i]->getParent();
            if (parent &&
                _buttons[i]->getBoundingBox().containsPoint(parent->convertToNodeSpace(point))) {
                choose(static_cast<int>(i));
                return;
            }
        }
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(blocker, this);

    _keys = engine::EventListenerKeyboard::create();
    // The alert keeps this pointer until onExit, so it holds a reference of its own.
    _keys->retain();
    _keys->setHeardWhileSwitchedOff(true);
    // Every alert on screen has such a listener. The one on top stops the event after handling it,
    // even for a key that onKeyPressed ignores, so nothing further down the line hears it.
    _keys->onKeyPressed = [this](Key key, engine::Event* event) {
        // Keys go to the alert on top; one beneath lets them pass to it.
        if (!isTopAlert())
            return;
        onKeyPressed(key);
        event->stopPropagation();
    };
    dispatcher()->addEventListenerWithFixedPriority(_keys, kKeyPriority);
}

// Undoes onEnter. The key listener is registered by priority and not for this node, so it is
// removed by name; clearing the pointer prevents a second release.
void InGameAlert::onExit() {
    if (_keys) {
        dispatcher()->removeEventListener(_keys);
        _keys->release();
        _keys = nullptr;
    }
    dispatcher()->removeEventListenersForTarget(this);
    engine::LayerColor::onExit();
}

// False once the alert has left its parent. Alerts already answered are passed over, so they do
// not keep keys from the one below.
bool InGameAlert::isTopAlert() const {
    engine::Node* parent = getParent();
    if (!parent)
        return false;
    // Alerts share one z-order, so the one added last is drawn on top.
    const InGameAlert* top = nullptr;
    for (engine::Node* child : parent->getChildren()) {
        if (auto* alert = dynamic_cast<const InGameAlert*>(child); alert && !alert->_chosen)
            top = alert;
    }
    return top == this;
}

void InGameAlert::choose(int buttonIndex) {
    if (_chosen)
        return;
    // Set before anything else, so that a second click, or a call made from within the callback,
    // finds the alert already answered.
    _chosen = true;
    retain();  // the answer may show another alert or change the scene
    // The alert leaves the scene before the callback runs, so a new alert shown from there does
    // not share the screen with this one. Without the retain above, this could free the object
    // while _choice is still needed.
    removeFromParent();
    if (_choice)
        _choice(buttonIndex);
    // Gives the reference back later rather than at once, because the call may come from a handler
    // owned by this alert or one of its buttons.
    autorelease();
}

// build leaves at least one button, so count - 1 is a valid index and the remainders below never
// divide by 0.
void InGameAlert::onKeyPressed(Key key) {
    const int count = static_cast<int>(_buttons.size());
    switch (key) {
        case Key::ENTER:
            choose(count - 1);
            break;
        case Key::ESCAPE:
            choose(0);
            break;
        case Key::SPACE:
            // With nothing highlighted yet, the first Space only highlights the last button; a
            // second one presses it.
            if (_highlighted >= 0)
                choose(_highlighted);
            else
                highlight(count - 1);
            break;
        case Key::LEFT:
        case Key::UP:
        case Key::BACK_TAB:
            // Adding count - 1 steps back without going negative: with three buttons, 0 leads to
            // (0 + 2) % 3 = 2.
            highlight(_highlighted < 0 ? count - 1 : (_highlighted + count - 1) % count);
            break;
        case Key::RIGHT:
        case Key::DOWN:
        case Key::TAB:
            // Wraps at the end: with three buttons, 2 leads to 3 % 3 = 0.
            highlight(_highlighted < 0 ? count - 1 : (_highlighted + 1) % count);
            break;
    }
}

void InGameAlert::highlight(int index) {
    if (index < 0 || index >= static_cast<int>(_buttons.size()))
        return;
    _highlighted = index;
    _ring->clear();
    // The ring and the buttons are children of the same panel, so the box can be used for drawing
    // unchanged.
    const engine::Rect box = _buttons[index]->getBoundingBox();
    const float band = ZunNode::getWidthSafe(kRingBand);
    // Draws a hollow rectangle as four strips: bottom, top, left and right, each lying inside the
    // corners a and b.
    auto frame = [this](engine::Vec2 a, engine::Vec2 b, float width, const engine::Color4F& c) {
        _ring->drawSolidRect(a, engine::Vec2(b.x, a.y + width), c);
        _ring->drawSolidRect(engine::Vec2(a.x, b.y - width), b, c);
        _ring->drawSolidRect(a, engine::Vec2(a.x + width, b.y), c);
        _ring->drawSolidRect(engine::Vec2(b.x - width, a.y), b, c);
    };
    // The dark frame is two bands thick and ends at the button's edge; the gold one, a single
    // band, runs along its middle. For a left edge at 100 and a band of 4, dark covers 92 to 100
    // and gold 94 to 98.
    const engine::Vec2 low(box.getMinX() - 2.f * band, box.getMinY() - 2.f * band);
    const engine::Vec2 high(box.getMaxX() + 2.f * band, box.getMaxY() + 2.f * band);
    frame(low, high, 2.f * band, kRingOuter);
    const engine::Vec2 in(band * 0.5f, band * 0.5f);
    frame(low + in, high - in, band, kRingInner);
}

#include "dialogs/FocusNavigator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "content/TextIds.h"
#include "content/Translation.h"
#include "dialogs/AccessibleNames.h"
#include "dialogs/Dialog.h"
#include "dialogs/DialogTags.h"
#include "dialogs/GameDialog.h"
#include "dialogs/MainDialog.h"
#include "dialogs/SettingsDialog.h"
#include "engine/base/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "framework/ZUNInterface.h"
#include "gfxextensions/ZunNode.h"

namespace {

using Key = engine::EventKeyboard::KeyCode;

// Synthetic taps use a touch id of their own, far from the mouse's and the fingers'.
constexpr int kKeyTouchId = 900000;
constexpr const char* kRingSchedule = "focusRing";
// The ring: a dark band outside a bright one, so it shows on light and dark art alike.
constexpr float kRingWidth = 0.007f;  // of the safe width, each band
const engine::Color4F kRingOuter(0.09f, 0.07f, 0.05f, 1.f);
const engine::Color4F kRingInner(1.f, 0.84f, 0.f, 1.f);
// The accessible name's label: white letters with their dark outline on a dark band.
constexpr float kNameScale = 0.55f;
const engine::Color4F kNameBackColour(0.2f, 0.13f, 0.08f, 0.85f);

// Back and close buttons, the most specific first: a page's back button before the dialog's
// close button, which comes before a button that leaves for the main menu.
constexpr std::array<int, 6> kBackTags = {SettingsDialog::kBackButtonTag,
                                          SettingsDialog::kLanguageBackButtonTag,
                                          SettingsDialog::kAccessibilityBackButtonTag,
                                          ButtonTag::Close,
                                          ButtonTag::BackToMenu,
                                          ButtonTag::CancelPhoto};
// An arrow with no target that way scrolls the dialog's list by half its view.
constexpr float kListStep = 0.5f;

engine::EventDispatcher* dispatcher() {
    return engine::Director::getInstance()->getEventDispatcher();
}

engine::Rect worldBox(const engine::Node* node) {
    const engine::Rect box = node->getBoundingBox();
    const engine::Node* parent = node->getParent();
    if (!parent)
        return box;
    const engine::Vec2 corners[4] = {
        parent->convertToWorldSpace(box.origin),
        parent->convertToWorldSpace(engine::Vec2(box.getMaxX(), box.origin.y)),
        parent->convertToWorldSpace(engine::Vec2(box.origin.x, box.getMaxY())),
        parent->convertToWorldSpace(engine::Vec2(box.getMaxX(), box.getMaxY()))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const engine::Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return engine::Rect(minX, minY, maxX - minX, maxY - minY);
}

engine::Vec2 worldCentre(const engine::Node* node) {
    const engine::Rect box = worldBox(node);
    return engine::Vec2(box.getMidX(), box.getMidY());
}

// Shown with every ancestor up to (not including) the holder.
bool isShown(const engine::Node* node, const engine::Node* top) {
    for (const engine::Node* n = node; n && n != top; n = n->getParent()) {
        if (!n->isVisible())
            return false;
    }
    return true;
}

bool isPressable(const engine::ui::Button* button, const engine::Node* top) {
    return button->isEnabled() && button->isTouchEnabled() && button->isAncestorsEnabled() &&
           isShown(button, top);
}

void collectButtons(engine::Node* node, const engine::Node* top, std::vector<engine::Node*>& out) {
    if (!node->isVisible())
        return;
    auto* button = dynamic_cast<engine::ui::Button*>(node);
    if (button && isPressable(button, top)) {
        out.push_back(button);
        return;  // a button's pictures and caption are not targets of their own
    }
    // A scroll view keeps its items in its inner container.
    if (auto* scroll = dynamic_cast<engine::ui::ScrollView*>(node)) {
        if (engine::Node* inner = scroll->getInnerContainer())
            collectButtons(inner, top, out);
        return;
    }
    for (engine::Node* child : node->getChildren())
        collectButtons(child, top, out);
}

// Top row first; within a row left to right. Two targets share a row when their centres lie
// closer in height than half the lower of the two.
void sortInReadingOrder(std::vector<engine::Node*>& targets) {
    struct Item {
        engine::Node* node;
        engine::Vec2 centre;
        float height;
    };
    std::vector<Item> items;
    for (engine::Node* n : targets) {
        const engine::Rect box = worldBox(n);
        items.push_back({n, engine::Vec2(box.getMidX(), box.getMidY()), box.size.height});
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.centre.y > b.centre.y; });
    std::vector<engine::Node*> sorted;
    std::size_t rowStart = 0;
    while (rowStart < items.size()) {
        std::size_t rowEnd = rowStart + 1;
        const Item& first = items[rowStart];
        while (rowEnd < items.size()) {
            const Item& next = items[rowEnd];
            const float tolerance = 0.5f * std::min(first.height, next.height);
            if (first.centre.y - next.centre.y > tolerance)
                break;
            ++rowEnd;
        }
        std::stable_sort(items.begin() + static_cast<long>(rowStart),
                         items.begin() + static_cast<long>(rowEnd),
                         [](const Item& a, const Item& b) { return a.centre.x < b.centre.x; });
        for (std::size_t i = rowStart; i < rowEnd; ++i)
            sorted.push_back(items[i].node);
        rowStart = rowEnd;
    }
    targets.swap(sorted);
}

engine::Vec2 directionOf(Key key) {
    switch (key) {
        case Key::UP:
            return engine::Vec2(0.f, 1.f);
        case Key::DOWN:
            return engine::Vec2(0.f, -1.f);
        case Key::LEFT:
            return engine::Vec2(-1.f, 0.f);
        default:
            return engine::Vec2(1.f, 0.f);
    }
}

// The shown scroll views under node, outermost first.
void collectLists(engine::Node* node, const engine::Node* top,
                  std::vector<engine::ui::ScrollView*>& out) {
    if (!node->isVisible())
        return;
    if (auto* list = dynamic_cast<engine::ui::ScrollView*>(node)) {
        if (isShown(list, top))
            out.push_back(list);
        if (engine::Node* inner = list->getInnerContainer())
            collectLists(inner, top, out);
        return;
    }
    for (engine::Node* child : node->getChildren())
        collectLists(child, top, out);
}

// Moves a scroll view's content so that an item inside it is wholly in view (as far as the
// content reaches), as a finger would drag it there before tapping.
void bringIntoView(engine::Node* node) {
    engine::ui::ScrollView* scroll = nullptr;
    for (engine::Node* n = node->getParent(); n; n = n->getParent()) {
        if ((scroll = dynamic_cast<engine::ui::ScrollView*>(n)))
            break;
    }
    if (!scroll)
        return;
    const engine::Rect box = worldBox(node);
    const engine::Vec2 low = scroll->convertToNodeSpace(box.origin);
    const engine::Vec2 high =
        scroll->convertToNodeSpace(engine::Vec2(box.getMaxX(), box.getMaxY()));
    const engine::Size view = scroll->getContentSize();
    engine::Vec2 shift;
    if (high.x > view.width)
        shift.x = view.width - high.x;
    if (low.x + shift.x < 0.f)
        shift.x = -low.x;
    if (high.y > view.height)
        shift.y = view.height - high.y;
    if (low.y + shift.y < 0.f)
        shift.y = -low.y;
    if (shift.x == 0.f && shift.y == 0.f)
        return;
    const engine::Size inner = scroll->getInnerContainerSize();
    engine::Vec2 to = scroll->getInnerContainerPosition() + shift;
    to.x = std::clamp(to.x, std::min(0.f, view.width - inner.width), 0.f);
    to.y = std::clamp(to.y, std::min(0.f, view.height - inner.height), 0.f);
    scroll->setInnerContainerPosition(to);
}

}  // namespace

FocusNavigator* FocusNavigator::create(engine::Layer* holder, ZUNGuiDelegate* gui) {
    auto* navigator = new FocusNavigator();
    if (!navigator->initWith(holder, gui)) {
        delete navigator;
        return nullptr;
    }
    navigator->autorelease();
    return navigator;
}

bool FocusNavigator::initWith(engine::Layer* holder, ZUNGuiDelegate* gui) {
    if (!holder || !init())
        return false;
    _holder = holder;
    _gui = gui;
    _ring = engine::DrawNode::create();
    addChild(_ring);
    _nameBack = engine::DrawNode::create();
    addChild(_nameBack, 1);
    _name = engine::Label::createWithBMFont("fonts/store.fnt", "");
    if (_name) {
        _name->setScale(kNameScale);
        _name->setVisible(false);
        addChild(_name, 2);
    }
    return true;
}

void FocusNavigator::onEnter() {
    engine::Node::onEnter();
    _keys = engine::EventListenerKeyboard::create();
    _keys->retain();
    _keys->onKeyPressed = [this](Key key, engine::Event* event) {
        onKeyPressed(key);
        event->stopPropagation();
    };
    dispatcher()->addEventListenerWithFixedPriority(_keys, 1);
    // A touch of the player's own hides the ring; it never claims the touch.
    _touchWatch = engine::EventListenerTouchOneByOne::create();
    _touchWatch->retain();
    _touchWatch->onTouchBegan = [this](engine::Touch*, engine::Event*) {
        if (!_injecting)
            _ringShown = false;
        return false;
    };
    dispatcher()->addEventListenerWithFixedPriority(_touchWatch, -1000);
    schedule([this](float dt) { updateRing(dt); }, 0.f, kRingSchedule);
}

void FocusNavigator::onExit() {
    unschedule(kRingSchedule);
    if (_keys) {
        dispatcher()->removeEventListener(_keys);
        _keys->release();
        _keys = nullptr;
    }
    if (_touchWatch) {
        dispatcher()->removeEventListener(_touchWatch);
        _touchWatch->release();
        _touchWatch = nullptr;
    }
    engine::Node::onExit();
}

Dialog* FocusNavigator::frontDialog() const {
    return frontDialogIn(_holder);
}

std::vector<engine::Node*> FocusNavigator::focusTargets() const {
    std::vector<engine::Node*> targets;
    Dialog* dialog = frontDialog();
    if (!dialog)
        return targets;
    if (auto* board = dynamic_cast<GameDialog*>(dialog)) {
        // The board: its pause button and the cards still in play.
        collectButtons(board, _holder, targets);
        const std::vector<int>& matched = board->getMatchedCards();
        for (int tag : board->getCardTags()) {
            engine::Node* card = board->getCard(tag);
            if (card && isShown(card, _holder) &&
                std::find(matched.begin(), matched.end(), tag) == matched.end())
                targets.push_back(card);
        }
    } else {
        collectButtons(dialog, _holder, targets);
    }
    sortInReadingOrder(targets);
    return targets;
}

engine::Node* FocusNavigator::backTarget() const {
    Dialog* dialog = frontDialog();
    if (!dialog)
        return nullptr;
    const std::vector<engine::Node*> targets = focusTargets();
    auto withTag = [&targets](int tag) -> engine::Node* {
        for (engine::Node* n : targets) {
            if (n->getTag() == tag && dynamic_cast<engine::ui::Button*>(n))
                return n;
        }
        return nullptr;
    };
    if (dynamic_cast<GameDialog*>(dialog))
        return withTag(ButtonTag::Pause);
    if (auto* menu = dynamic_cast<MainDialog*>(dialog)) {
        // The modes go back to the sets; over the sets the main menu asks whether to quit.
        return menu->getShowSets() ? nullptr : withTag(MainDialog::kBackItem);
    }
    for (int tag : kBackTags) {
        if (engine::Node* n = withTag(tag))
            return n;
    }
    return nullptr;
}

engine::Node* FocusNavigator::getFocused() const {
    const std::vector<engine::Node*> targets = focusTargets();
    return std::find(targets.begin(), targets.end(), _focused) != targets.end() ? _focused
                                                                                : nullptr;
}

bool FocusNavigator::isRingShown() const {
    return _ringShown && !isCoveredFromAbove();
}

bool FocusNavigator::isCoveredFromAbove() const {
    // The navigator's own layer is the scene's child it lives in; anything the scene draws after
    // that layer (an alert over the whole game) lies over every dialog.
    const engine::Node* layer = this;
    while (layer->getParent() && layer->getParent()->getParent())
        layer = layer->getParent();
    const engine::Node* scene = layer->getParent();
    if (!scene)
        return false;
    for (const engine::Node* child : scene->getChildren()) {
        if (child == layer || !child->isVisible())
            continue;
        if (child->getLocalZOrder() > layer->getLocalZOrder() ||
            (child->getLocalZOrder() == layer->getLocalZOrder() &&
             child->getOrderOfArrival() > layer->getOrderOfArrival()))
            return true;
    }
    return false;
}

engine::Node* FocusNavigator::currentIn(const std::vector<engine::Node*>& targets,
                                        bool* byDefault) {
    *byDefault = false;
    if (targets.empty())
        return nullptr;
    Dialog* dialog = frontDialog();
    const bool sameDialog = dialog == _focusDialog && !_focusByDefault;
    if (sameDialog && std::find(targets.begin(), targets.end(), _focused) != targets.end())
        return _focused;
    if (sameDialog && _focused) {
        // The focused target went (a matched card): the nearest one to where it was, of the
        // same kind when there is one, so the focus stays on the grid.
        engine::Node* nearest = nullptr;
        float best = std::numeric_limits<float>::max();
        for (engine::Node* n : targets) {
            const bool sameKind =
                (dynamic_cast<engine::ui::Button*>(n) != nullptr) == _focusedWasButton;
            const float d = (worldCentre(n) - _focusedAt).length() + (sameKind ? 0.f : 1e6f);
            if (d < best) {
                best = d;
                nearest = n;
            }
        }
        return nearest;
    }
    // A dialog seen for the first time (or still building, while the player has not moved):
    // the first card of the board, else the first target that does not leave the dialog.
    *byDefault = true;
    if (dynamic_cast<GameDialog*>(dialog)) {
        for (engine::Node* n : targets) {
            if (!dynamic_cast<engine::ui::Button*>(n))
                return n;
        }
    }
    engine::Node* back = backTarget();
    for (engine::Node* n : targets) {
        if (n != back)
            return n;
    }
    return targets.front();
}

void FocusNavigator::focus(engine::Node* node, bool byDefault) {
    _focusDialog = frontDialog();
    _focusByDefault = byDefault;
    _focused = node;
    if (node) {
        bringIntoView(node);
        _focusedAt = worldCentre(node);
        _focusedWasButton = dynamic_cast<engine::ui::Button*>(node) != nullptr;
    }
}

void FocusNavigator::onKeyPressed(Key key) {
    if (key == Key::ESCAPE) {
        pressBack();
        return;
    }
    if (Dialog* front = frontDialog(); front && front->takeKey(key))
        return;
    const std::vector<engine::Node*> targets = focusTargets();
    bool byDefault = false;
    engine::Node* current = currentIn(targets, &byDefault);
    if (!_ringShown) {
        // The first key press shows where the focus is before anything moves or is pressed.
        _ringShown = true;
        focus(current, byDefault);
        return;
    }
    if (current != _focused)
        focus(current, byDefault);
    if (!current)
        return;
    if (key == Key::ENTER || key == Key::SPACE) {
        press(current);
        return;
    }
    moveFocus(key, targets);
}

void FocusNavigator::moveFocus(Key key, const std::vector<engine::Node*>& targets) {
    const auto at = std::find(targets.begin(), targets.end(), _focused);
    if (at == targets.end())
        return;
    const std::size_t index = static_cast<std::size_t>(at - targets.begin());
    if (key == Key::TAB) {
        focus(targets[(index + 1) % targets.size()]);
        return;
    }
    if (key == Key::BACK_TAB) {
        focus(targets[(index + targets.size() - 1) % targets.size()]);
        return;
    }
    // The nearest target in that direction: first within 45 degrees of it, else within a
    // wider cone; distance across the direction counts double, so a straight neighbour wins
    // over a diagonal one.
    const engine::Vec2 dir = directionOf(key);
    const engine::Vec2 from = worldCentre(_focused);
    engine::Node* best = nullptr;
    for (float cone : {1.f, 3.f}) {
        float bestScore = std::numeric_limits<float>::max();
        for (engine::Node* n : targets) {
            if (n == _focused)
                continue;
            const engine::Vec2 v = worldCentre(n) - from;
            const float along = v.x * dir.x + v.y * dir.y;
            const float across = std::fabs(v.x * dir.y - v.y * dir.x);
            if (along <= 1.f || across > cone * along)
                continue;
            const float score = along + 2.f * across;
            if (score < bestScore) {
                bestScore = score;
                best = n;
            }
        }
        if (best)
            break;
    }
    if (best)
        focus(best);
    else
        scrollFrontList(key);
}

void FocusNavigator::scrollFrontList(Key key) {
    Dialog* dialog = frontDialog();
    if (!dialog)
        return;
    // The first shown list of the dialog that reaches further that way.
    std::vector<engine::ui::ScrollView*> lists;
    collectLists(dialog, _holder, lists);
    const bool vertical = key == Key::UP || key == Key::DOWN;
    for (engine::ui::ScrollView* list : lists) {
        const engine::Size view = list->getContentSize();
        const engine::Size inner = list->getInnerContainerSize();
        engine::Vec2 to = list->getInnerContainerPosition();
        const engine::Vec2 from = to;
        // Down shows what lies below: the content moves up; Right moves it left.
        if (vertical)
            to.y += (key == Key::DOWN ? 1.f : -1.f) * view.height * kListStep;
        else
            to.x += (key == Key::RIGHT ? -1.f : 1.f) * view.width * kListStep;
        to.x = std::clamp(to.x, std::min(0.f, view.width - inner.width), 0.f);
        to.y = std::clamp(to.y, std::min(0.f, view.height - inner.height), 0.f);
        if (to != from) {
            list->setInnerContainerPosition(to);
            return;
        }
    }
}

void FocusNavigator::press(engine::Node* node) {
    bringIntoView(node);
    engine::Touch touch(kKeyTouchId, worldCentre(node));
    _injecting = true;
    engine::EventTouch began(engine::EventTouch::EventCode::BEGAN, &touch);
    dispatcher()->dispatchEvent(&began);
    // The press may have switched input off (a transition starts on release, not on press);
    // the release still belongs to the press.
    engine::EventTouch ended(engine::EventTouch::EventCode::ENDED, &touch);
    const bool enabled = dispatcher()->isEnabled();
    dispatcher()->setEnabled(true);
    dispatcher()->dispatchEvent(&ended);
    if (!enabled)
        dispatcher()->setEnabled(false);
    _injecting = false;
}

void FocusNavigator::pressBack() {
    if (engine::Node* back = backTarget()) {
        press(back);
        return;
    }
    if (dynamic_cast<MainDialog*>(frontDialog())) {
        const std::string buttons =
            std::string(Translation::text(TextId::Stay)) + "," + Translation::text(TextId::Quit);
        ZUNInterface::showDialog(kQuitQuestionTag, "", Translation::text(TextId::QuitQuestion),
                                 buttons.c_str(), _gui);
    }
}

void FocusNavigator::showName(const std::vector<engine::Node*>& targets, engine::Node* focused) {
    engine::ui::Button* named = nullptr;
    std::string name;
    for (engine::Node* target : targets) {
        auto* button = dynamic_cast<engine::ui::Button*>(target);
        if (button && button->isHovered() && !(name = accessibleNameOf(button)).empty()) {
            named = button;
            break;
        }
    }
    if (!named) {
        auto* button = dynamic_cast<engine::ui::Button*>(focused);
        if (button && !(name = accessibleNameOf(button)).empty())
            named = button;
    }
    if (named == _namedNode && (!_name || _name->getString() == name))
        return;
    _namedNode = named;
    _nameBack->clear();
    if (!_name)
        return;
    _name->setVisible(named != nullptr);
    if (!named)
        return;
    _name->setString(name);
    // Under the button, or over it near the bottom edge; always inside the visible area.
    const engine::Rect box = worldBox(named);
    const engine::Rect visible = ZunNode::getRelativeRect();
    const engine::Size size(_name->getContentSize().width * kNameScale,
                            _name->getContentSize().height * kNameScale);
    const float pad = ZunNode::getWidthSafe(0.012f);
    float y = box.getMinY() - pad - size.height * 0.5f;
    if (y - size.height * 0.5f - pad < visible.getMinY())
        y = box.getMaxY() + pad + size.height * 0.5f;
    const float half = size.width * 0.5f + pad;
    const float x = std::clamp(box.getMidX(), visible.getMinX() + half,
                               std::max(visible.getMinX() + half, visible.getMaxX() - half));
    const engine::Vec2 at = convertToNodeSpace(engine::Vec2(x, y));
    _name->setPosition(at);
    _nameBack->drawSolidRect(at - engine::Vec2(half, size.height * 0.5f + pad * 0.5f),
                             at + engine::Vec2(half, size.height * 0.5f + pad * 0.5f),
                             kNameBackColour);
}

void FocusNavigator::updateRing(float) {
    _ring->clear();
    // An alert over the game highlights its own buttons: one ring, on what the keys now reach.
    if (isCoveredFromAbove()) {
        showName({}, nullptr);
        return;
    }
    const std::vector<engine::Node*> targets = focusTargets();
    engine::Node* current = nullptr;
    if (_ringShown) {
        bool byDefault = false;
        current = currentIn(targets, &byDefault);
        if (current != _focused)
            focus(current, byDefault);
    }
    showName(targets, current);
    if (!current)
        return;
    _focusedAt = worldCentre(current);
    const engine::Rect box = worldBox(current);
    const engine::Vec2 low = convertToNodeSpace(box.origin);
    const engine::Vec2 high = convertToNodeSpace(engine::Vec2(box.getMaxX(), box.getMaxY()));
    const float band = ZunNode::getWidthSafe(kRingWidth);
    auto frame = [this](engine::Vec2 a, engine::Vec2 b, float width, const engine::Color4F& c) {
        _ring->drawSolidRect(a, engine::Vec2(b.x, a.y + width), c);
        _ring->drawSolidRect(engine::Vec2(a.x, b.y - width), b, c);
        _ring->drawSolidRect(a, engine::Vec2(a.x + width, b.y), c);
        _ring->drawSolidRect(engine::Vec2(b.x - width, a.y), b, c);
    };
    const engine::Vec2 grow(2.f * band, 2.f * band);
    frame(low - grow, high + grow, 2.f * band, kRingOuter);
    frame(low - grow + engine::Vec2(band * 0.5f, band * 0.5f),
          high + grow - engine::Vec2(band * 0.5f, band * 0.5f), band, kRingInner);
}

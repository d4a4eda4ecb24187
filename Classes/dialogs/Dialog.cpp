/*
 * Runs the life of a dialog inside a holder layer: showing, hiding and closing with a slide or a
 * fade, dimming behind pop-ups, and blocking input meanwhile. A caller sets the states, then the
 * positions, then calls run(), which waits until the content is built and starts an action
 * sequence of pre handler, motion and post handler. The post handler also passes the change on to
 * other dialogs named by tag lists. Input is switched off for the whole event dispatcher in run()
 * and comes back through setDialogTouchEnabled(). Listeners, the shade and fading nodes are
 * retained here and must be released in step with that.
 */
#include "dialogs/Dialog.h"

#include <algorithm>

#include "dialogs/DialogTags.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "framework/NotificationNames.h"
#include "framework/Pref.h"
#include "gfxextensions/ZunNode.h"

using engine::Vec2;

namespace {

// The waiting and the content build are scheduled on the same node under separate keys, so that
// one can be stopped while the other goes on.
const char* const kWaitKey = "waitForDialog";
const char* const kBuildKey = "updateme";

engine::EventDispatcher* dispatcher() {
    return engine::Director::getInstance()->getEventDispatcher();
}

}  // namespace

Dialog::~Dialog() {
    // A dialog can be destroyed in the middle of a fade. This gives back the nodes that
    // beginFade() retained and restores their cascade setting.
    endFade();
    releaseCustomListeners();
    if (_notificationListener) {
        dispatcher()->removeEventListener(_notificationListener);
        _notificationListener->release();
        _notificationListener = nullptr;
    }
    // onExit() leaves this listener in place, so the destructor is where it is finally removed. It
    // is bound to _background and its callback uses this dialog.
    if (_backgroundListener) {
        dispatcher()->removeEventListener(_backgroundListener);
        _backgroundListener->release();
        _backgroundListener = nullptr;
    }
    if (_shade) {
        _shade->release();
        _shade = nullptr;
    }
}

bool Dialog::initWith(engine::Ref* target, DialogCallback callback, int tag) {
    setTag(tag);
    // The target has to be stored before getHolder() is called below, since the holder is looked
    // up from it.
    _target = target;
    _callback = callback;
    if (!init())
        return false;
    engine::Layer* holder = getHolder();
    // A holder takes one dialog per tag. If the tag is already present, the new dialog is not
    // added, yet initWith() still returns true.
    if (holder && !holder->getChildByTag(tag))
        holder->addChild(this);
    return true;
}

bool Dialog::init() {
    _buildStep = 0;
    if (!engine::Layer::init())
        return false;

    _background =
        engine::LayerGradient::create(engine::Color4B(0, 0, 0, 255), engine::Color4B(0, 0, 0, 255));
    if (!_background)
        return false;
    _background->setTag(NodeTag::DialogBackground);
    // Black but fully transparent, so it dims nothing until a colour or an opacity is set. It
    // still has work to do: its box is the area in which onEnter() catches touches.
    _background->setOpacity(0);
    addChild(_background);
    // Keeps the background behind the content, which also lets buttons on the dialog get a touch
    // before the background's listener does.
    _background->setLocalZOrder(-1);

    _topLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 255));
    if (!_topLayer)
        return false;
    _topLayer->setTag(NodeTag::DialogTopLayer);
    _topLayer->setOpacity(0);
    _topLayer->setPosition(ZunNode::getPositionXsafe(0.f), ZunNode::getPositionYsafe(0.f));
    addChild(_topLayer);
    _topLayer->setLocalZOrder(kHolderZOrder);

    // A new dialog stays hidden while its content is built; the pre handler of a Show or Unhide
    // transition makes it visible.
    setVisible(false);
    return true;
}

// Finds the visible dialog with the highest z-order, and on a tie the one that arrived last: of
// two dialogs at the same order with arrivals 3 and 7, the second is in front. Shades and other
// nodes in the holder are passed over. Null when nothing fits.
Dialog* frontDialogIn(engine::Node* holder) {
    if (!holder)
        return nullptr;
    Dialog* front = nullptr;
    for (engine::Node* child : holder->getChildren()) {
        auto* dialog = dynamic_cast<Dialog*>(child);
        if (!dialog || !dialog->isVisible())
            continue;
        if (!front || dialog->getLocalZOrder() > front->getLocalZOrder() ||
            (dialog->getLocalZOrder() == front->getLocalZOrder() &&
             dialog->getOrderOfArrival() > front->getOrderOfArrival()))
            front = dialog;
    }
    return front;
}

// The holder is the target's child tagged as such or, when there is none, the target's parent. It
// is null if the target is not a node or the parent is not a layer, and callers have to check.
engine::Layer* Dialog::getHolder() const {
    auto* target = dynamic_cast<engine::Node*>(_target);
    if (!target)
        return nullptr;
    if (auto* holder = dynamic_cast<engine::Layer*>(target->getChildByTag(NodeTag::DialogHolder)))
        return holder;
    return dynamic_cast<engine::Layer*>(target->getParent());
}

engine::Node* Dialog::getDialogByTag(int tag) const {
    engine::Layer* holder = getHolder();
    if (!holder)
        return nullptr;
    const auto& children = holder->getChildren();
    // Searches from the end of the child list, so when several nodes share a tag the last one is
    // returned.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if ((*it)->getTag() == tag)
            return *it;
    }
    return nullptr;
}

Dialog* Dialog::holderDialog(int tag) const {
    return dynamic_cast<Dialog*>(getDialogByTag(tag));
}

void Dialog::setStates(DialogState::Type from, DialogState::Type to) {
    // The current state starts as the from state, which is what the pre handler passes on. It
    // becomes the to state only when the transition has ended.
    _state = from;
    _fromState = from;
    _toState = to;
}

// Named places are turned into offsets in parts of the view: Right is one full width away, Below
// one full height down. A value without a case keeps the position passed in as unchanged.
Vec2 Dialog::positionFor(DialogPosition::Type position, bool asEnd, const Vec2& unchanged) const {
    auto relative = [this](float fx, float fy) {
        return ZunNode::getPositionRelative(this, fx, fy);
    };
    switch (position) {
        case DialogPosition::Current:
            return getPosition();
        case DialogPosition::Origin:
            return Vec2::ZERO;
        case DialogPosition::Above:
            return relative(0.f, 1.f);
        case DialogPosition::Right:
            return relative(1.f, 0.f);
        case DialogPosition::Below:
            return relative(0.f, -1.f);
        case DialogPosition::Left:
            return relative(-1.f, 0.f);
        case DialogPosition::HalfAbove:
            return relative(0.f, 0.5f);
        case DialogPosition::HalfRight:
            // Ends at a fifth of the width: the half-way start, but a shorter end.
            return relative(asEnd ? 0.2f : 0.5f, 0.f);
        case DialogPosition::HalfBelow:
            return relative(0.f, -0.5f);
        case DialogPosition::HalfLeft:
            return relative(-0.5f, 0.f);
    }
    return unchanged;
}

void Dialog::setPositions(DialogPosition::Type start, DialogPosition::Type end) {
    _startPosition = positionFor(start, false, _startPosition);
    // The dialog is moved to its start before the end is worked out, so an end of Current means
    // the start position. Current for both therefore gives a transition in place, which
    // waitForDialog() treats in its own way.
    setPosition(_startPosition);
    _endPosition = positionFor(end, true, _endPosition);
}

void Dialog::run() {
    // A dialog that is hidden and stays hidden needs no transition, and input is left alone.
    if (_fromState == DialogState::Hide && _toState == DialogState::Hide)
        return;
    // Input stays off after the transition until someone asks for it, typically a subclass in
    // postShowHideHandler(). A subclass that does not leaves the whole scene without touches.
    disableDialogToucHandler();
    _inTransition = true;

    engine::Layer* holder = getHolder();
    // A pop-up dims what lies below it with a shade of its own and takes only that one away
    // again, so stacked pop-ups each keep theirs.
    const bool ownShadeShown = _shade && _shade->getParent();
    if (_isPopUp && holder && _fromState == DialogState::Show) {
        if (!ownShadeShown) {
            // A shade from an earlier showing has removed itself from the holder but is still
            // retained here, so that reference is given up before the pointer is overwritten.
            if (_shade)
                _shade->release();
            _shade = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
            // The extra reference keeps the pointer valid after RemoveSelf has taken the shade out
            // of the holder; the getParent() test above depends on it.
            _shade->retain();
            holder->addChild(_shade, kHolderZOrder, NodeTag::PopUpShade);
        }
        setLocalZOrder(kPopUpZOrder);
        // If the pop-up is shown again while its shade is fading out, this also cancels the
        // pending removal. FadeTo then starts from the opacity reached so far.
        _shade->stopAllActions();
        _shade->runAction(engine::FadeTo::create(kShadeFadeIn, kShadeOpacity));
    }
    if (_isPopUp && holder && _fromState == DialogState::Close && ownShadeShown) {
        // A shade still fading in stops there and fades out from where it is.
        _shade->stopAllActions();
        _shade->runAction(engine::Sequence::create(
            {engine::FadeTo::create(kShadeFadeOut, 0), engine::RemoveSelf::create()}));
    }
    if ((_fromState == DialogState::Show || _fromState == DialogState::Unhide ||
         _fromState == DialogState::Close) &&
        !_preDeactivateTags.empty()) {
        std::vector<int> tags;
        // The tags are used once. Swapping them into a local list also means that a handler may
        // add new tags without changing the list being walked.
        tags.swap(_preDeactivateTags);
        for (int tag : tags) {
            if (Dialog* other = holderDialog(tag)) {
                // The other dialog gets the new state and a handler call but no transition of its
                // own.
                other->_state = DialogState::Deactivate;
                other->preShowHideHandler(DialogState::Deactivate);
            }
        }
    }

    if (isBuilt()) {
        // The value -1 marks a direct call, for which there is no scheduled wait to cancel.
        waitForDialog(-1.f);
    } else {
        // Content is built over several frames, so the wait is polled until isBuilt() holds. A
        // subclass that never calls finishContentBuild() would keep waiting here with input off.
        schedule([this](float dt) { waitForDialog(dt); }, kWaitInterval, kWaitKey);
    }
}

void Dialog::waitForDialog(float dt) {
    if (!isBuilt())
        return;
    if (dt != -1.f) {
        // A tick that arrives after the wait was cancelled must not start the transition a second
        // time.
        if (!isScheduled(kWaitKey))
            return;
        unschedule(kWaitKey);
    }

    const bool samePlace = _startPosition == _endPosition;
    float d = (_toState == DialogState::Hide || _toState == DialogState::Close) ? kHideDuration
                                                                                : kShowDuration;
    if (_delayIgnored || (_fromState == DialogState::Idle && _toState == DialogState::Idle))
        d = 0.f;
    // Hiding an idle dialog or closing one where it stands has no motion to show, so it takes no
    // time. The dialogs closed or hidden through the tag lists come this way. A Show in place
    // still waits for the full show duration.
    if (samePlace && ((_fromState == DialogState::Idle && _toState == DialogState::Hide) ||
                      (_fromState == DialogState::Close && _toState == DialogState::Close)))
        d = 0.f;
    // Skipping the duration counts for one transition only.
    _delayIgnored = false;

    engine::FiniteTimeAction* motion = nullptr;
    if (!samePlace && Pref::getInstance()->getReduceMotion()) {
        // No slide: a short fade in where the dialog ends, or out where it stands.
        const float t = std::min(d, kReducedShow);
        const bool leaving = _toState == DialogState::Hide || _toState == DialogState::Close;
        // The fade is set up when the sequence reaches this step, after the pre handler, so
        // children added by that handler are included.
        std::vector<engine::FiniteTimeAction*> steps = {
            engine::CallFunc::create([this] { beginFade(); })};
        if (leaving) {
            // When leaving, the dialog fades where it stands and jumps to its end place only once
            // it cannot be seen. When arriving, the order is reversed: transparent first, then the
            // jump, then the fade in.
            steps.push_back(engine::FadeOut::create(t));
            steps.push_back(engine::Place::create(_endPosition));
        } else {
            steps.push_back(engine::CallFunc::create([this] { setOpacity(0); }));
            steps.push_back(engine::Place::create(_endPosition));
            steps.push_back(engine::FadeIn::create(t));
        }
        // The opacity is restored after leaving as well, so a hidden dialog is not still
        // transparent when it is shown again. This happens before endFade(), while the children
        // still follow the dialog's opacity.
        steps.push_back(engine::CallFunc::create([this] {
            setOpacity(255);
            endFade();
        }));
        motion = engine::Sequence::create(steps);
    } else if (samePlace) {
        // With nothing to move, a plain delay keeps the same order of handlers and the same timing
        // as a slide.
        motion = engine::DelayTime::create(d);
    } else if (_endPosition == Vec2::ZERO) {
        motion =
            engine::EaseElasticOut::create(engine::MoveTo::create(d, Vec2::ZERO), kElasticPeriod);
    } else {
        // A move that does not end at the origin has no elastic finish and takes half the
        // duration.
        motion = engine::MoveTo::create(d * 0.5f, _endPosition);
    }
    runAction(engine::Sequence::create(
        {engine::CallFunc::create([this] { preShowHideActionFinishHandler(); }), motion,
         engine::CallFunc::create([this] { postShowHideActionFinishHandler(); })}));
}

void Dialog::preShowHideActionFinishHandler() {
    // Custom listeners are silent while the dialog moves. The post handler switches them on again
    // only for Show and Unhide, so they stay off for a hidden or closed dialog.
    setEnabledCustomListeners(false);
    switch (_fromState) {
        case DialogState::Show:
            setVisible(true);
            // Re-stacks the dialog after a pop-up shade of the same order added in run().
            setLocalZOrder(kHolderZOrder);
            break;
        case DialogState::Unhide:
            setVisible(true);
            break;
        case DialogState::Hide:
            setVisible(false);
            break;
        case DialogState::Close:
            disableDialogToucHandler();
            break;
        default:
            break;
    }
    preShowHideHandler(_state);
}

void Dialog::postShowHideActionFinishHandler() {
    // Cleared before the handlers below run, because a handler that asks for input would otherwise
    // find this dialog itself still in transition and have to wait.
    _inTransition = false;
    _state = _toState;
    switch (_state) {
        case DialogState::Show:
            setEnabledCustomListeners(true);
            setLocalZOrder(kHolderZOrder);
            break;
        case DialogState::Unhide:
            setEnabledCustomListeners(true);
            break;
        case DialogState::Hide:
            setVisible(false);
            setLocalZOrder(kHiddenZOrder);
            break;
        default:
            break;
    }
    // The dialog's own handler runs before the tag lists are read, so tags it adds here are still
    // used in this same transition.
    postShowHideHandler(_state);

    std::vector<int> closing;
    closing.swap(_postCloseTags);
    for (int tag : closing) {
        if (Dialog* other = holderDialog(tag)) {
            // These dialogs run a Close or a Hide of their own with the same position at both
            // ends, so it takes no time. Each then works through its own tag lists in turn.
            other->setStates(DialogState::Close, DialogState::Close);
            other->setPositions(DialogPosition::Current, DialogPosition::Current);
            other->run();
        }
    }
    std::vector<int> hiding;
    hiding.swap(_postHideTags);
    for (int tag : hiding) {
        if (Dialog* other = holderDialog(tag)) {
            other->setStates(DialogState::Idle, DialogState::Hide);
            other->setPositions(DialogPosition::Current, DialogPosition::Current);
            other->run();
        }
    }

    // Other dialogs are activated only when this one closes; after a hide, their tags stay in the
    // list for a later close.
    if (_state == DialogState::Close) {
        std::vector<int> activating;
        activating.swap(_postActivateTags);
        for (int tag : activating) {
            if (Dialog* other = holderDialog(tag)) {
                other->_state = DialogState::Activate;
                other->postShowHideHandler(DialogState::Activate);
            }
        }
        // Must stay the last step: the holder may own the last reference, and the dialog can be
        // destroyed here.
        removeFromParent();
    }
}

// A 0 ends the list, so 0 cannot be used as a dialog tag here: {5, 0, 7} adds only 5.
void Dialog::appendTags(std::vector<int>& list, std::initializer_list<int> tags) {
    for (int tag : tags) {
        if (tag == 0)
            break;
        list.push_back(tag);
    }
}

void Dialog::replaceTags(std::vector<int>& list, std::initializer_list<int> tags) {
    list.clear();
    appendTags(list, tags);
}

void Dialog::enableDialogToucHandler() {
    dispatcher()->setEnabled(true);
}

void Dialog::disableDialogToucHandler() {
    // This turns off the shared dispatcher, not just this dialog's listeners, so the rest of the
    // scene stops reacting too.
    dispatcher()->setEnabled(false);
}

// Looks at every dialog in the same holder, this one included. Without a holder it reports that
// none is running.
bool Dialog::isAnyTransitionRunning() const {
    engine::Layer* holder = getHolder();
    if (!holder)
        return false;
    for (engine::Node* child : holder->getChildren()) {
        auto* dialog = dynamic_cast<Dialog*>(child);
        if (dialog && dialog->_inTransition)
            return true;
    }
    return false;
}

void Dialog::enableInputOnceNoTransitionRuns() {
    // In a long frame the delay can end in the frame in which another dialog's transition
    // begins and switches input off; input then comes on once that transition has ended.
    if (isAnyTransitionRunning()) {
        // Tries again through an action on this dialog, until no dialog in the holder is in
        // transition.
        runAction(engine::CallFunc::create([this] { enableInputOnceNoTransitionRuns(); }));
        return;
    }
    enableDialogToucHandler();
}

void Dialog::setDialogTouchEnabled(bool enabled, float delay) {
    auto apply = [this, enabled] {
        if (enabled)
            enableInputOnceNoTransitionRuns();
        else
            disableDialogToucHandler();
    };
    // No delay means the change is made within this call. Otherwise it runs as an action on this
    // dialog, so it is lost if the dialog is removed before the delay ends.
    if (delay == 0.f) {
        apply();
        return;
    }
    runAction(engine::Sequence::create(
        {engine::DelayTime::create(delay), engine::CallFunc::create(apply)}));
}

void Dialog::setEnabledCustomListeners(bool enabled) {
    for (engine::EventListener* listener : _customListeners)
        listener->setEnabled(enabled);
}

void Dialog::addCustomListener(engine::EventListener* listener) {
    if (!listener)
        return;
    // The dialog holds its own reference so that it can switch the listener on and off.
    // releaseCustomListeners() gives it back; adding and removing the listener at the dispatcher
    // is not done here.
    listener->retain();
    _customListeners.push_back(listener);
}

void Dialog::releaseCustomListeners() {
    for (engine::EventListener* listener : _customListeners)
        listener->release();
    _customListeners.clear();
}

void Dialog::setNotificationListener(engine::EventListenerCustom* listener) {
    // The old listener is taken off the dispatcher before the pointer changes; otherwise it would
    // go on firing and each notification would be handled twice.
    if (_notificationListener)
        dispatcher()->removeEventListener(_notificationListener);
    engine::assignRetained(_notificationListener, listener);
}

void Dialog::listenForNotifications() {
    // The callback holds a plain pointer to this dialog. onExit() and the destructor remove the
    // listener, so a subclass calls this from onEnter() to get notifications again after each
    // entry.
    setNotificationListener(dispatcher()->addCustomEventListener(
        kNotificationEvent, [this](engine::EventCustom* e) { onNotification(e); }));
}

void Dialog::setBackgroundColor(const engine::Color3B& start, const engine::Color3B& end,
                                uint8_t opacity) {
    _background->setStartColor(start);
    _background->setEndColor(end);
    _background->setOpacity(opacity);
}

// Shifts the content by the given offset but leaves the background in place, which is resized to
// the visible area instead and so keeps covering the view.
void Dialog::followSafeRect(const Vec2& moved) {
    for (engine::Node* piece : getChildren()) {
        if (piece != _background)
            piece->setPosition(piece->getPosition() + moved);
    }
    coverView();
}

void Dialog::coverView() {
    const engine::Size visible = ZunNode::getRelativeRect().size;
    setContentSize(visible);
    _background->setContentSize(visible);
}

void Dialog::setBackgroundOpacity(uint8_t opacity) {
    _background->setOpacity(opacity);
}

void Dialog::backgroudColorFade(bool animated, uint8_t opacity) {
    if (animated)
        _background->runAction(engine::FadeTo::create(kBackgroundFade, opacity));
    else
        _background->setOpacity(opacity);
}

engine::Node* Dialog::endedTouchNode(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    // Began, moved and cancelled touches give null, so a button acts once, when the finger is
    // lifted on it.
    if (type != engine::ui::Widget::TouchEventType::ENDED)
        return nullptr;
    return dynamic_cast<engine::Node*>(sender);
}

engine::ui::Widget::ccWidgetTouchCallback Dialog::touchHandler() {
    // touchEvent() is virtual, so a button given this handler reaches the subclass's version.
    return [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        touchEvent(sender, type);
    };
}

void Dialog::touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType) {
    if (_target && _callback)
        (_target->*_callback)(sender);
}

void Dialog::onEnter() {
    engine::Layer::onEnter();

    // Entering again replaces the listener instead of stacking a second one.
    if (_backgroundListener) {
        dispatcher()->removeEventListener(_backgroundListener);
        _backgroundListener->release();
        _backgroundListener = nullptr;
    }
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) {
        engine::Rect box = _background->getBoundingBox();
        // The background's box is measured inside the dialog, so the dialog's position is added
        // before the comparison with the touch. With the dialog slid 800 to the right, the box
        // starts at 800 and a touch at 400 is let through to what lies below.
        box.origin = box.origin + getPosition();
        if (!box.containsPoint(touch->getLocation()))
            return false;
        event->stopPropagation();
        // Claiming the touch, with swallowing on, keeps it from the scene below the dialog.
        return true;
    };
    listener->retain();
    _backgroundListener = listener;
    // The priority follows the background's place in the scene, behind the dialog's content, so
    // buttons are asked first and the background takes what they leave.
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, _background);
}

void Dialog::beginFade() {
    // A fade still in progress is undone first. Otherwise nodes it had switched on would look as
    // if they cascaded by themselves, and would not be switched back.
    endFade();
    // The dialog itself is not retained: it would keep itself alive if the fade were cut.
    _fadeCascadedSelf = !isCascadeOpacityEnabled();
    setCascadeOpacityEnabled(true);
    std::vector<engine::Node*> pending(getChildren().begin(), getChildren().end());
    while (!pending.empty()) {
        engine::Node* node = pending.back();
        pending.pop_back();
        // Walks the whole tree below the dialog and records only nodes whose cascading was off, so
        // that endFade() restores exactly those. Each is retained, since it may be removed from
        // the tree before the fade ends.
        if (!node->isCascadeOpacityEnabled()) {
            node->retain();
            _fadeCascaded.push_back(node);
            node->setCascadeOpacityEnabled(true);
        }
        for (engine::Node* child : node->getChildren())
            pending.push_back(child);
    }
}

// Does nothing when no fade is active, which is why beginFade() and the destructor can call it
// without a check.
void Dialog::endFade() {
    if (_fadeCascadedSelf)
        setCascadeOpacityEnabled(false);
    _fadeCascadedSelf = false;
    for (engine::Node* node : _fadeCascaded) {
        node->setCascadeOpacityEnabled(false);
        node->release();
    }
    _fadeCascaded.clear();
}

void Dialog::onExit() {
    if (_notificationListener) {
        dispatcher()->removeEventListener(_notificationListener);
        _notificationListener->release();
        _notificationListener = nullptr;
    }
    // Custom listeners are let go on every exit, so a subclass has to add them again when the
    // dialog enters once more.
    releaseCustomListeners();
    engine::Layer::onExit();
}

void Dialog::scheduleContentBuild() {
    if (isBuilt())
        return;
    // Repeats without limit: the subclass's updateme() has to end it by calling
    // finishContentBuild() after its last step.
    schedule([this](float dt) { updateme(dt); }, kBuildInterval, engine::kRepeatForever,
             kBuildDelay, kBuildKey);
}

void Dialog::finishContentBuild() {
    unschedule(kBuildKey);
    // Marks the content as complete. A run() that is waiting sees this on its next poll and starts
    // the transition.
    _buildStep = kBuilt;
}

/*
 * Shows a panel with one of three views, chosen by the platform's sign-in state, and takes a
 * sign-in started here on through binding and uploading before it closes itself. The panel is
 * built step by step in updateme; until the last step sets _contentComplete, state changes are not
 * drawn. After that updateText picks the view and fitPanel resizes the panel around it.
 * Notifications move _chain from None through Binding and Uploading to Done, and binds or syncs
 * arriving at another stage are ignored. checkGameServiceId stands apart from this flow and copies
 * the platform's player id and name into the user data.
 */
#include "dialogs/GameServiceSignInDialog.h"

#include <string>

#include "content/SndProcessor.h"
#include "content/TextIds.h"
#include "content/ThemeConfig.h"
#include "content/Translation.h"
#include "dialogs/DialogTags.h"
#include "dialogs/Notification.h"
#include "dialogs/PopUpParts.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/base/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "framework/Pref.h"
#include "framework/ResultCodes.h"
#include "framework/ZUNUserData.h"
#include "framework/ZunUtils.h"
#include "gfxextensions/ZunNode.h"
#include "widgets/UiButton.h"

namespace {
constexpr float kTextScale = 0.8f;
// Seconds between the tap on the sign-in button and its hand-over to Dialog::touchEvent.
constexpr float kSignInPassDelay = 0.2f;
// Seconds the panel stays up after the sync, long enough to read the signed-in text.
constexpr float kCloseDelay = 2.f;
constexpr float kInputOnDelay = 0.21f;
// Room at the panel's top for the header ribbon and the close button, and the gap around the
// text and the button, in safe widths.
constexpr float kTopRoom = 0.2f;
constexpr float kGap = 0.06f;

// The label wraps at the full view width before it is scaled, so the text drawn is narrower than
// the view: at width 500 it wraps at 500 and covers at most 400. When the font gives no label the
// view comes back empty, which fitPanel counts as a text height of 0.
engine::Node* makeView(const engine::Size& size, int textId, int textTag) {
    engine::Node* view = engine::Node::create();
    view->setContentSize(size);
    engine::Label* text = engine::Label::createWithBMFont(
        "fonts/store.fnt", Translation::text(textId), engine::TextHAlignment::CENTER, size.width);
    if (text) {
        text->setScale(kTextScale);
        view->addChild(text, 1, textTag);
        ZunNode::setPositionRelative(text, 0.5f, 0.5f);
    }
    return view;
}
}  // namespace

GameServiceSignInDialog* GameServiceSignInDialog::create(engine::Ref* target,
                                                         DialogCallback callback, int tag) {
    return finishCreatePopUp(new GameServiceSignInDialog(), target, callback, tag);
}

bool GameServiceSignInDialog::init() {
    if (!Dialog::init())
        return false;
    _signedInView = nullptr;
    _signInView = nullptr;
    _pendingView = nullptr;
    _contentComplete = false;
    _chain = Chain::None;
    return true;
}

// Acts only in state 1, signed in. An empty id or name from the platform leaves the stored value
// as it was.
void GameServiceSignInDialog::checkGameServiceId() {
    if (ZUNInterface::isSigned() != 1)
        return;
    ZUNUserData* record = ZUNUserData::getInstance();
    // The comparison has to come before the new id is stored; afterwards the two would be equal
    // and the change flag would never be set.
    const std::string id = ZUNInterface::getPlayerId();
    if (!id.empty() && id != record->getStringForKey("_gs_id", false))
        Pref::getInstance()->setIntegerForKey("_gs_id_was_changed", 1);
    if (!id.empty())
        record->setStringForKey("_gs_id", id, false);
    const std::string name = ZUNInterface::getPlayerName();
    if (!name.empty())
        record->setStringForKey("_gs_name", name, false);
    record->save();
}

void GameServiceSignInDialog::onEnter() {
    Dialog::onEnter();
    listenForNotifications();
    scheduleContentBuild();
}

// Each call does one step and moves _buildStep on; steps 0 and 5 just let a call pass. Steps 2 and
// 3 put their parts on the panel from step 1, so that order must stay. The default branch returns
// without counting further.
void GameServiceSignInDialog::updateme(float) {
    engine::Node* panel = getChildByTag(NodeTag::DialogPanel);
    auto callback = [this](engine::Ref* s, engine::ui::Widget::TouchEventType t) {
        touchEvent(s, t);
    };
    switch (_buildStep) {
        case 0:
            break;
        case 1: {
            // The height of 0.7 is provisional, as fitPanel replaces it once the first view is
            // shown. The width stays.
            PopUpParts::addCentredPanel(
                this,
                PopUpParts::createPanelOrBlank(ThemeConfig::getInstance()->getBg1(), 0.95f, 0.7f));
            break;
        }
        case 2:
            if (panel) {
                WobleButton* close =
                    createUiButton("btnclose1off", "btnclose1off", "btnclose1bw",
                                   engine::ui::TextureResType::PLIST, callback, ButtonTag::Close);
                close->setScale9Enabled(false);
                const engine::Size ps = panel->getContentSize();
                close->setPosition(engine::Vec2(ps.width - ZunNode::getWidthSafe(0.085f),
                                                ps.height - ZunNode::getWidthSafe(0.087f)));
                panel->addChild(close, 2, ButtonTag::Close);
            }
            break;
        case 3:
            if (panel) {
                const engine::Size ps = panel->getContentSize();
                // All three views take the panel's width for wrapping their text. fitPanel keeps
                // that width, so the line breaks remain right when the height changes.
                _signedInView = makeView(ps, TextId::SignedIn, kSignedInTextTag);
                panel->addChild(_signedInView, 1, kSignedInViewTag);

                _signInView = makeView(ps, TextId::SignInExplained, kSignInTextTag);
                WobleButton* signIn = createUiButton(
                    "btnbg3off", "btnbg3off", "", engine::ui::TextureResType::PLIST, callback,
                    ButtonTag::GameServiceSignIn, Translation::text(TextId::SignIn),
                    "fonts/button.fnt", 32.f * ZunNode::getPtmScale());
                signIn->setSwallowTouches(false);
                signIn->setContentSize(engine::Size(ps.width * 0.8f, ZunNode::getWidthSafe(0.14f)));
                // With the anchor on the bottom edge, the y that fitPanel sets is the distance
                // from the panel's bottom to the button's lower edge.
                signIn->setAnchorPoint(engine::Vec2(0.5f, 0.f));
                _signInView->addChild(signIn, 1);
                ZunNode::setPositionRelative(signIn, 0.5f, 0.f);
                panel->addChild(_signInView, 1, kSignInViewTag);

                _pendingView = makeView(ps, TextId::SigningIn, kPendingTextTag);
                panel->addChild(_pendingView, 1, kPendingViewTag);
            }
            break;
        case 4:
            PopUpParts::showHeaderLater(getChildByTag(NodeTag::DialogPanel),
                                        "images/gamecenterheader.png");
            break;
        case 5:
            break;
        default:
            finishContentBuild();
            _contentComplete = true;
            // The view of the state the platform reports now, so a signed-in player is not
            // offered the sign-in button.
            updateText(ZUNInterface::isSigned());
            return;
    }
    ++_buildStep;
}

// States are 0 signed out, 1 signed in and 2 sign-in pending; other values leave the current view.
// A call made during the build is dropped without loss, because the last build step asks the
// platform for its state again.
void GameServiceSignInDialog::updateText(int state) {
    if (!_contentComplete || state < 0 || state > 2)
        return;
    _signInView->setVisible(state == 0);
    _signedInView->setVisible(state == 1);
    _pendingView->setVisible(state == 2);
    fitPanel(state);
}

// Height is the top room, the text and a gap on both sides of it, plus the button and one more gap
// if the view has one. In safe widths, with a text of height t, the sign-in view needs 0.2 + t +
// 0.12 + 0.14 + 0.06 = 0.52 + t, and the other two need 0.32 + t.
void GameServiceSignInDialog::fitPanel(int state) {
    engine::Node* panel = getChildByTag(NodeTag::DialogPanel);
    if (!panel)
        return;
    engine::Node* view = state == 0 ? _signInView : state == 1 ? _signedInView : _pendingView;
    const int textTag = state == 0   ? kSignInTextTag
                        : state == 1 ? kSignedInTextTag
                                     : kPendingTextTag;
    engine::Node* text = view->getChildByTag(textTag);
    engine::Node* button = view->getChildByTag(ButtonTag::GameServiceSignIn);
    const float gap = ZunNode::getWidthSafe(kGap);
    // A label's content size ignores its scale, so the scale is applied here: 100 counts as 80.
    const float textHeight = text ? text->getContentSize().height * kTextScale : 0.f;
    const float buttonHeight = button ? button->getContentSize().height : 0.f;
    float height = ZunNode::getWidthSafe(kTopRoom) + textHeight + 2.f * gap;
    if (button)
        height += buttonHeight + gap;
    const engine::Size size(panel->getContentSize().width, height);
    panel->setContentSize(size);

    // The text sits in the middle of the room under the header, above the button if any.
    const float bottom = button ? gap + buttonHeight + gap : gap;
    const float textY = bottom + textHeight * 0.5f;
    // Hidden views are resized too, but only the shown view's button is recognised. In states 1
    // and 2 the hidden sign-in button is therefore placed like a text, and the next fit for state
    // 0 puts it back. A view should be made visible only together with a fit.
    for (engine::Node* each : {_signInView, _signedInView, _pendingView}) {
        each->setContentSize(size);
        for (engine::Node* child : each->getChildren()) {
            if (child == button)
                child->setPosition(engine::Vec2(size.width * 0.5f, gap));
            else
                child->setPosition(engine::Vec2(size.width * 0.5f, textY));
        }
    }
    // The close button is placed from the top right corner with the offsets used when it was
    // built, so each new height has to move it.
    if (engine::Node* close = panel->getChildByTag(ButtonTag::Close))
        close->setPosition(engine::Vec2(size.width - ZunNode::getWidthSafe(0.085f),
                                        size.height - ZunNode::getWidthSafe(0.087f)));
    if (engine::Node* header = panel->getChildByTag(PopUpParts::kPanelHeaderTag))
        ZunNode::setPositionRelative(header, 0.5f, 0.98f);
}

void GameServiceSignInDialog::processDialogCalls(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    (void)(node ? node->getTag() : 0);
}

void GameServiceSignInDialog::postShowHideHandler(DialogState::Type state) {
    if (state == DialogState::Show || state == DialogState::Unhide)
        setDialogTouchEnabled(true, kWaitInterval);
}

void GameServiceSignInDialog::closeUp() {
    setStates(DialogState::Close, DialogState::Close);
    setPositions(DialogPosition::Current, DialogPosition::Above);
    run();
}

void GameServiceSignInDialog::touchEvent(engine::Ref* sender,
                                         engine::ui::Widget::TouchEventType type) {
    engine::Node* node = endedTouchNode(sender, type);
    if (!node)
        return;
    switch (node->getTag()) {
        case ButtonTag::Close:
            SndProcessor::getInstance()->playClick();
            closeUp();
            break;
        case ButtonTag::GameServiceSignIn: {
            // Greying the button and switching off the dialog's touches keeps a second tap from
            // starting another sign-in during the delay.
            setGrayButton(dynamic_cast<engine::ui::Button*>(node), true);
            setDialogTouchEnabled(false, 0.f);
            // The delayed callback uses the node later, so a reference is held until it has run;
            // the release there balances this one.
            node->retain();
            runAction(engine::Sequence::create(
                {engine::DelayTime::create(kSignInPassDelay),
                 engine::CallFunc::create([this, node] {
                     Dialog::touchEvent(node, engine::ui::Widget::TouchEventType::ENDED);
                     node->release();
                 })}));
            break;
        }
        // No button made here carries this tag. onNotification sends it on a node of its own when
        // the sync is over, so that the delayed close runs through the same switch as the taps.
        case kCloseAfterSyncTag: {
            setDialogTouchEnabled(true, kInputOnDelay);
            setDialogTouchEnabled(true, 0.f);
            if (engine::Node* panel = getChildByTag(NodeTag::DialogPanel))
                setGrayButton(
                    dynamic_cast<engine::ui::Button*>(panel->getChildByTag(ButtonTag::Close)),
                    true);
            runAction(engine::Sequence::create({engine::DelayTime::create(kCloseDelay),
                                                engine::CallFunc::create([this] { closeUp(); })}));
            break;
        }
        default:
            break;
    }
}

// The result codes are tested before the names. All three sign-in results give input back and
// redraw the view, but only success opens the chain that the later UserBind and UserDataSync must
// follow.
void GameServiceSignInDialog::onNotification(engine::EventCustom* event) {
    auto* n = static_cast<Notification*>(event);
    if (n->code == ResultCode::SignedIn || n->code == ResultCode::SignInFailed ||
        n->code == ResultCode::SignInCancelled) {
        // A successful sign-in is followed by the main scene's bind of the identity.
        if (n->code == ResultCode::SignedIn)
            _chain = Chain::Binding;
        setDialogTouchEnabled(true, kWaitInterval);
        updateText(ZUNInterface::isSigned());
    } else if (n->name == NotificationName::UserBind) {
        // Binds and uploads that this dialog's sign-in did not start are not followed.
        if (_chain != Chain::Binding)
            return;
        // The stage moves on before sync is called, so a UserDataSync arriving during that call
        // would already be accepted.
        _chain = Chain::Uploading;
        setDialogTouchEnabled(false, 0.f);
        ZUNUserData::getInstance()->sync(false);
    } else if (n->name == NotificationName::UserDataSync) {
        if (_chain != Chain::Uploading)
            return;
        _chain = Chain::Done;
        setDialogTouchEnabled(false, 0.f);
        // This node only carries the tag into touchEvent and is never added to the scene.
        engine::Node* trigger = engine::Node::create();
        trigger->setTag(kCloseAfterSyncTag);
        touchEvent(trigger, engine::ui::Widget::TouchEventType::ENDED);
        // The close is still waiting for its delay here, so the player sees the view of the
        // current state until then.
        updateText(ZUNInterface::isSigned());
    }
}

// Whichever button was pressed, the answer only gives the dialog its input back.
void GameServiceSignInDialog::onDialogButtonClick(const char*, int, const char*) {
    setDialogTouchEnabled(true, 0.f);
}

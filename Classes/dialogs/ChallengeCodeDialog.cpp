/*
 * Requests a challenge code once the dialog is shown, then displays it and copies an invitation to
 * the clipboard. The panel is built through updateme, while the request starts from
 * postShowHideHandler and its answer returns through onNotification to onAnswer. Two members hold
 * the state between them: _waiting is set while a request is open, and _code stays empty until one
 * succeeds.
 */
#include "dialogs/ChallengeCodeDialog.h"

#include "content/SndProcessor.h"
#include "content/TextIds.h"
#include "content/ThemeConfig.h"
#include "content/Translation.h"
#include "dialogs/Notification.h"
#include "dialogs/PopUpParts.h"
#include "engine/platform/Clipboard.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "framework/NotificationNames.h"
#include "framework/ZUNUserData.h"
#include "game/ChallengeCalls.h"
#include "gfxextensions/ZunNode.h"

namespace {

const engine::Color3B kBodyColor(96, 56, 32);
const engine::Color3B kDoneColor(0, 128, 21);
const engine::Color4B kCodeBand(255, 255, 255, 255);
constexpr float kStatusScale = 0.75f;

using engine::Vec2;

}  // namespace

ChallengeCodeDialog* ChallengeCodeDialog::create(engine::Ref* target, DialogCallback callback,
                                                 int tag) {
    return finishCreatePopUp(new ChallengeCodeDialog(), target, callback, tag);
}

void ChallengeCodeDialog::onEnter() {
    Dialog::onEnter();
    // The answer arrives only as a notification, so listening has to start before send can run.
    listenForNotifications();
    scheduleContentBuild();
}

void ChallengeCodeDialog::updateme(float) {
    switch (_buildStep) {
        case 0:
            break;
        case 1:
            build();
            break;
        default:
            finishContentBuild();
            return;
    }
    ++_buildStep;
}

void ChallengeCodeDialog::build() {
    _panel = PopUpParts::addCentredPanel(
        this, PopUpParts::createPanel(ThemeConfig::getInstance()->getBg1(), 0.86f, 0.42f));
    if (!_panel)
        return;
    PopUpParts::addPlainCloseButton(_panel, touchHandler());
    PopUpParts::addPanelLabel(_panel, "fonts/button.fnt",
                              Translation::text(TextId::YourChallengeCode), kTitleTag, 1.f,
                              Vec2(0.5f, 0.72f), 0.8f);
    // The code on a white band, large: it is read aloud and typed by hand.
    const engine::Size size = _panel->getContentSize();
    auto* band = engine::LayerColor::create(kCodeBand, size.width * 0.8f, size.height * 0.24f);
    // A LayerColor ignores its anchor point by default and would be placed by its lower left
    // corner; without this line the band would not be centred behind the code.
    band->setIgnoreAnchorPointForPosition(false);
    band->setAnchorPoint(Vec2(0.5f, 0.5f));
    _panel->addChild(band, 0, kCodeBandTag);
    ZunNode::setPositionRelative(band, 0.5f, 0.46f);
    // Left empty until onAnswer fills it in.
    if (engine::Label* code = PopUpParts::addPanelLabel(_panel, "fonts/store.fnt", "", kCodeTag,
                                                        2.f, Vec2(0.5f, 0.46f)))
        code->setColor(kBodyColor);
    if (engine::Label* status = PopUpParts::addPanelLabel(
            _panel, "fonts/store.fnt", Translation::text(TextId::MakingChallenge), kStatusTag,
            kStatusScale, Vec2(0.5f, 0.2f)))
        status->setColor(kBodyColor);
}

void ChallengeCodeDialog::postShowHideHandler(DialogState::Type state) {
    if (state != DialogState::Show && state != DialogState::Unhide)
        return;
    setDialogTouchEnabled(true, 0.1f);
    // An empty code means no request has succeeded yet, so showing the dialog again after a
    // failure makes a new attempt, while a code already received is kept.
    if (_code.empty())
        send();
}

void ChallengeCodeDialog::send() {
    if (_waiting)
        return;
    const int uid = ZUNUserData::getInstance()->getIntForKey("uid", 0);
    // Without a user id nothing is sent and _waiting stays false, so the next show can try again.
    if (uid == 0) {
        setStatus(Translation::text(TextId::NoConnection));
        return;
    }
    // Set before the call, because onNotification drops an answer that comes while this is false.
    _waiting = true;
    setStatus(Translation::text(TextId::MakingChallenge));
    sendChallengeCreate(uid, _board, _play);
}

void ChallengeCodeDialog::onNotification(engine::EventCustom* event) {
    // The cast is unchecked: this handler must be registered only for events that are Notification
    // objects.
    auto* n = static_cast<Notification*>(event);
    if (!_waiting || n->name != NotificationName::ChallengeCreate)
        return;
    // A notification without "data" is passed on with an empty body, leaving readChallengeAnswer
    // to judge it together with the code.
    auto it = n->values.find("data");
    onAnswer(n->code, it != n->values.end() ? it->second.asString() : std::string());
}

void ChallengeCodeDialog::onAnswer(int code, const std::string& body) {
    // Cleared for success and refusal alike, so that a refusal does not block the next request.
    // _code is still empty then, which lets postShowHideHandler send again.
    _waiting = false;
    ChallengeAnswer answer;
    if (!readChallengeAnswer(code, body, answer)) {
        setStatus(Translation::text(
            challengeRefusalText(challengeRefusalOf(code, body), TextId::ChallengeNotMade)));
        return;
    }
    _code = answer.board.code;
    // The creator's own game was the code's try on this device.
    claimChallengeTry(_code);
    if (_panel) {
        if (auto* label = dynamic_cast<engine::Label*>(_panel->getChildByTag(kCodeTag))) {
            label->setString(spacedChallengeCode(_code));
            // Back to full scale before fitting. The limit of 0.76 of the panel's width keeps the
            // code inside the 0.8 band, with at least 0.02 free on either side.
            label->setScale(2.f);
            ZunNode::fitWidth(label, _panel->getContentSize().width * 0.76f);
        }
    }
    SndProcessor::getInstance()->playSound(kSndWinStar3);
    // Said only when it is true: a device without a clipboard shows the code alone.
    if (engine::Clipboard::setText(challengeInvitation(_code))) {
        setStatus(Translation::text(TextId::CodeCopied));
        // Must follow setStatus, which puts the body colour back each time.
        if (auto* status = dynamic_cast<engine::Label*>(_panel->getChildByTag(kStatusTag)))
            status->setColor(kDoneColor);
    } else {
        setStatus("");
    }
}

std::string ChallengeCodeDialog::getStatus() const {
    auto* status =
        _panel ? dynamic_cast<engine::Label*>(_panel->getChildByTag(kStatusTag)) : nullptr;
    return status ? status->getString() : std::string();
}

void ChallengeCodeDialog::setStatus(const std::string& text) {
    auto* status =
        _panel ? dynamic_cast<engine::Label*>(_panel->getChildByTag(kStatusTag)) : nullptr;
    if (!status)
        return;
    status->setString(text);
    status->setColor(kBodyColor);
    // A long text may have left the label shrunk, so the scale is restored before the new text is
    // fitted.
    status->setScale(kStatusScale);
    ZunNode::fitWidth(status, _panel->getContentSize().width * 0.86f);
}

void ChallengeCodeDialog::touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    engine::Node* node = endedTouchNode(sender, type);
    if (!node || node->getTag() != kCloseButton)
        return;
    SndProcessor::getInstance()->playClick();
    setStates(DialogState::Close, DialogState::Close);
    setPositions(DialogPosition::Current, DialogPosition::Below);
    run();
}

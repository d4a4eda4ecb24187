/*
 * Takes a friend's code, looks it up at the backend and hands the board that comes back to the
 * main menu. onEnter() schedules the build, and updateme() then adds the panel, the places and the
 * pad step by step. Pad taps edit the text entry, whose change callback redraws the places through
 * showCode(). Submitting the entry and tapping Play both reach lookUp(), which sets _waiting and
 * sends; onNotification() passes an answer to onAnswer() only while that flag is set. A refusal
 * leaves the pop-up open for another try.
 */
#include "dialogs/ChallengeEntryDialog.h"

#include "content/SndProcessor.h"
#include "content/TextIds.h"
#include "content/ThemeConfig.h"
#include "content/Translation.h"
#include "dialogs/MainDialog.h"
#include "dialogs/Notification.h"
#include "dialogs/PopUpParts.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/ui/TextEntry.h"
#include "framework/NotificationNames.h"
#include "framework/ZUNUserData.h"
#include "game/ChallengeCalls.h"
#include "gfxextensions/ZunNode.h"
#include "widgets/UiButton.h"
#include "widgets/WobleButton.h"

namespace {

const engine::Color3B kBodyColor(96, 56, 32);
const engine::Color4B kPlaceColor(255, 255, 255, 255);
const engine::Color4B kNextPlaceColor(255, 226, 180, 255);
constexpr int kPadColumns = 6;
constexpr float kStatusScale = 0.72f;
constexpr float kPlacesY = 0.8f;
constexpr float kFirstPadRowY = 0.62f;
constexpr float kPadRowStep = 0.118f;

using engine::Vec2;

}  // namespace

ChallengeEntryDialog* ChallengeEntryDialog::create(engine::Ref* target, DialogCallback callback,
                                                   int tag) {
    return finishCreatePopUp(new ChallengeEntryDialog(), target, callback, tag);
}

void ChallengeEntryDialog::onEnter() {
    Dialog::onEnter();
    listenForNotifications();
    scheduleContentBuild();
}

// Builds one part per call. The panel has to come first, because the places and the pad are its
// children; step 0 builds nothing, and the counter stops once the default case is reached.
void ChallengeEntryDialog::updateme(float) {
    switch (_buildStep) {
        case 0:
            break;
        case 1:
            buildPanel();
            break;
        case 2:
            buildPlaces();
            break;
        case 3:
            buildPad();
            break;
        default:
            finishContentBuild();
            return;
    }
    ++_buildStep;
}

// Without a panel this returns before the entry is created, so _panel and _entry are missing
// together; the other methods test one or the other before use.
void ChallengeEntryDialog::buildPanel() {
    _panel = PopUpParts::addCentredPanel(
        this, PopUpParts::createPanel(ThemeConfig::getInstance()->getBg1(), 0.92f, 0.66f));
    if (!_panel)
        return;
    PopUpParts::addPlainCloseButton(_panel, touchHandler());
    PopUpParts::addPanelLabel(_panel, "fonts/button.fnt", Translation::text(TextId::EnterCode),
                              kTitleTag, 1.f, Vec2(0.5f, 0.92f), 0.66f);
    if (engine::Label* status = PopUpParts::addPanelLabel(_panel, "fonts/store.fnt", "", kStatusTag,
                                                          kStatusScale, Vec2(0.5f, 0.7f)))
        status->setColor(kBodyColor);
    _entry = engine::ui::TextEntry::create(kChallengeAlphabet, kChallengeCodeLength);
    _entry->onChanged = [this](const std::string& code) {
        showCode(code);
        setStatus("");
    };
    _entry->onSubmit = [this](const std::string&) { lookUp(); };
    addChild(_entry);
}

void ChallengeEntryDialog::buildPlaces() {
    if (!_panel)
        return;
    // Eight places in two groups of four, as the code is written.
    const engine::Size size = _panel->getContentSize();
    // Shares of the panel's width: eight places take 0.68, six plain gaps 0.09 and the group gap
    // 0.05, in all 0.82. That leaves 0.09 on each side and puts the first centre at 0.1325. The 8,
    // the 6 and the i == 3 below assume a code of eight characters and must change with its
    // length.
    const float place = size.width * 0.085f;
    const float gap = size.width * 0.015f;
    const float groupGap = size.width * 0.05f;
    const float row = 8 * place + 6 * gap + groupGap;
    float x = (size.width - row) / 2.f + place / 2.f;
    for (int i = 0; i < kChallengeCodeLength; ++i) {
        auto* box = engine::LayerColor::create(kPlaceColor, place, place * 1.25f);
        box->setIgnoreAnchorPointForPosition(false);
        box->setAnchorPoint(Vec2(0.5f, 0.5f));
        box->setPosition(x, size.height * kPlacesY);
        _panel->addChild(box, 1, kPlaceTags + i);
        if (engine::Label* letter = engine::Label::createWithBMFont(
                "fonts/store.fnt", "", engine::TextHAlignment::CENTER)) {
            letter->setColor(kBodyColor);
            letter->setAnchorPoint(Vec2(0.5f, 0.5f));
            letter->setScale(1.3f);
            box->addChild(letter, 1, kPlaceLabelTag);
            ZunNode::setPositionRelative(letter, 0.5f, 0.5f);
        }
        x += place + (i == 3 ? groupGap : gap);
    }
    // Marks the first place as the next one before anything has been typed.
    showCode("");
}

void ChallengeEntryDialog::buildPad() {
    if (!_panel)
        return;
    const engine::Size size = _panel->getContentSize();
    const float key = size.width * 0.13f;
    const float step = size.width * 0.145f;
    // Centre of the first column: 0.5 - 0.145 * 2.5 = 0.1375 of the width. Keys 0.13 wide in steps
    // of 0.145 leave 0.015 between neighbours.
    const float left = size.width / 2.f - step * (kPadColumns - 1) / 2.f;
    const float fontSize = 30.f * ZunNode::getPtmScale();
    const auto onTouch = touchHandler();
    // The code's characters row by row, then the key that takes the last one away.
    for (int i = 0; i <= kChallengeAlphabetSize; ++i) {
        // The loop runs one index past the alphabet for the erase key, so kChallengeAlphabet must
        // not be read when this is true.
        const bool erase = i == kChallengeAlphabetSize;
        const std::string title = erase ? "" : std::string(1, kChallengeAlphabet[i]);
        WobleButton* button =
            erase ? createUiButton("btnback", "btnback", "", engine::ui::TextureResType::PLIST,
                                   onTouch, kDeleteButton)
                  : createUiButton("btnbg3off", "btnbg3off", "", engine::ui::TextureResType::PLIST,
                                   onTouch, kKeyButton, title, "fonts/button.fnt", fontSize);
        if (!button)
            continue;
        if (erase)
            button->setScale9Enabled(false);
        button->setContentSize(engine::Size(key, key));
        // The name carries the character: touchEvent() inserts it into the entry, and getKey()
        // finds the key by it.
        button->setName(title);
        _panel->addChild(button, 1);
        // Rows fill from the left: i = 8 lands in column 2 of row 1, at 0.4275 of the panel's
        // width and 0.502 of its height.
        const int column = i % kPadColumns;
        const int rowIndex = i / kPadColumns;
        button->setPosition(
            left + step * static_cast<float>(column),
            size.height * (kFirstPadRowY - kPadRowStep * static_cast<float>(rowIndex)));
    }
    PopUpParts::addPanelTextButton(_panel, "btnbg1off", "btnbgbw", kPlayButton,
                                   Translation::text(TextId::PlayAction), 0.5f, onTouch);
}

engine::Node* ChallengeEntryDialog::getKey(char c) const {
    if (!_panel)
        return nullptr;
    for (engine::Node* child : _panel->getChildren()) {
        if (child->getTag() == kKeyButton && child->getName() == std::string(1, c))
            return child;
    }
    return nullptr;
}

std::string ChallengeEntryDialog::getCode() const {
    return _entry ? _entry->getText() : std::string();
}

// Redraws every place from the whole code, so typing and erasing need no separate handling. With
// three characters, places 0 to 2 show them, place 3 is highlighted and the rest go blank; a full
// code highlights none, as no index equals its length.
void ChallengeEntryDialog::showCode(const std::string& code) {
    if (!_panel)
        return;
    for (int i = 0; i < kChallengeCodeLength; ++i) {
        auto* box = dynamic_cast<engine::LayerColor*>(_panel->getChildByTag(kPlaceTags + i));
        if (!box)
            continue;
        // The place the next character goes to stands out.
        const engine::Color4B color =
            i == static_cast<int>(code.size()) ? kNextPlaceColor : kPlaceColor;
        box->setColor(engine::Color3B(color.r, color.g, color.b));
        auto* letter = dynamic_cast<engine::Label*>(box->getChildByTag(kPlaceLabelTag));
        if (!letter)
            continue;
        letter->setString(i < static_cast<int>(code.size()) ? std::string(1, code[i]) : "");
        // The character takes most of its place's height, never more.
        const float height = letter->getContentSize().height;
        const float room = box->getContentSize().height * 0.72f;
        // Worked out from the text's own height, so repeated calls do not add up; a height of zero
        // falls back to 1 instead of being divided by. The width is fitted afterwards because it
        // has to start from this scale.
        letter->setScale(height > 0.f ? room / height : 1.f);
        ZunNode::fitWidth(letter, box->getContentSize().width * 0.9f);
    }
    // The grey look follows the code's length alone; lookUp() checks the text itself, since a
    // submit from the entry does not come through this button.
    if (auto* play = dynamic_cast<engine::ui::Button*>(_panel->getChildByTag(kPlayButton)))
        setGrayButton(play, static_cast<int>(code.size()) != kChallengeCodeLength);
}

void ChallengeEntryDialog::postShowHideHandler(DialogState::Type state) {
    if (state == DialogState::Show || state == DialogState::Unhide)
        setDialogTouchEnabled(true, 0.1f);
}

// The local checks come before the request: a lookup already under way, the form of the code, then
// the player's id, where 0 is treated as no connection.
void ChallengeEntryDialog::lookUp() {
    if (_waiting || !_entry)
        return;
    const std::string code = _entry->getText();
    if (!isChallengeCode(code)) {
        setStatus(Translation::text(TextId::CodeMalformed));
        return;
    }
    const int uid = ZUNUserData::getInstance()->getIntForKey("uid", 0);
    if (uid == 0) {
        setStatus(Translation::text(TextId::NoConnection));
        return;
    }
    // Set before the request goes out, because onNotification() drops an answer that arrives while
    // the flag is false.
    _waiting = true;
    setStatus(Translation::text(TextId::LookingUpCode));
    sendChallengeGet(uid, code);
}

// Takes an answer only if this pop-up is waiting and the name fits; a missing "data" value is
// passed on as an empty body.
void ChallengeEntryDialog::onNotification(engine::EventCustom* event) {
    auto* n = static_cast<Notification*>(event);
    if (!_waiting || n->name != NotificationName::ChallengeGet)
        return;
    auto it = n->values.find("data");
    onAnswer(n->code, it != n->values.end() ? it->second.asString() : std::string());
}

// The flag is cleared first, whatever the answer, so that a refused code can be corrected and
// looked up again.
void ChallengeEntryDialog::onAnswer(int code, const std::string& body) {
    _waiting = false;
    ChallengeAnswer answer;
    if (!readChallengeAnswer(code, body, answer)) {
        setStatus(Translation::text(
            challengeRefusalText(challengeRefusalOf(code, body), TextId::ChallengeServerTrouble)));
        return;
    }
    // The answer is a local variable, so its board is still there after close(). If no main dialog
    // is found, the pop-up just closes.
    close();
    if (auto* menu = dynamic_cast<MainDialog*>(getDialogByTag(DialogTag::MainDialog)))
        menu->openChallengeBoard(answer.board);
}

std::string ChallengeEntryDialog::getStatus() const {
    auto* status =
        _panel ? dynamic_cast<engine::Label*>(_panel->getChildByTag(kStatusTag)) : nullptr;
    return status ? status->getString() : std::string();
}

void ChallengeEntryDialog::setStatus(const std::string& text) {
    auto* status =
        _panel ? dynamic_cast<engine::Label*>(_panel->getChildByTag(kStatusTag)) : nullptr;
    if (!status)
        return;
    status->setString(text);
    // Back to the full scale first, so that the fit for a long message is not carried over to a
    // shorter one.
    status->setScale(kStatusScale);
    ZunNode::fitWidth(status, _panel->getContentSize().width * 0.86f);
}

void ChallengeEntryDialog::touchEvent(engine::Ref* sender,
                                      engine::ui::Widget::TouchEventType type) {
    engine::Node* node = endedTouchNode(sender, type);
    if (!node || !_entry)
        return;
    SndProcessor::getInstance()->playClick();
    switch (node->getTag()) {
        case kKeyButton:
            _entry->insertText(node->getName());
            break;
        case kDeleteButton:
            _entry->deleteBackward();
            break;
        case kPlayButton:
            lookUp();
            break;
        case kCloseButton:
            close();
            break;
        default:
            break;
    }
}

void ChallengeEntryDialog::close() {
    setStates(DialogState::Close, DialogState::Close);
    setPositions(DialogPosition::Current, DialogPosition::Below);
    run();
}

/*
 * Edits one seat's name in a text entry and hands the result to storage and to the running board.
 * setSeat keeps the starting name, updateme builds the panel and then the buttons over successive
 * calls, and the entry reports changes to showTyped, which rewrites the visible line. Return and
 * the OK button both end in save, which stores the text, passes the stored name to
 * TurnPlay::renamePlayer and closes. The entry pointer is null until the panel is built and again
 * after closing, so the methods test it before use.
 */
#include "dialogs/TurnNameDialog.h"

#include "content/SndProcessor.h"
#include "content/TextIds.h"
#include "content/ThemeConfig.h"
#include "content/Translation.h"
#include "dialogs/GameDialog.h"
#include "dialogs/PopUpParts.h"
#include "dialogs/TurnPlay.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/ui/TextEntry.h"
#include "game/PlayersChoice.h"
#include "gfxextensions/ZunNode.h"
#include "widgets/UiButton.h"
#include "widgets/WobleButton.h"

namespace {

const engine::Color3B kBodyColor(96, 56, 32);
const engine::Color4B kFieldColor(255, 255, 255, 255);
constexpr float kNameScale = 0.9f;
// A caret after the typed text shows where the next letter goes.
constexpr const char* kCaret = "|";

using engine::Vec2;

}  // namespace

TurnNameDialog* TurnNameDialog::create(engine::Ref* target, DialogCallback callback, int tag) {
    return finishCreatePopUp(new TurnNameDialog(), target, callback, tag);
}

// Works before and after the panel exists: the name is kept for buildPanel, and an entry already
// built takes it at once. Clearing the closing flag lets save and close act again.
void TurnNameDialog::setSeat(int seat, const std::string& name) {
    _seat = seat;
    _name = name;
    _closing = false;
    if (_entry)
        _entry->setText(name);
}

// An empty result can also mean that there is no entry, either before the panel is built or after
// close.
std::string TurnNameDialog::getTyped() const {
    return _entry ? _entry->getText() : std::string();
}

void TurnNameDialog::onEnter() {
    Dialog::onEnter();
    scheduleContentBuild();
}

// Each call does one step. Counting from 0, the first call adds nothing, the second builds the
// panel, the third the buttons, and the fourth ends the build and returns before the increment.
// The panel comes first because the buttons are placed on it.
void TurnNameDialog::updateme(float) {
    switch (_buildStep) {
        case 0:
            break;
        case 1:
            buildPanel();
            break;
        case 2:
            buildButtons();
            break;
        default:
            finishContentBuild();
            return;
    }
    ++_buildStep;
}

void TurnNameDialog::buildPanel() {
    _panel = PopUpParts::addCentredPanel(
        this, PopUpParts::createPanel(ThemeConfig::getInstance()->getBg1(), 0.86f, 0.44f));
    if (!_panel)
        return;
    PopUpParts::addPlainCloseButton(_panel, touchHandler());
    PopUpParts::addPanelLabel(_panel, "fonts/button.fnt",
                              Translation::text(TextId::PlayerNameTitle), kTitleTag, 1.f,
                              Vec2(0.5f, 0.86f), 0.66f);
    // A white line where the name is typed.
    const engine::Size size = _panel->getContentSize();
    auto* field = engine::LayerColor::create(kFieldColor, size.width * 0.78f, size.height * 0.2f);
    // With this off the anchor counts, so the position below is the centre of the line.
    field->setIgnoreAnchorPointForPosition(false);
    field->setAnchorPoint(Vec2(0.5f, 0.5f));
    field->setPosition(size.width * 0.5f, size.height * 0.63f);
    _panel->addChild(field, 1, kFieldTag);
    // The label starts empty and showTyped fills it. Its tag equals the title's, 1, but it is
    // looked up among the field's children, not the panel's.
    if (engine::Label* name = engine::Label::createWithBMFont("fonts/store.fnt", "",
                                                              engine::TextHAlignment::CENTER)) {
        name->setColor(kBodyColor);
        name->setAnchorPoint(Vec2(0.5f, 0.5f));
        field->addChild(name, 1, kFieldLabelTag);
        ZunNode::setPositionRelative(name, 0.5f, 0.5f);
    }
    if (engine::Label* hint = PopUpParts::addPanelLabel(
            _panel, "fonts/store.fnt",
            textWith(TextId::PlayerNameHint, std::to_string(kTurnNameCharacters)), kHintTag, 0.6f,
            Vec2(0.5f, 0.45f)))
        hint->setColor(kBodyColor);
    _entry = engine::ui::TextEntry::createForAnyText(kTurnNameCharacters);
    // Both handlers are attached before the starting name goes in, so a change raised by setText
    // already reaches showTyped.
    _entry->onChanged = [this](const std::string& text) { showTyped(text); };
    _entry->onSubmit = [this](const std::string&) { save(); };
    addChild(_entry);
    _entry->setText(_name);
}

void TurnNameDialog::buildButtons() {
    if (!_panel)
        return;
    PopUpParts::addPanelTextButton(_panel, "btnbg3off", "", kCancelButton,
                                   Translation::text(TextId::Cancel), 0.27f, touchHandler());
    PopUpParts::addPanelTextButton(_panel, "btnbg1off", "", kOkButton,
                                   Translation::text(TextId::Ok), 0.73f, touchHandler());
}

void TurnNameDialog::showTyped(const std::string& text) {
    engine::Node* field = _panel ? _panel->getChildByTag(kFieldTag) : nullptr;
    auto* label =
        field ? dynamic_cast<engine::Label*>(field->getChildByTag(kFieldLabelTag)) : nullptr;
    if (!label)
        return;
    label->setString(text + kCaret);
    // The full scale is set again on each change because an earlier, longer text may have left the
    // label shrunk.
    label->setScale(kNameScale);
    ZunNode::fitWidth(label, field->getContentSize().width * 0.92f);
}

void TurnNameDialog::postShowHideHandler(DialogState::Type state) {
    if (state == DialogState::Show || state == DialogState::Unhide)
        setDialogTouchEnabled(true, 0.1f);
}

void TurnNameDialog::save() {
    if (_closing || !_entry)
        return;
    saveTurnPlayerName(_seat, _entry->getText());
    // The name is read back from storage instead of the entry, so the board shows the form that
    // was kept. Without a board or a turns game on it, only the stored name changes.
    if (auto* board = dynamic_cast<GameDialog*>(getDialogByTag(DialogTag::GameDialog)))
        if (TurnPlay* play = board->getTurnPlay())
            play->renamePlayer(_seat, turnPlayerName(_seat));
    close();
}

void TurnNameDialog::touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    engine::Node* node = endedTouchNode(sender, type);
    if (!node)
        return;
    SndProcessor::getInstance()->playClick();
    switch (node->getTag()) {
        case kOkButton:
            save();
            break;
        case kCancelButton:
        case kCloseButton:
            close();
            break;
        default:
            break;
    }
}

void TurnNameDialog::close() {
    if (_closing)
        return;
    // Set before the pop-up starts to leave, so a second press during the slide neither saves nor
    // closes again.
    _closing = true;
    // The entry lets go of the text input at once, not when the pop-up has slid away.
    if (_entry) {
        _entry->removeFromParent();
        _entry = nullptr;
    }
    setStates(DialogState::Close, DialogState::Close);
    setPositions(DialogPosition::Current, DialogPosition::Below);
    run();
}

/*
 * Shows the result of a finished challenge game, reports it to the backend and fills a table from
 * the answer. updateme() builds the parts step by step and leaves the table lines empty; once the
 * pop-up is shown, postShowHideHandler() calls send(), and the answer travels through
 * onNotification() and onAnswer() to showRows(). A scored game is submitted, while any other only
 * fetches the challenge. The build, the request and the handling of the answer all read
 * _challenge, so it must be filled before the header is built. _waiting holds back a second
 * request while one is open.
 */
#include "dialogs/ChallengeResultDialog.h"

#include "content/SndProcessor.h"
#include "content/TextIds.h"
#include "content/ThemeConfig.h"
#include "content/Translation.h"
#include "dialogs/Notification.h"
#include "dialogs/PopUpParts.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "framework/NotificationNames.h"
#include "framework/ZUNUserData.h"
#include "framework/ZunUtils.h"
#include "gfxextensions/ZunNode.h"
#include "widgets/UiButton.h"
#include "widgets/WobleButton.h"

namespace {

const engine::Color3B kBodyColor(96, 56, 32);
const engine::Color3B kOwnColor(150, 40, 10);
const engine::Color4B kOwnBand(255, 214, 150, 255);
constexpr float kRowScale = 0.65f;
constexpr float kStatusScale = 0.8f;
// Fractions of the panel's height: line i stands at 0.545 - 0.052 * i, so the third is at 0.441.
// The flag and the band in showRows() are sized from the same step.
constexpr float kFirstRowY = 0.545f;
constexpr float kRowStep = 0.052f;

using engine::Vec2;

}  // namespace

ChallengeResultDialog* ChallengeResultDialog::create(engine::Ref* target, DialogCallback callback,
                                                     int tag) {
    return finishCreatePopUp(new ChallengeResultDialog(), target, callback, tag);
}

void ChallengeResultDialog::onEnter() {
    Dialog::onEnter();
    listenForNotifications();
    scheduleContentBuild();
}

// Builds one part per call, with nothing in step 0. The panel has to come first, as the later
// steps return at once without it.
void ChallengeResultDialog::updateme(float) {
    switch (_buildStep) {
        case 0:
            break;
        case 1:
            buildPanel();
            break;
        case 2:
            buildHeader();
            break;
        case 3:
            buildRows();
            break;
        case 4:
            buildButtons();
            break;
        default:
            finishContentBuild();
            return;
    }
    ++_buildStep;
}

void ChallengeResultDialog::buildPanel() {
    _panel = PopUpParts::addCentredPanel(
        this, PopUpParts::createPanel(ThemeConfig::getInstance()->getBg1(), 0.92f, 0.8f));
}

void ChallengeResultDialog::buildHeader() {
    if (!_panel)
        return;
    PopUpParts::addPanelLabel(_panel, "fonts/button.fnt",
                              Translation::text(TextId::FriendChallenge), kTitleTag, 1.1f,
                              Vec2(0.5f, 0.935f));
    if (engine::Label* code = PopUpParts::addPanelLabel(_panel, "fonts/store.fnt",
                                                        spacedChallengeCode(_challenge.board.code),
                                                        kCodeTag, 1.f, Vec2(0.5f, 0.862f)))
        code->setColor(kBodyColor);
    const Vec2 places[3] = {Vec2(0.27f, 0.748f), Vec2(0.5f, 0.762f), Vec2(0.73f, 0.748f)};
    const float scales[3] = {0.85f, 0.95f, 0.85f};
    for (int i = 0; i < 3; ++i) {
        // With two stars earned, indices 0 and 1 take the "star" frame and index 2 takes "starbg".
        // The middle one is larger and slightly higher than its neighbours.
        const bool earned = i < _challenge.result.stars;
        engine::Sprite* star =
            engine::Sprite::createWithSpriteFrameName(earned ? "star" : "starbg");
        if (!star)
            continue;
        star->setScale(scales[i]);
        _panel->addChild(star, 5, kStarTags[i]);
        ZunNode::setPositionRelative(star, places[i]);
    }
}

void ChallengeResultDialog::buildRows() {
    if (!_panel)
        return;
    if (engine::Label* status = PopUpParts::addPanelLabel(_panel, "fonts/store.fnt", "", kStatusTag,
                                                          kStatusScale, Vec2(0.5f, 0.625f)))
        status->setColor(kBodyColor);
    // One line per result, filled when the backend answers.
    for (int i = 0; i < kRows; ++i) {
        engine::Node* line = engine::Node::create();
        _panel->addChild(line, 1, kRowTags[i]);
        ZunNode::setPositionRelative(line, 0.5f, kFirstRowY - kRowStep * static_cast<float>(i));
    }
    setStatus(Translation::text(_challenge.scored ? TextId::Sending : TextId::FirstGameCounts));
}

void ChallengeResultDialog::buildButtons() {
    if (!_panel)
        return;
    const auto onTouch = touchHandler();
    PopUpParts::addPanelTextButton(_panel, "btnbg1off", "", kMenuButton,
                                   Translation::text(TextId::Menu), 0.72f, onTouch);
    // Stays hidden until a request cannot be made or fails in a way worth repeating; send() and
    // onAnswer() find it by its tag.
    if (WobleButton* retry =
            PopUpParts::addPanelTextButton(_panel, "btnbg1off", "btnbgbw", kRetryButton,
                                           Translation::text(TextId::TryAgain), 0.27f, onTouch))
        retry->setVisible(false);
}

// Show and Unhide are handled alike, so the sounds, the star effects and the request follow both.
// A star node that is missing loses only its wobble; its sound still plays.
void ChallengeResultDialog::postShowHideHandler(DialogState::Type state) {
    if (state != DialogState::Show && state != DialogState::Unhide)
        return;
    setDialogTouchEnabled(true, 0.1f);
    SndProcessor* sound = SndProcessor::getInstance();
    sound->playSound(kSndWinFanfare);
    const int starSounds[3] = {kSndWinStar1, kSndWinStar2, kSndWinStar3};
    for (int i = 0; i < 3 && i < _challenge.result.stars; ++i) {
        if (_panel) {
            if (engine::Node* star = _panel->getChildByTag(kStarTags[i]))
                ZunUtils::elasticWoble(star);
        }
        sound->playSound(starSounds[i]);
    }
    send();
}

// Serves both the first showing and the Try again button. While an answer is awaited it does
// nothing, so repeated taps do not send the result twice.
void ChallengeResultDialog::send() {
    if (_waiting)
        return;
    const int uid = ZUNUserData::getInstance()->getIntForKey("uid", 0);
    if (uid == 0) {
        // Without a player the backend knows, nothing can be sent: say so, keep the result.
        setStatus(Translation::text(TextId::NoConnection));
        if (_panel) {
            if (engine::Node* retry = _panel->getChildByTag(kRetryButton))
                retry->setVisible(true);
        }
        return;
    }
    _waiting = true;
    setStatus(Translation::text(_challenge.scored ? TextId::Sending : TextId::FirstGameCounts));
    // A game that is not scored is not submitted; it asks for the challenge instead, and that
    // answer fills the same table.
    if (_challenge.scored)
        sendChallengeSubmit(uid, _challenge.board.code, _challenge.play);
    else
        sendChallengeGet(uid, _challenge.board.code);
}

void ChallengeResultDialog::onNotification(engine::EventCustom* event) {
    auto* n = static_cast<Notification*>(event);
    // The expected name depends on the same scored flag that chose the request in send(). The two
    // choices must change together, or the answer is dropped and _waiting stays set.
    if (!_waiting || n->name != (_challenge.scored ? NotificationName::ChallengeSubmit
                                                   : NotificationName::ChallengeGet))
        return;
    auto it = n->values.find("data");
    onAnswer(n->code, it != n->values.end() ? it->second.asString() : std::string());
}

// Clears _waiting before anything else, so that a retry gets past the check in send().
void ChallengeResultDialog::onAnswer(int code, const std::string& body) {
    _waiting = false;
    ChallengeAnswer answer;
    engine::Node* retry = _panel ? _panel->getChildByTag(kRetryButton) : nullptr;
    if (!readChallengeAnswer(code, body, answer)) {
        const ChallengeRefusal refusal = challengeRefusalOf(code, body);
        setStatus(Translation::text(challengeRefusalText(refusal, TextId::ResultNotAccepted)));
        // A result that did not reach the backend can be sent again; a refused one cannot.
        if (retry)
            retry->setVisible(isWorthRetrying(refusal));
        return;
    }
    if (retry)
        retry->setVisible(false);
    // A place is announced only if this game was scored, the backend kept it and a row is marked
    // as the player's own; place stays 0 without such a row. In the other cases the status says
    // that the first game counts.
    const bool counted = _challenge.scored && answer.kept;
    int place = 0;
    for (const ChallengeRow& row : answer.rows) {
        if (row.own)
            place = row.place;
    }
    if (counted && place > 0)
        setStatus(ZunUtils::string_format(Translation::text(TextId::ChallengePlace), place,
                                          answer.players));
    else
        setStatus(Translation::text(TextId::FirstGameCounts));
    showRows(answer);
}

// Rebuilds the table in the order of the answer's rows. The pointers in shown and own lead into
// answer.rows, so they must not be kept beyond this call.
void ChallengeResultDialog::showRows(const ChallengeAnswer& answer) {
    if (!_panel)
        return;
    // The best results, and the player's own in the last line when it falls below them.
    std::vector<const ChallengeRow*> shown;
    const ChallengeRow* own = nullptr;
    for (const ChallengeRow& row : answer.rows) {
        if (row.own)
            own = &row;
        if (static_cast<int>(shown.size()) < kRows)
            shown.push_back(&row);
    }
    bool ownShown = false;
    for (const ChallengeRow* row : shown)
        ownShown = ownShown || row->own;
    // If the own row is the 14th and falls outside the first kRows, it replaces the last of them
    // but keeps its place number, so that line begins with 14. An own row already shown stays
    // where it is.
    if (own && !ownShown && !shown.empty())
        shown.back() = own;
    // The band is a child of the panel, not of a line, so clearing the lines would leave the old
    // one behind. _ownRow stays -1 when no own row is shown.
    _panel->removeChildByTag(kOwnMarkTag);
    _ownRow = -1;
    const engine::Size panel = _panel->getContentSize();
    for (int i = 0; i < kRows; ++i) {
        engine::Node* line = _panel->getChildByTag(kRowTags[i]);
        if (!line)
            continue;
        // Done before the check on the number of rows, so that lines the new answer does not fill
        // end up empty.
        line->removeAllChildren();
        if (i >= static_cast<int>(shown.size()))
            continue;
        const ChallengeRow& row = *shown[static_cast<size_t>(i)];
        std::string time;
        ZunUtils::getTimeMinSecTime(time, row.seconds);
        // The player's own line says "You" and stands on a band of its own colour; the
        // challenge's maker has the flag beside the name.
        const std::string name = row.own ? std::string(Translation::text(TextId::You))
                                         : ZunUtils::cutStringUtf8(row.name, 16);
        const engine::Color3B color = row.own ? kOwnColor : kBodyColor;
        // Place and name from the left, the score and the time in columns to the right.
        const struct {
            std::string text;
            float x;
            float anchor;
            float width;
        } cells[3] = {
            {ZunUtils::string_format("%d. %s", row.place, name.c_str()), 0.1f, 0.f, 0.44f},
            {std::to_string(row.total), 0.76f, 1.f, 0.15f},
            {time, 0.93f, 1.f, 0.15f}};
        for (int c = 0; c < 3; ++c) {
            engine::Label* cell = engine::Label::createWithBMFont("fonts/store.fnt", cells[c].text);
            if (!cell)
                continue;
            cell->setScale(kRowScale);
            ZunNode::fitWidth(cell, panel.width * cells[c].width);
            cell->setColor(color);
            cell->setAnchorPoint(Vec2(cells[c].anchor, 0.5f));
            line->addChild(cell, 1, c + 1);
            // The line's origin is at the panel's middle, so 0.5 is taken off each x: 0.1 becomes
            // -0.4 of the width. With the widths above, names get 0.1 to 0.54 of the panel, scores
            // 0.61 to 0.76 and times 0.78 to 0.93, which keeps the columns apart.
            cell->setPosition(panel.width * (cells[c].x - 0.5f), 0.f);
        }
        if (row.creator) {
            if (engine::Sprite* flag = engine::Sprite::createWithSpriteFrameName("flagmini")) {
                // Scales the picture to seven tenths of a line's height, whatever its own size.
                // Its place at 0.06 of the width is left of the text, which starts at 0.1.
                flag->setScale(panel.height * kRowStep * 0.7f / flag->getContentSize().height);
                line->addChild(flag, 1);
                flag->setPosition(panel.width * (0.06f - 0.5f), 0.f);
            }
        }
        if (row.own) {
            _ownRow = i;
            auto* band = engine::LayerColor::create(kOwnBand, panel.width * 0.9f,
                                                    panel.height * kRowStep * 0.92f);
            band->setIgnoreAnchorPointForPosition(false);
            band->setAnchorPoint(Vec2(0.5f, 0.5f));
            // Order 0 puts the band behind the lines, which have order 1. It can take over the
            // line's position as it is, because both are children of the panel.
            _panel->addChild(band, 0, kOwnMarkTag);
            band->setPosition(line->getPosition());
        }
    }
}

// Reads the table back from the labels by the cell tags 1 to 3 that showRows() gave them, so it
// returns the displayed text. Cells are joined with two spaces, lines without text are left out,
// and without a panel the list is empty.
std::vector<std::string> ChallengeResultDialog::getRows() const {
    std::vector<std::string> rows;
    for (int i = 0; i < kRows && _panel; ++i) {
        engine::Node* line = _panel->getChildByTag(kRowTags[i]);
        std::string text;
        for (int c = 1; line && c <= 3; ++c) {
            if (auto* cell = dynamic_cast<engine::Label*>(line->getChildByTag(c)))
                text += (c > 1 ? "  " : "") + cell->getString();
        }
        if (!text.empty())
            rows.push_back(text);
    }
    return rows;
}

std::string ChallengeResultDialog::getStatus() const {
    auto* status =
        _panel ? dynamic_cast<engine::Label*>(_panel->getChildByTag(kStatusTag)) : nullptr;
    return status ? status->getString() : std::string();
}

void ChallengeResultDialog::setStatus(const std::string& text) {
    auto* status =
        _panel ? dynamic_cast<engine::Label*>(_panel->getChildByTag(kStatusTag)) : nullptr;
    if (!status)
        return;
    status->setString(text);
    // Full scale again before fitting, or a short text would keep the reduced size of a longer one
    // before it.
    status->setScale(kStatusScale);
    ZunNode::fitWidth(status, _panel->getContentSize().width * 0.86f);
}

void ChallengeResultDialog::touchEvent(engine::Ref* sender,
                                       engine::ui::Widget::TouchEventType type) {
    engine::Node* node = endedTouchNode(sender, type);
    if (!node)
        return;
    SndProcessor::getInstance()->playClick();
    if (node->getTag() == kRetryButton)
        send();
    else if (node->getTag() == kMenuButton)
        backToMenu();
}

void ChallengeResultDialog::backToMenu() {
    PopUpParts::closeResultToMenu(this);
}

/*
 * Shows the result of a daily game, sends a scored try to the backend and fills in the day's
 * ranking. The panel is built in steps by updateme(), and the base class starts the show
 * transition once the build is finished. postShowHideHandler() then plays the effects and either
 * submits the try or, for a practice game, asks for the ranking straight away. Answers come back
 * through onNotification(), and a good submit answer leads on to the ranking request. Builders and
 * answer handlers share no label pointers: they meet through the child tags of _panel, so a label
 * must be built under its tag before text can be put into it.
 */
#include "dialogs/DailyResultDialog.h"

#include <rapidjson/document.h>

#include "content/SndProcessor.h"
#include "content/TextIds.h"
#include "content/ThemeConfig.h"
#include "content/Translation.h"
#include "dialogs/DialogTags.h"
#include "dialogs/Notification.h"
#include "dialogs/PopUpParts.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/platform/Clipboard.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "framework/NotificationNames.h"
#include "framework/ResultCodes.h"
#include "framework/ZUNApiService.h"
#include "framework/ZUNBackendRequest.h"
#include "framework/ZUNUserData.h"
#include "framework/ZunUtils.h"
#include "game/DailyShareText.h"
#include "game/DailyTries.h"
#include "gfxextensions/ZunNode.h"
#include "widgets/Effects.h"
#include "widgets/ForgottenPetsRow.h"
#include "widgets/UiButton.h"

namespace {

constexpr int kSoundWin = kSndWinFanfare;
constexpr int kSoundStars[3] = {kSndWinStar1, kSndWinStar2, kSndWinStar3};
const engine::Color3B kBodyColor(96, 56, 32);
// The widest a line of text may be, of the panel's width.
constexpr float kTextWidth = 0.86f;
// The status and row scales are used twice: when the label is built and again when its text
// changes, so that each new text is fitted from the full scale and not from the last shrunken one.
constexpr float kStatusScale = 0.85f;
constexpr float kRowScale = 0.65f;
constexpr float kNoteScale = 0.6f;
constexpr float kGradeCaptionScale = 0.4f;
// The backend's error for a daily result after the day's first (its HTTP status, negated).
constexpr int kAlreadyRanked = -409;

using engine::Vec2;

// Scales a one-line label down from its usual scale when its text is wider than maxWidth.
void fitToWidth(engine::Label* label, float scale, float maxWidth) {
    if (!label)
        return;
    // The content size does not include the label's own scale, so the drawn width has to be worked
    // out. With a label 1200 wide, a scale of 0.85 and a limit of 860, the drawn width is 1020 and
    // the new scale is 0.85 * 860 / 1020, about 0.717, which draws 860 wide. An empty text has
    // width 0 and keeps the usual scale.
    const float width = label->getContentSize().width * scale;
    label->setScale(width > maxWidth && width > 0.f ? scale * maxWidth / width : scale);
}

// Returns null when the label cannot be created, so callers test the result before they colour or
// hide it. The tag is how later code finds the label again.
engine::Label* addLabel(engine::Node* panel, const char* font, const std::string& text, int tag,
                        float scale, const Vec2& at) {
    engine::Label* label =
        engine::Label::createWithBMFont(font, text, engine::TextHAlignment::CENTER);
    if (!label)
        return nullptr;
    // One line, within the panel's inner width.
    fitToWidth(label, scale, panel->getContentSize().width * kTextWidth);
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    panel->addChild(label, 1, tag);
    ZunNode::setPositionRelative(label, at);
    return label;
}

// An icon with its value to the right, as in the board's counter bar.
void addIconValue(engine::Node* panel, const std::string& frame, const std::string& value, int tag,
                  const Vec2& at) {
    engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName(frame);
    if (!icon)
        return;
    icon->setScale(0.9f);
    panel->addChild(icon, 1, tag);
    ZunNode::setPositionRelative(icon, at);
    engine::Label* label = engine::Label::createWithBMFont("fonts/store.fnt", value);
    if (!label)
        return;
    label->setAnchorPoint(Vec2(0.f, 0.5f));
    label->setScale(1.2f);
    label->setColor(kBodyColor);
    // The label hangs on the icon, not on the panel: it moves with the icon and takes on its
    // scale, so 1.2 is drawn as 1.2 * 0.9 = 1.08. Its place is given in parts of the icon's size,
    // and 1.15 puts its left edge just past the icon's right side.
    icon->addChild(label, 0, 1);
    ZunNode::setPositionRelative(label, 1.15f, 0.45f);
}

}  // namespace

DailyResultDialog* DailyResultDialog::create(engine::Ref* target, DialogCallback callback,
                                             int tag) {
    return finishCreatePopUp(new DailyResultDialog(), target, callback, tag);
}

// The base class goes first because it sets up the touch blocking. The notification listener is
// dropped in Dialog::onExit(), so it has to be registered on each entry. The build request does
// nothing once the content is built, so entering again does not add a second panel.
void DailyResultDialog::onEnter() {
    Dialog::onEnter();
    listenForNotifications();
    scheduleContentBuild();
}

void DailyResultDialog::updateme(float) {
    // One step is done per tick, which spreads the work over several frames. Step 0 only lets a
    // tick pass, steps 1 to 4 build, and step 5 ends the build. The panel must come first since
    // the other builders add to it.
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
            buildStatistics();
            break;
        case 4:
            buildMemory();
            buildButtons();
            break;
        default:
            // The return skips the increment below: finishContentBuild() has just set _buildStep
            // to its final value, and adding one would change it.
            finishContentBuild();
            return;
    }
    ++_buildStep;
}

void DailyResultDialog::buildPanel() {
    // The other builders and the answer handlers check _panel for null, so without a panel they
    // leave the content out instead of failing.
    _panel = PopUpParts::addCentredPanel(
        this, PopUpParts::createPanel(ThemeConfig::getInstance()->getBg1(), 0.92f, 0.86f));
}

void DailyResultDialog::buildHeader() {
    if (!_panel)
        return;
    addLabel(_panel, "fonts/button.fnt", Translation::text(TextId::Daily), kTitleTag, 1.1f,
             Vec2(0.5f, 0.939f));
    if (engine::Label* date = addLabel(_panel, "fonts/store.fnt", utcDateText(_daily.board.day),
                                       kDateTag, 0.9f, Vec2(0.5f, 0.87f)))
        date->setColor(kBodyColor);
    // Left of the middle: the memory grade stands to their right.
    const Vec2 places[3] = {Vec2(0.23f, 0.762f), Vec2(0.46f, 0.775f), Vec2(0.69f, 0.762f)};
    const float scales[3] = {0.9f, 1.f, 0.9f};
    for (int i = 0; i < 3; ++i) {
        // Stars are filled from the left: with 2 stars, indices 0 and 1 get the full picture and
        // index 2 the empty one. Both kinds carry the same tag for their place, so the win effect
        // finds them by index.
        const bool earned = i < _daily.result.stars;
        engine::Sprite* star =
            engine::Sprite::createWithSpriteFrameName(earned ? "star" : "starbg");
        // A missing picture leaves only its own place empty; the others are still added.
        if (!star)
            continue;
        star->setScale(scales[i]);
        _panel->addChild(star, 5, kStarTags[i]);
        ZunNode::setPositionRelative(star, places[i]);
    }
}

void DailyResultDialog::buildStatistics() {
    if (!_panel)
        return;
    std::string time;
    ZunUtils::getTimeMinSecTime(time, _daily.timePlayed);
    addIconValue(_panel, "moves", std::to_string(_daily.result.moves), kMovesTag,
                 Vec2(0.24f, 0.687f));
    addIconValue(_panel, "watchmini", time, kTimeTag, Vec2(0.6f, 0.687f));

    // The label starts empty but must exist before setStatus() is called further down, because
    // setStatus() looks it up by tag and does nothing when it is missing.
    if (engine::Label* status =
            addLabel(_panel, "fonts/store.fnt", "", kStatusTag, kStatusScale, Vec2(0.5f, 0.625f)))
        status->setColor(kBodyColor);
    const std::string streak =
        ZunUtils::string_format(Translation::text(TextId::Streak), _daily.streak);
    if (engine::Label* label =
            addLabel(_panel, "fonts/store.fnt", streak, kStreakTag, 0.8f, Vec2(0.5f, 0.445f)))
        label->setColor(engine::Color3B(200, 80, 20));
    if (engine::Label* copied =
            addLabel(_panel, "fonts/store.fnt", Translation::text(TextId::Copied), kCopiedTag, 0.7f,
                     Vec2(0.5f, 0.21f))) {
        copied->setColor(engine::Color3B(0, 128, 21));
        // Built with the panel but kept hidden; share() shows it after a successful copy.
        copied->setVisible(false);
    }
    // Empty rows are set out in advance and filled by onRankingAnswer(). With a step of 0.04 they
    // stand at heights 0.572, 0.532 and 0.492 of the panel.
    for (int i = 0; i < kRankingRows; ++i) {
        if (engine::Label* row =
                addLabel(_panel, "fonts/store.fnt", "", kRankingRowTags[i], kRowScale,
                         Vec2(0.5f, 0.572f - 0.04f * static_cast<float>(i))))
            row->setColor(kBodyColor);
    }
    if (_daily.scored) {
        // The text is set before anything is sent: submit() runs only after the show transition,
        // and the status should not be blank until then.
        setStatus(Translation::text(TextId::Sending));
        return;
    }
    // A practice game says why it has no place of its own, in up to two lines where the
    // copy note of a scored game goes.
    if (engine::Label* note = engine::Label::createWithBMFont(
            "fonts/store.fnt", Translation::text(TextId::DailyPractice),
            engine::TextHAlignment::CENTER)) {
        note->setScale(kNoteScale);
        // The wrap width is measured before scaling, so it is divided by the scale. On a panel 600
        // wide the text may take 516; 516 / 0.6 = 860 is passed in, and at scale 0.6 that draws
        // 516 wide again.
        note->setMaxLineWidth(_panel->getContentSize().width * kTextWidth / kNoteScale);
        note->setColor(kBodyColor);
        note->setAnchorPoint(Vec2(0.5f, 0.5f));
        _panel->addChild(note, 1, kPracticeTag);
        ZunNode::setPositionRelative(note, 0.5f, 0.205f);
    }
}

void DailyResultDialog::buildMemory() {
    // A grade below 0 leaves out the forgotten pets as well as the grade, since both come from the
    // same game record.
    if (!_panel || _daily.grade < 0)
        return;
    const engine::Size panelSize = _panel->getContentSize();
    // Beside the stars: the grade's caption over its number, as on every game's result.
    engine::Node* grade = engine::Node::create();
    // An invisible box a fifth of the panel wide and a tenth high. Caption and number are placed
    // relative to it, so the pair can be moved by changing the box alone.
    grade->setContentSize(engine::Size(0.2f * panelSize.width, 0.1f * panelSize.height));
    grade->setAnchorPoint(Vec2(0.5f, 0.5f));
    _panel->addChild(grade, 5, kGradeTag);
    ZunNode::setPositionRelative(grade, 0.875f, 0.765f);
    if (engine::Label* caption = engine::Label::createWithBMFont(
            "fonts/store.fnt", Translation::text(TextId::MemoryGrade),
            engine::TextHAlignment::CENTER)) {
        caption->setAnchorPoint(Vec2(0.5f, 0.5f));
        PopUpParts::fitCaption(caption, kGradeCaptionScale, grade->getContentSize().width);
        caption->setColor(kBodyColor);
        grade->addChild(caption, 1, 1);
        ZunNode::setPositionRelative(caption, 0.5f, 0.85f);
    }
    if (engine::Label* number = engine::Label::createWithBMFont(
            "fonts/button.fnt", std::to_string(_daily.grade), engine::TextHAlignment::CENTER)) {
        number->setAnchorPoint(Vec2(0.5f, 0.5f));
        number->setScale(1.1f);
        grade->addChild(number, 1, 2);
        ZunNode::setPositionRelative(number, 0.5f, 0.25f);
    }

    // The pets forgotten in the day's game, or a line that none was.
    engine::Node* pets = engine::Node::create();
    pets->setContentSize(engine::Size(0.86f * panelSize.width, 0.15f * panelSize.height));
    pets->setAnchorPoint(Vec2(0.5f, 0.5f));
    _panel->addChild(pets, 1, kForgottenTag);
    ZunNode::setPositionRelative(pets, 0.5f, 0.338f);
    const engine::Size size = pets->getContentSize();
    const bool none = _daily.forgotten.empty();
    if (engine::Label* caption = engine::Label::createWithBMFont(
            "fonts/store.fnt",
            Translation::text(none ? TextId::DailyNothingForgotten : TextId::DailyForgotten),
            engine::TextHAlignment::CENTER)) {
        caption->setColor(kBodyColor);
        fitToWidth(caption, kRowScale, size.width);
        // With pets to show, the caption hangs from the top edge of the box and leaves the lower
        // 66 percent to the pictures. With none, it is centred on a point 0.6 of the way up, as
        // nothing stands below it.
        caption->setAnchorPoint(Vec2(0.5f, none ? 0.5f : 1.f));
        pets->addChild(caption, 1, kForgottenCaptionTag);
        ZunNode::setPositionRelative(caption, 0.5f, none ? 0.6f : 1.f);
    }
    // The list comes with the most often forgotten pets first, so cutting it at
    // kForgottenPetsShown drops the least frequent ones. The min keeps the end iterator inside a
    // shorter or empty list.
    const std::vector<ForgottenPet> shown(
        _daily.forgotten.begin(),
        _daily.forgotten.begin() + std::min<size_t>(_daily.forgotten.size(), kForgottenPetsShown));
    ForgottenPetsRow::add(pets, shown, engine::Rect(0.f, 0.f, size.width, 0.66f * size.height),
                          kForgottenPetTag);
}

void DailyResultDialog::buildButtons() {
    if (!_panel)
        return;
    const auto onTouch = touchHandler();
    PopUpParts::addPanelTextButton(_panel, "btnbg1off", "", kMenuButton,
                                   Translation::text(TextId::Menu), 0.72f, onTouch);
    WobleButton* shareButton =
        PopUpParts::addPanelTextButton(_panel, "btnbg1off", "btnbgbw", kShareButton,
                                       Translation::text(TextId::Share), 0.27f, onTouch);
    // A practice game is not the day's result: there is nothing to share.
    if (shareButton && !_daily.scored)
        setGrayButton(shareButton, true);
}

// The base class calls this at the end of every transition, hiding and closing included, so other
// states are turned away. After an Unhide the sounds and effects play again, while the flags in
// submit() and requestRanking() keep the requests from being repeated.
void DailyResultDialog::postShowHideHandler(DialogState::Type state) {
    if (state != DialogState::Show && state != DialogState::Unhide)
        return;
    // Dialog::run() switched input off for the transition, and it stays off until it is asked for
    // here. The short delay runs as an action on this dialog.
    setDialogTouchEnabled(true, 0.1f);
    SndProcessor* sound = SndProcessor::getInstance();
    sound->playSound(kSoundWin);
    // The loop stops at the earned stars and also at 3, which is the length of both the tag and
    // the sound array.
    for (int i = 0; i < 3 && i < _daily.result.stars; ++i) {
        if (_panel) {
            if (engine::Node* star = _panel->getChildByTag(kStarTags[i]))
                ZunUtils::elasticWoble(star);
        }
        sound->playSound(kSoundStars[i]);
    }
    if (_panel)
        PopUpParts::addPanelEffect(_panel, "particles/pa_win.plist");
    // A scored try asks for the ranking later, from onSubmitAnswer(), when its own result has been
    // dealt with. A practice game has nothing to send and asks at once.
    if (_daily.scored)
        submit();
    else
        requestRanking();
}

void DailyResultDialog::submit() {
    if (_submitted)
        return;
    // Set before the early return below, so a player without an id is not submitted again on
    // Unhide. The flag also opens onNotification() to submit answers.
    _submitted = true;
    const GameResult& r = _daily.result;
    DailySubmission submission;
    submission.day = _daily.board.day;
    submission.play.moves = r.moves;
    submission.play.badMatches = r.badMatches;
    submission.play.timePlayed = _daily.timePlayed;
    submission.play.doubleFlips = r.doubleFlips;
    submission.play.tripleFlips = r.tripleFlips;
    submission.play.quadroFlips = r.quadroFlips;
    // Kept until the backend has answered: without a connection it is sent later that day.
    savePendingDailySubmission(submission);
    // An id of 0, also the default when none is stored, means that nothing can be sent under the
    // player's name. The submission saved just above stays in place.
    const int uid = ZUNUserData::getInstance()->getIntForKey("uid", 0);
    if (uid == 0) {
        setStatus(Translation::text(TextId::NotRanked));
        return;
    }
    sendDailySubmission(uid, submission);
}

void DailyResultDialog::requestRanking() {
    const int uid = ZUNUserData::getInstance()->getIntForKey("uid", 0);
    // The ranking is asked for once per dialog at most. Without an id the flag stays false, so a
    // later call can still go through.
    if (_rankingAsked || uid == 0)
        return;
    _rankingAsked = true;
    sendBackendRequest(NotificationName::DailyLeaderboard, "daily/leaderboard/get",
                       {std::to_string(uid), std::to_string(_daily.board.day)}, {},
                       ZUNUserData::getInstance()->playerSecret());
}

void DailyResultDialog::onNotification(engine::EventCustom* event) {
    // The cast is unchecked and relies on the listener being registered for kNotificationEvent,
    // whose events are Notification objects.
    auto* n = static_cast<Notification*>(event);
    auto it = n->values.find("data");
    // An answer without data becomes an empty body, so the handlers still run and can react to the
    // code.
    const std::string body = it != n->values.end() ? it->second.asString() : std::string();
    // Notifications reach all listeners, so the name picks the kind of answer and the flags drop
    // answers to something this dialog has not asked for.
    if (n->name == NotificationName::DailySubmit && _daily.scored && _submitted)
        onSubmitAnswer(n->code, body);
    else if (n->name == NotificationName::DailyLeaderboard && _rankingAsked)
        onRankingAnswer(n->code, body);
}

void DailyResultDialog::onSubmitAnswer(int code, const std::string& body) {
    rapidjson::Document doc;
    // The order of the tests matters: the body is parsed into doc only when the code is 0, and
    // each member is looked up only after its parent is known to exist and to be an object.
    // RapidJSON asserts on a lookup in a value of the wrong type.
    const bool answered = code == 0 &&
                          ZUNApiService::getInstance()->checkResponseData(body, doc) == 0 &&
                          doc.HasMember("data") && doc["data"].IsObject() &&
                          doc["data"].HasMember("place") && doc["data"]["place"].IsInt64() &&
                          doc["data"].HasMember("players") && doc["data"]["players"].IsInt64();
    if (!answered) {
        // The main scene has settled the result by now: gone means the backend refused it;
        // still waiting means it is sent again (without a connection, once there is one).
        DailySubmission waiting;
        const bool refused = !loadPendingDailySubmission(waiting);
        // A request that reached no backend: no host, no connection, timed out, failed transfer.
        const bool offline = code <= ResultCode::HostNotFound && code >= ResultCode::TransferFailed;
        // Refused as a second result of the day: the first one is ranked, so the day's ranking
        // is shown beside the words that say so.
        const bool alreadyRanked =
            refused && ZUNApiService::getInstance()->checkResponseData(body, doc) == kAlreadyRanked;
        // The first match wins, from the most exact to the least: a second result of the day is
        // also a refusal and must be tested before it. A result that is still waiting while the
        // connection worked keeps the text for sending.
        setStatus(Translation::text(alreadyRanked ? TextId::AlreadyRanked
                                    : refused     ? TextId::Refused
                                    : offline     ? TextId::NotRanked
                                                  : TextId::Sending));
        // The words about the earlier result stay on screen when the ranking arrives, because
        // onRankingAnswer() changes the status for practice games only.
        if (alreadyRanked)
            requestRanking();
        return;
    }
    _place = static_cast<int>(doc["data"]["place"].GetInt64());
    _players = static_cast<int>(doc["data"]["players"].GetInt64());
    setStatus(ZunUtils::string_format(Translation::text(TextId::Place), _place, _players));
    // Asked after the submit answer and not alongside it, so that the list can already include
    // this result.
    requestRanking();
}

void DailyResultDialog::onRankingAnswer(int code, const std::string& body) {
    rapidjson::Document doc;
    // Any failure leaves the rows empty and the status as it was; the player sees no extra error
    // for the ranking.
    if (code != 0 || ZUNApiService::getInstance()->checkResponseData(body, doc) != 0 ||
        !doc.HasMember("data") || !doc["data"].IsObject() || !doc["data"].HasMember("list") ||
        !doc["data"]["list"].IsArray() || !_panel)
        return;
    const rapidjson::Value& data = doc["data"];
    // A practice game shows the place of the day's scored try, when the player has one.
    if (!_daily.scored && data.HasMember("place") && data["place"].IsInt64() &&
        data["place"].GetInt64() > 0 && data.HasMember("players") && data["players"].IsInt64()) {
        _place = static_cast<int>(data["place"].GetInt64());
        _players = static_cast<int>(data["players"].GetInt64());
        setStatus(ZunUtils::string_format(Translation::text(TextId::Place), _place, _players));
    }
    const rapidjson::Value& list = data["list"];
    // Entry i always goes to row i. A malformed entry leaves its row empty and does not pull the
    // next one up. A list longer than kRankingRows is cut, a shorter one leaves the last rows
    // blank.
    for (rapidjson::SizeType i = 0; i < list.Size() && i < kRankingRows; ++i) {
        const rapidjson::Value& entry = list[i];
        // An entry needs a name in n and at least two numbers in v, the place and the value shown
        // after the name. For example n "Ben" with v [1, 470] becomes "1. Ben  470".
        if (!entry.IsObject() || !entry.HasMember("n") || !entry["n"].IsString() ||
            !entry.HasMember("v") || !entry["v"].IsArray() || entry["v"].Size() < 2 ||
            !entry["v"][0].IsInt64() || !entry["v"][1].IsInt())
            continue;
        auto* row = dynamic_cast<engine::Label*>(_panel->getChildByTag(kRankingRowTags[i]));
        if (!row)
            continue;
        // Long names are cut so that a row stays on the panel.
        row->setString(ZunUtils::string_format(
            "%lld. %s  %d", static_cast<long long>(entry["v"][0].GetInt64()),
            ZunUtils::cutStringUtf8(entry["n"].GetString(), 16).c_str(), entry["v"][1].GetInt()));
        // The text has changed the label's width, so it is fitted again, starting from the full
        // row scale.
        fitToWidth(row, kRowScale, _panel->getContentSize().width * kTextWidth);
    }
}

// Reads the labels themselves, so it reports what is on screen. Empty rows are left out, which
// means an index in the returned list need not be the index of the row on the panel.
std::vector<std::string> DailyResultDialog::getRankingRows() const {
    std::vector<std::string> rows;
    for (int i = 0; i < kRankingRows && _panel; ++i) {
        auto* row = dynamic_cast<engine::Label*>(_panel->getChildByTag(kRankingRowTags[i]));
        if (row && !row->getString().empty())
            rows.push_back(row->getString());
    }
    return rows;
}

void DailyResultDialog::setStatus(const std::string& text) {
    // Without a panel or a status label the call has no effect, so the answer handlers can call it
    // without checking first.
    engine::Label* status =
        _panel ? dynamic_cast<engine::Label*>(_panel->getChildByTag(kStatusTag)) : nullptr;
    if (!status)
        return;
    status->setString(text);
    fitToWidth(status, kStatusScale, _panel->getContentSize().width * kTextWidth);
}

// Builds the text from the stored result alone, without looking at the scored flag or at the
// backend's place. share() is where practice games are turned away.
std::string DailyResultDialog::getShareText() const {
    DailyShare share;
    share.date = utcDateText(_daily.board.day);
    share.stars = _daily.result.stars;
    share.moves = _daily.result.moves;
    share.seconds = _daily.timePlayed;
    share.turns = _daily.turns;
    share.streak = _daily.streak;
    share.grade = _daily.grade;
    return dailyShareText(share);
}

void DailyResultDialog::share() {
    // The tests run in this order on purpose: a practice game never touches the clipboard, and the
    // note appears only when the copy has succeeded.
    if (!_daily.scored || !engine::Clipboard::setText(getShareText()) || !_panel)
        return;
    if (engine::Node* copied = _panel->getChildByTag(kCopiedTag)) {
        // A second tap may come while the note is still fading. The old fade is stopped and the
        // opacity set back to 255; after a finished fade the label would otherwise be shown fully
        // transparent. The note then stays for 1.5 seconds and fades for 0.4.
        copied->stopAllActions();
        copied->setVisible(true);
        copied->setOpacity(255);
        copied->runAction(engine::Sequence::create(
            {engine::DelayTime::create(1.5f), engine::FadeOut::create(0.4f)}));
    }
}

// Replaces the base version, so touches on this dialog's buttons are handled here and are not
// passed to the target's callback.
void DailyResultDialog::touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    engine::Node* node = endedTouchNode(sender, type);
    if (!node)
        return;
    SndProcessor::getInstance()->playClick();
    if (node->getTag() == kShareButton)
        share();
    else if (node->getTag() == kMenuButton)
        backToMenu();
}

void DailyResultDialog::backToMenu() {
    PopUpParts::closeResultToMenu(this);
}

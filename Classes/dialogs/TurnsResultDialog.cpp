/*
 * Builds the ranking pop-up in steps, one per updateme call: the panel, its title, a row for each
 * standing, then the two buttons. The rows are read from the TurnRules copy that setResult stored,
 * so the result has to be set before the build reaches the rows. Title and rows are skipped when
 * there is no panel. A press ends in touchEvent, which closes this pop-up and either hands the
 * board a new deal or has the board closed for the menu.
 */
#include "dialogs/TurnsResultDialog.h"

#include <algorithm>
#include <string>

#include "content/SndProcessor.h"
#include "content/TextIds.h"
#include "content/ThemeConfig.h"
#include "content/Translation.h"
#include "dialogs/BoardExit.h"
#include "dialogs/GameDialog.h"
#include "dialogs/PopUpParts.h"
#include "dialogs/TurnPlay.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "game/PlayersChoice.h"
#include "gfxextensions/ZunNode.h"
#include "widgets/UiButton.h"

namespace {
// Indexed by a standing's award, which addLines clamps to 0 to 3 so that the index stays inside
// these four colours.
const engine::Color3B kAwardColours[4] = {
    {176, 128, 0}, {110, 110, 120}, {150, 82, 30}, {70, 90, 150}};
const engine::Color3B kTextColour(60, 50, 45);

// Adds one vertically centred label, shrunk until it fits room in width and, if maxHeight is above
// 0, maxHeight in height. A text 200 wide and 50 high at scale 0.6 in a room of 100 gets 100 / 200
// = 0.5; with maxHeight 20 its 25 is still too high, so it ends at 20 / 50 = 0.4. Returns null
// when the label cannot be created.
engine::Label* addText(engine::Node* parent, const std::string& font, const std::string& text,
                       float x, float y, float anchorX, float room, float scale,
                       const engine::Color3B& colour, float maxHeight = 0.f) {
    engine::Label* label = engine::Label::createWithBMFont(font, text);
    if (!label)
        return nullptr;
    label->setAnchorPoint(engine::Vec2(anchorX, 0.5f));
    label->setPosition(x, y);
    label->setColor(colour);
    const float width = label->getContentSize().width;
    float fitted = width * scale > room && width > 0.f ? room / width : scale;
    // Two lines share a row: each keeps to its half, whatever the script's height.
    const float height = label->getContentSize().height;
    if (maxHeight > 0.f && height * fitted > maxHeight)
        fitted = maxHeight / height;
    label->setScale(fitted);
    parent->addChild(label, 1);
    return label;
}
}  // namespace

TurnsResultDialog* TurnsResultDialog::create(engine::Ref* target, DialogCallback callback,
                                             int tag) {
    return finishCreatePopUp(new TurnsResultDialog(), target, callback, tag);
}

void TurnsResultDialog::onEnter() {
    Dialog::onEnter();
    scheduleContentBuild();
}

// Rows are stacked downwards from 0.8 of the panel's height in steps of 0.135: the first is placed
// at 0.665, a fourth at 0.26. Everything inside a row is placed relative to that row.
void TurnsResultDialog::addLines() {
    if (!_panel)
        return;
    const engine::Size size = _panel->getContentSize();
    const float top = size.height * 0.8f;
    const float step = size.height * 0.135f;
    const std::vector<TurnStanding> standings = _turns.standings();
    for (std::size_t i = 0; i < standings.size(); ++i) {
        const TurnStanding& line = standings[i];
        // A standing carries the index of its player, which is not the same as its place in the
        // ranking.
        const TurnPlayer& player = _turns.players()[static_cast<std::size_t>(line.player)];
        auto* row = engine::Node::create();
        row->setName(kLineName);
        row->setContentSize(engine::Size(size.width, step));
        row->setPosition(0.f, top - step * static_cast<float>(i + 1));
        _panel->addChild(row, 1);
        const float mid = step / 2.f;
        addText(row, "fonts/button.fnt", std::to_string(line.place) + ".", size.width * 0.1f, mid,
                0.5f, size.width * 0.08f, 0.8f, kTextColour);
        if (engine::Sprite* picture =
                engine::Sprite::createWithSpriteFrameName(turnPetFrame(player.pet))) {
            const engine::Size frame = picture->getContentSize();
            // The longer side of the picture becomes 0.8 of the row's height; the inner 1 keeps an
            // empty frame from dividing by zero.
            picture->setScale(step * 0.8f / std::max(1.f, std::max(frame.width, frame.height)));
            picture->setPosition(size.width * 0.21f, mid);
            row->addChild(picture, 1);
        }
        // The name is centred 0.22 of a row above the middle and at most 0.42 high, so it stays
        // between 0.01 and 0.43 above it. The counts mirror this below the middle.
        addText(row, "fonts/button.fnt", TurnPlay::displayName(player), size.width * 0.29f,
                mid + step * 0.22f, 0.f, size.width * 0.36f, 0.6f, kTextColour, step * 0.42f);
        const std::string counts =
            std::string(Translation::text(TextId::Pairs)) + " " + std::to_string(player.pairs) +
            "   " + Translation::text(TextId::Misses) + " " + std::to_string(player.misses);
        addText(row, "fonts/store.fnt", counts, size.width * 0.29f, mid - step * 0.22f, 0.f,
                size.width * 0.36f, 0.6f, kTextColour, step * 0.4f);
        // Anchored at its right edge: from 0.91 it reaches left to 0.67 at most, clear of the name
        // column, which ends at 0.29 + 0.36 = 0.65.
        addText(row, "fonts/button.fnt", Translation::text(TextId::FirstAward + line.award),
                size.width * 0.91f, mid, 1.f, size.width * 0.24f, 0.55f,
                kAwardColours[std::clamp(line.award, 0, 3)]);
    }
}

// Step 0 does nothing but advance. The last step returns before the increment, after reporting the
// build as finished.
void TurnsResultDialog::updateme(float) {
    switch (_buildStep) {
        case 0:
            break;
        case 1:
            _panel = PopUpParts::addCentredPanel(
                this,
                PopUpParts::createPanelOrBlank(ThemeConfig::getInstance()->getBg1(), 0.94f, 0.62f));
            break;
        case 2:
            if (_panel) {
                const engine::Size size = _panel->getContentSize();
                addText(_panel, "fonts/button.fnt", Translation::text(TextId::Ranking),
                        size.width / 2.f, size.height * 0.87f, 0.5f, size.width * 0.8f, 1.f,
                        kTextColour);
            }
            break;
        case 3:
            addLines();
            break;
        case 4:
            PopUpParts::addPanelTextButton(_panel, "btnbg3off", "", kMenuButton,
                                           Translation::text(TextId::Menu), 0.27f, touchHandler());
            PopUpParts::addPanelTextButton(_panel, "btnbg3off", "", kPlayAgainButton,
                                           Translation::text(TextId::PlayAgain), 0.73f,
                                           touchHandler());
            finishContentBuild();
            return;
        default:
            return;
    }
    ++_buildStep;
}

void TurnsResultDialog::postShowHideHandler(DialogState::Type state) {
    if (state == DialogState::Show || state == DialogState::Unhide) {
        setDialogTouchEnabled(true, 0.1f);
        SndProcessor::getInstance()->playSound(kSndWinFanfare);
    }
}

void TurnsResultDialog::touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    engine::Node* node = endedTouchNode(sender, type);
    if (!node || (node->getTag() != kPlayAgainButton && node->getTag() != kMenuButton))
        return;
    SndProcessor::getInstance()->playClick();
    // The board may be absent, in which case the cast gives null and no reset is asked for.
    auto* board = dynamic_cast<GameDialog*>(getDialogByTag(DialogTag::GameDialog));
    // Tags left from an earlier transition would otherwise take part in this one; the play again
    // branch then sets its own.
    _preDeactivateTags.clear();
    _postActivateTags.clear();
    if (node->getTag() == kPlayAgainButton) {
        // The same players on a new deal of the same board, which lays out when it is active.
        if (board)
            board->setNeedReset(true);
        setPostActivateTags(DialogTag::GameDialog);
        setStates(DialogState::Close, DialogState::Close);
        setPositions(DialogPosition::Current, DialogPosition::Right);
        run();
        return;
    }
    setStates(DialogState::Close, DialogState::Close);
    setPositions(DialogPosition::Current, DialogPosition::Right);
    run();
    // This pop-up's own closing has been started by now; the board and the way to the menu are
    // left to the shared helper.
    closeBoardForMenu(this);
}

/*
 * Runs one board of memory cards, from its header, counters and cards to the result dialog that
 * follows. updateme builds the frame in steps; postShowHideHandler then deals a round through
 * resetGame and setupGame when one is due, and starts the clock. A touch released on a card passes
 * through flipCard and changeFlipState to the rules object, whose answer picks the next animation
 * or the handling of a match. The rules hold the states, counts and time, the nodes show them, and
 * a card's tag joins the two. Daily boards, challenges and games in turns share this path and
 * differ mainly in seed, clock and ending.
 */
#include "dialogs/GameDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "content/GameData.h"
#include "content/SndProcessor.h"
#include "content/TextIds.h"
#include "content/ThemeConfig.h"
#include "content/Translation.h"
#include "dialogs/BoardExit.h"
#include "dialogs/ChallengeResultDialog.h"
#include "dialogs/DailyResultDialog.h"
#include "dialogs/DialogTags.h"
#include "dialogs/PauseDialog.h"
#include "dialogs/TurnPlay.h"
#include "dialogs/TurnsResultDialog.h"
#include "dialogs/WinDialog.h"
#include "economy/CoinsManager.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Director.h"
#include "engine/base/RandomHelper.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "framework/Pref.h"
#include "framework/ZunUtils.h"
#include "game/BoardGrid.h"
#include "game/CardFaces.h"
#include "game/ChallengeCalls.h"
#include "game/DailyTries.h"
#include "game/FlipState.h"
#include "game/GameBooking.h"
#include "game/GameScoring.h"
#include "game/GravityMoves.h"
#include "game/MemoryReview.h"
#include "game/PerfectMemory.h"
#include "game/ProgressSeries.h"
#include "game/StarGrades.h"
#include "gfxextensions/ZunNode.h"
#include "photos/MyPetsSet.h"
#include "widgets/StateMarks.h"
#include "widgets/UiButton.h"

namespace {
constexpr int kHeaderTag = NodeTag::DialogPanel;
// Marks a face-up card with a tick or a cross a third of its size in its lower right corner,
// so the pet stays in view. A card turned by the orbit is drawn mirrored (its x scale is
// negative orbit scale), so the mark is mirrored back and placed in the other corner of the card's
// own space.
void markCard(engine::Node* card, StateMarks::Kind kind) {
    const engine::Size size = card->getContentSize();
    // The card looks mirrored when exactly one of the two scales is negative, so the sign of their
    // product tells it: a scale of 1 with an orbit scale of -1 gives -1.
    const bool mirrored = card->getScaleX() * card->getOrbitScaleX() < 0.f;
    // The mark's size follows the shorter side, so a card of 100 by 120 gets a mark of 36. The two
    // x fractions mirror each other (0.26 = 1 - 0.74), which puts the mark in the same corner on
    // the screen either way.
    StateMarks::put(card, kind, std::min(size.width, size.height) * 0.36f, mirrored ? 0.26f : 0.74f,
                    0.26f);
    if (engine::Node* mark = card->getChildByName(StateMarks::kName))
        mark->setScaleX(mirrored ? -1.f : 1.f);
}

// High-contrast card backs: the back darkened to this tint, framed in a light colour.
const engine::Color3B kHighContrastBackTint(70, 62, 58);
// showHighContrastBack finds a frame it drew earlier by this name and shows it again instead of
// stacking a second one on the card.
constexpr const char* kHighContrastFrameName = "high_contrast_frame";
constexpr float kCaptionScale = 0.55f;
constexpr const char* kCounterCaptionName = "counter_caption";
// Several of these tags share the value 1. They do not clash because each is looked up on a node
// of its own: the bar among the dialog's children, the icons among the bar's, the number among its
// icon's, and the flip tag among a card's actions.
constexpr int kCounterBarTag = 1;
constexpr int kMovesIconTag = 2;
constexpr int kClockIconTag = 3;
constexpr int kCounterLabelTag = 1;
constexpr int kFlipActionTag = 1;
// Both moves of a swap carry this tag, and onCardTouchEnded refuses a card while an action with it
// is running.
constexpr int kSwapActionTag = 99;
// Drawing order within the dialog: the board at 0, the counters at 1, the header above them, its
// line above the header, and the bar of the players taking turns one above that line.
constexpr int kHeaderZ = 999;
constexpr int kHeaderLineZ = 1000;
constexpr int kHeaderLineTag = 4;
constexpr float kHeaderHeight = 0.12f;  // of the safe height
// A landscape board's counters: a column beside the board, its size and the board's margins in
// fractions of the screen's height.
constexpr float kSideColumn = 0.3f;
// With a visible height of 1000 the column measures 300 by 400 before scaling; at scale 1.4 it
// takes 420 of the width, and that scaled width is what layOutBoard reserves.
constexpr float kSideColumnHeight = 0.4f;
constexpr float kSideColumnScale = 1.4f;  // the counters drawn larger beside a larger board
constexpr float kSideMargin = 0.04f;
constexpr float kSideGap = 0.06f;
// The key also serves as the sign that the game is running: pauseForBackground asks whether it is
// scheduled.
constexpr const char* kClockKey = "game_clock";
constexpr int kDailyCaptionTag = 30;

const engine::Color3B kMovesColor(0, 128, 21);
const engine::Color3B kClockColor(0, 163, 191);
const engine::Color3B kAlarmColor(191, 0, 0);

namespace Sound {
constexpr int CardUp = kSndFlip;
constexpr int GoodMatch = kSndFlipMatch;
constexpr int DoubleCombo = kSndDouble;
constexpr int TripleCombo = kSndTriple;
constexpr int MegaPower = kSndMegaPower;
constexpr int Slide = kSndGiftShine;
constexpr int NewGame = kSndPlaceCards;
constexpr int FiveSeconds = kSndTimeAlert;
}  // namespace Sound

// Gives null for a null card and for a node whose user object is of another kind, so a caller can
// pass in the result of a lookup and test once.
FlipState* flipStateOf(engine::Node* card) {
    return card ? dynamic_cast<FlipState*>(card->getUserObject()) : nullptr;
}

engine::EventDispatcher* dispatcher() {
    return engine::Director::getInstance()->getEventDispatcher();
}

void playSound(int id) {
    SndProcessor::getInstance()->playSound(id);
}

// The bounding box of a node's children in its own space.
engine::Rect childrenBounds(const engine::Node* node) {
    // Until a first child has been seen its edges are taken as they are. Merging them with the
    // starting zeros would pull the box to the origin: a single child from 10 to 30 must give 10,
    // not 0, as the lower edge.
    bool any = false;
    float minX = 0.f, minY = 0.f, maxX = 0.f, maxY = 0.f;
    for (const engine::Node* child : node->getChildren()) {
        const engine::Rect box = child->getBoundingBox();
        const float x0 = box.origin.x, y0 = box.origin.y;
        const float x1 = x0 + box.size.width, y1 = y0 + box.size.height;
        minX = any ? std::min(minX, x0) : x0;
        minY = any ? std::min(minY, y0) : y0;
        maxX = any ? std::max(maxX, x1) : x1;
        maxY = any ? std::max(maxY, y1) : y1;
        any = true;
    }
    return any ? engine::Rect(minX, minY, maxX - minX, maxY - minY) : engine::Rect();
}

// The number is a child of its icon, so it moves and scales with it. The anchor at the middle of
// the left edge keeps its start in place, and further digits extend it to the right.
engine::Label* makeCounterLabel(engine::Node* icon, const engine::Color3B& color) {
    engine::Label* label = engine::Label::createWithBMFont("fonts/store.fnt", "0");
    if (!label)
        return nullptr;
    label->setAnchorPoint(engine::Vec2(0.f, 0.5f));
    label->setScale(1.2f);
    label->setColor(color);
    icon->addChild(label, 0, kCounterLabelTag);
    ZunNode::setPositionRelative(label, 1.1f, 0.4f);
    return label;
}

// The relaxed clock's word in place of the clock's number: as large as the number where it
// fits between its icon and the screen's edge; a longer phrase (German "Ohne Zeitdruck") goes on
// lines of whole words within the number's height rather than being cut off.
void fitClockWord(engine::Label* label, const std::string& word) {
    constexpr float kNumberScale = 1.2f;
    // An earlier fit may have left a line limit on the label; it has to go before the word is
    // measured as a single line.
    label->setMaxLineWidth(0.f);
    label->setString(word);
    // With the anchor on the left edge, this x does not depend on the scale the label happens to
    // have.
    const float left = label->convertToWorldSpace(engine::Vec2(0.f, 0.f)).x;
    const engine::Rect visible = ZunNode::getRelativeRect();
    // The room in the label's own units: beside a landscape board the counters are drawn larger.
    const engine::Node* parent = label->getParent();
    // The length on the screen of one unit of the parent. With counters drawn at 1.4, a free width
    // of 280 on the screen is 200 in the label's units.
    const float toWorld = parent ? parent->convertToWorldSpace(engine::Vec2(1.f, 0.f)).x -
                                       parent->convertToWorldSpace(engine::Vec2(0.f, 0.f)).x
                                 : 1.f;
    const float room =
        (visible.origin.x + visible.size.width - ZunNode::getWidthSafe(0.02f) - left) /
        (toWorld > 0.f ? toWorld : 1.f);
    const engine::Size line = label->getContentSize();
    // The sizes are divisors below, and without any room there is no scale that fits, so the word
    // then stays as it was set.
    if (room <= 0.f || line.width <= 0.f || line.height <= 0.f)
        return;
    // Measures each word by setting it alone on the label. For "Ohne Zeitdruck" the space is at 4,
    // so "Ohne" is measured and from becomes 5; no further space gives the end, 14, so "Zeitdruck"
    // is measured and from becomes 15, which ends the loop.
    if (kNumberScale * line.width > room && word.find(' ') != std::string::npos) {
        float widest = 0.f;
        std::size_t from = 0;
        while (from <= word.size()) {
            const std::size_t space = std::min(word.find(' ', from), word.size());
            label->setString(word.substr(from, space - from));
            widest = std::max(widest, label->getContentSize().width);
            from = space + 1;
        }
        label->setString(word);
        // One unit more than the widest word leaves a margin for rounding, so the wrapping falls
        // between words.
        label->setMaxLineWidth(widest + 1.f);
    }
    const engine::Size box = label->getContentSize();
    // The smallest of the number's scale, the scale that fits the width and the one that fits the
    // height. With a room of 180, a line of 200 by 40 wrapped to 120 by 80 gives 1.2, 1.5 and 0.6,
    // so 0.6 is used and the two lines stand as high as the number did.
    label->setScale(
        std::min({kNumberScale, room / box.width, kNumberScale * line.height / box.height}));
}

// A small caption below a counter's icon and number, starting at the icon's left edge, no
// wider than maxWidth of the bar (a longer translation is drawn smaller).
void addCounterCaption(engine::Node* bar, int iconTag, int textId, const engine::Color3B& color,
                       float maxWidth) {
    // Call this after makeCounterLabel, because the caption's height is taken from the number as
    // well as from the icon.
    engine::Node* icon = bar->getChildByTag(iconTag);
    engine::Label* caption =
        engine::Label::createWithBMFont("fonts/store.fnt", Translation::text(textId));
    if (!icon || !caption)
        return;
    caption->setAnchorPoint(engine::Vec2(0.f, 1.f));
    caption->setColor(color);
    const float width = caption->getContentSize().width;
    const float room = bar->getContentSize().width * maxWidth;
    // For a room of 90 and a caption 200 wide, the usual scale would need 110, so the caption gets
    // 90 / 200 = 0.45. The test for a positive width keeps an empty text out of the division.
    caption->setScale(width * kCaptionScale > room && width > 0.f ? room / width : kCaptionScale);
    caption->setName(kCounterCaptionName);
    // Below the lower of the icon and the number (whose line reaches under the icon).
    const engine::Rect box = icon->getBoundingBox();
    float bottom = box.getMinY();
    // The number lives in the icon's space; going through world space brings its lower edge into
    // the bar's space, where the icon's box is measured.
    if (engine::Node* number = icon->getChildByTag(kCounterLabelTag))
        bottom = std::min(bottom, bar->convertToNodeSpace(number->convertToWorldSpace({})).y);
    caption->setPosition(box.getMinX(), bottom - ZunNode::getHeightSafe(0.003f));
    bar->addChild(caption, 0);
}
}  // namespace

// The recorder is attached to the rules before a caller can set a game, so it follows the first
// board as well; showGameEnd reads its record. A dialog that could not be created is passed on as
// null.
GameDialog* GameDialog::create(engine::Ref* target, DialogCallback callback, int tag) {
    GameDialog* dialog = finishCreate(new GameDialog(), target, callback, tag);
    if (dialog)
        dialog->_recorder.attach(dialog->_rules);
    return dialog;
}

// Sets up a plain game and clears what another kind of game left: the players taking turns and the
// daily and challenge flags. It therefore has to run before setTurnPlayers, and before the flags
// that setDailyGame and setChallengeGame raise. No card is dealt here; that waits for
// postShowHideHandler.
void GameDialog::setGameSettings(int setId, int boardSize, int difficulty, int energyCost) {
    if (_turnPlay) {
        _turnPlay->removeFromParent();
        _turnPlay = nullptr;
    }
    _isDaily = false;
    _dailyScored = false;
    _isChallenge = false;
    _challengeScored = false;
    const int timeLimit = winScoreAt(GameData::kqWinScore, WinScoreRow::TimeLimit,
                                     GameData::modeColumn(difficulty, boardSize));
    _rules.setGame(setId, difficulty, boardSize, energyCost, timeLimit,
                   Pref::getInstance()->getRelaxedClock());
}

// Turns a game already chosen through setGameSettings into one played in turns, reading set,
// difficulty and size back from the rules. With too few players the earlier turn play is still
// removed and the game stays an ordinary one.
void GameDialog::setTurnPlayers(std::vector<TurnPlayer> players) {
    if (_turnPlay) {
        _turnPlay->removeFromParent();
        _turnPlay = nullptr;
    }
    if (players.size() < static_cast<std::size_t>(TurnRules::kMinPlayers))
        return;
    // The same game is set again with no energy cost and a relaxed clock whatever the preference
    // says; resetGame keeps the clock relaxed for later rounds too.
    _rules.setGame(_rules.setId(), _rules.result().difficulty, _rules.result().boardSize, 0,
                   _rules.result().timeLimit, true);
    _turnPlay = TurnPlay::create(this, std::move(players));
    if (!_turnPlay)
        return;
    addChild(_turnPlay, kHeaderLineZ + 1);
    // One observer serves every later set of players, since it reads _turnPlay when an event
    // arrives and ignores the event when there is none. The flag prevents a second one, which
    // would report each event twice.
    if (!_turnsObserved) {
        _turnsObserved = true;
        addRulesObserver([this](const BoardEvent& event) {
            if (_turnPlay)
                _turnPlay->observe(event);
        });
    }
}

// The flag is raised after setGameSettings because that call clears it. The last argument makes
// the game cost no energy.
void GameDialog::setDailyGame(const DailyBoard& board) {
    setGameSettings(board.setId, board.boardSize, board.difficulty, 0);
    _isDaily = true;
    _dailyBoard = board;
}

// Same order as for the daily board: the general settings first, as they would wipe the challenge
// flag.
void GameDialog::setChallengeGame(const ChallengeBoard& board) {
    setGameSettings(board.setId, board.boardSize, board.difficulty, 0);
    _isChallenge = true;
    _challenge = board;
}

// Null before the board is built and once a card has been removed. A matched card can still be
// found while it shrinks away, which is why the focus targets also leave out the matched tags.
engine::Node* GameDialog::getCard(int tag) const {
    return _board ? _board->getChildByTag(tag) : nullptr;
}

// Looks the label up afresh on each call instead of keeping a pointer, because relayOut replaces
// the whole bar. A bar, icon or label that does not exist gives null.
engine::Label* GameDialog::movesLabel() const {
    engine::Node* bar = getChildByTag(kCounterBarTag);
    engine::Node* icon = bar ? bar->getChildByTag(kMovesIconTag) : nullptr;
    return icon ? dynamic_cast<engine::Label*>(icon->getChildByTag(kCounterLabelTag)) : nullptr;
}

engine::Label* GameDialog::clockLabel() const {
    engine::Node* bar = getChildByTag(kCounterBarTag);
    engine::Node* icon = bar ? bar->getChildByTag(kClockIconTag) : nullptr;
    return icon ? dynamic_cast<engine::Label*>(icon->getChildByTag(kCounterLabelTag)) : nullptr;
}

// ---- content build ----

void GameDialog::onEnter() {
    Dialog::onEnter();
    scheduleContentBuild();
}

// Does one piece of the building per call, with _buildStep remembering the place. The order
// matters: step 1 creates the header that steps 2 and 4 fill and the board that setupGame later
// deals on.
void GameDialog::updateme(float) {
    ThemeConfig* theme = ThemeConfig::getInstance();
    const engine::Size visible = ZunNode::getRelativeRect().size;
    switch (_buildStep) {
        case 0:
            setBackgroundColor(theme->getDialogStartColor(), theme->getDialogEndColor(), 255);
            break;
        case 1: {
            setBackgroundColor(theme->getDialogStartColor(), theme->getDialogEndColor(), 255);
            const engine::Color4B color1 = theme->getColor1();
            auto* header = engine::LayerColor::create(color1, ZunNode::getWidthRelative(1.f),
                                                      ZunNode::getHeightSafe(kHeaderHeight));
            header->setIgnoreAnchorPointForPosition(false);
            header->setAnchorPoint(engine::Vec2(0.f, 1.f));
            addChild(header, kHeaderZ, kHeaderTag);
            ZunNode::setPositionYrelative(header, 1.f);

            _board = engine::Node::create();
            // The cards take on the board's opacity, so fading this one node fades them all. It
            // starts at zero and stays unseen until setupGame fades it in.
            _board->setCascadeOpacityEnabled(true);
            _board->setOpacity(0);
            addChild(_board, 0);

            if (engine::Sprite* line = engine::Sprite::createWithSpriteFrameName("linewhite")) {
                ZunUtils::scaleNodeToNode(line, visible, 1);
                addChild(line, kHeaderLineZ, kHeaderLineTag);
                ZunNode::setPositionXrelative(line, 0.5f);
                line->setPositionY(visible.height - ZunNode::getHeightSafe(kHeaderHeight));
            }
            break;
        }
        case 2: {
            engine::Node* header = getChildByTag(kHeaderTag);
            engine::ui::Button* pause = createUiButton(
                "btnpause1off", "btnpause1off", "btnpause1bw", engine::ui::TextureResType::PLIST,
                touchHandler(), ButtonTag::Pause, "", "", 0.f);
            if (header && pause) {
                pause->setScale9Enabled(false);
                // findPauseButton and the focus navigator's back key both look for this tag, the
                // first of them directly under the header.
                header->addChild(pause, 1, ButtonTag::Pause);
                ZunNode::setPositionRelative(pause, 0.9f, 0.5f);
            }
            break;
        }
        case 3:
            addCounterBar();
            break;
        case 4: {
            engine::Node* header = getChildByTag(kHeaderTag);
            const GameResult& result = _rules.result();
            // Set 3 at difficulty 2 and board size 1 asks for the frames "set3" and "dfc21". A
            // frame that cannot be found leaves out just its own icon.
            const std::string setFrame = "set" + std::to_string(_rules.setId());
            const std::string modeFrame =
                "dfc" + std::to_string(result.difficulty) + std::to_string(result.boardSize);
            const float xs[2] = {0.05f, 0.21f};
            const std::string* frames[2] = {&setFrame, &modeFrame};
            for (int i = 0; i < 2 && header; ++i) {
                engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName(*frames[i]);
                if (!icon)
                    continue;
                icon->setAnchorPoint(engine::Vec2(0.f, 0.5f));
                icon->setScale(0.5f);
                icon->setOpacity(190);
                header->addChild(icon, 1);
                ZunNode::setPositionRelative(icon, xs[i], 0.5f);
            }
            break;
        }
        default:
            // Steps 0 to 4 are done. Returning here leaves _buildStep at 5.
            finishContentBuild();
            return;
    }
    ++_buildStep;
}

// ---- layout ----

void GameDialog::addCounterBar() {
    const engine::Size visible = ZunNode::getRelativeRect().size;
    // Under the board on a portrait screen; beside it, one counter above the other, on a
    // landscape one (placed with the board, whose size it needs).
    const bool beside = ZunNode::isLandscape();
    engine::Node* bar = engine::Node::create();
    bar->setContentSize(
        beside ? engine::Size(kSideColumn * visible.height, kSideColumnHeight * visible.height)
               : engine::Size(visible.width, ZunNode::getHeightSafe(0.08f)));
    bar->setAnchorPoint(engine::Vec2(0.f, 0.5f));
    addChild(bar, 1, kCounterBarTag);
    // On a landscape screen this place is provisional; layOutBoard moves the bar beside the board
    // once the board's size is known.
    ZunNode::setPositionRelative(bar, 0.f, 0.09f);
    if (beside)
        bar->setScale(kSideColumnScale);
    if (engine::Sprite* moves = engine::Sprite::createWithSpriteFrameName("moves")) {
        bar->addChild(moves, 0, kMovesIconTag);
        // Side by side in portrait, at 0.23 and 0.7 of the width; one above the other in
        // landscape, at 0.75 and 0.35 of the height, which leaves room for a caption under each.
        ZunNode::setPositionRelative(moves, beside ? 0.12f : 0.23f, beside ? 0.75f : 0.5f);
        makeCounterLabel(moves, kMovesColor);
    }
    if (engine::Sprite* clock = engine::Sprite::createWithSpriteFrameName("watchmini")) {
        bar->addChild(clock, 0, kClockIconTag);
        ZunNode::setPositionRelative(clock, beside ? 0.12f : 0.7f, beside ? 0.35f : 0.5f);
        makeCounterLabel(clock, kClockColor);
    }
    // What each number counts, under it: the misses still allowed and the time.
    addCounterCaption(bar, kMovesIconTag, TextId::MovesCaption, kMovesColor, beside ? 0.9f : 0.36f);
    addCounterCaption(bar, kClockIconTag, TextId::ClockCaption, kClockColor, beside ? 0.9f : 0.25f);
}

// Deals the round that resetGame has cleared the way for, and tells whether the board holds at
// least one pair. A board already dealt is left alone and counts as success. On false the caller
// closes the dialog through closeWithoutPairs.
bool GameDialog::setupGame() {
    if (!_board)
        return false;
    if (!_needsSetup)
        return true;
    _needsSetup = false;

    _board->setScale(1.f);
    const GameResult& result = _rules.result();
    const int setId = _rules.setId();
    const BoardGrid grid = boardGridFor(result.boardSize);

    const std::string sheet = cardSheetName(setId);
    const engine::ValueMap plist = engine::FileUtils::getInstance()->getValueMapFromFile(sheet);
    // Kept beyond this method because changeDisplayFrame needs it each time a card turns down.
    _backFrame = cardBackFrame(setId);
    std::vector<std::string> faces =
        isMyPetsSet(setId)
            ? myPetsCardFaces(grid.pairs())
            : pickCardFaces(plist.at("frames").asValueMap(), _backFrame, grid.pairs());
    // Every board is dealt from a seed, so set, mode, size and seed deal it again (the daily
    // board, a friend challenge). A game of the player's own choice draws its seed from the card
    // shuffle's 48-bit generator.
    _dealSeed = _isDaily       ? _dailyBoard.seed
                : _isChallenge ? _challenge.seed
                               : static_cast<uint32_t>(lrand48());
    // Ordinary games go through this seeded deal too, so _dealSeed is enough for showGameEnd to
    // offer the very same board as a challenge.
    dealDailyFaces(faces, _dealSeed);
    if (_isDaily || _isChallenge) {
        // The swaps of difficulty 3 follow the seed too, from numbers of the board's own.
        _dailyRandom = DailyRandom(_dealSeed);
    } else if (engine::Node* header = getChildByTag(kHeaderTag)) {
        // An ordinary round that follows a daily board or a challenge in the same dialog must not
        // keep their caption in the header.
        header->removeChildByTag(kDailyCaptionTag);
    }
    // A sheet with fewer faces than pairs cannot fill the board: lay out only the pairs it has,
    // row by row from the bottom, so that every card on the board has a partner.
    const int cardCount = std::min(grid.cards(), static_cast<int>(faces.size()));
    // The faces are moved into the rules here and the local list is given up, so cardCount has to
    // be taken from it beforehand. From now on faceOf answers which face a tag has.
    _rules.layOut(grid, std::move(faces), maxStarPercent(GameData::kqStars, result.modeColumn));
    if (engine::Label* moves = movesLabel()) {
        // The last round may have ended with the alarm colour on this label, and likewise on the
        // clock's.
        moves->setColor(kMovesColor);
        moves->setString(std::to_string(_rules.badMatchAllowance()));
    }
    if (engine::Label* clock = clockLabel())
        clock->setColor(kClockColor);
    // The sheet has to be in the frame cache before the sprites below are created from a frame
    // name.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);

    engine::Sprite* probe = engine::Sprite::createWithSpriteFrameName(_backFrame);
    const engine::Size card = probe ? probe->getContentSize() : engine::Size();
    for (int j = 0; j < grid.columns; ++j) {
        for (int k = 0; k < grid.rows; ++k) {
            const int tag = cardTagAt(j, k, grid.columns);
            // The difference is the card's index from 0. On a grid of 16 with 12 faces, the
            // indices 0 to 11 get cards and the last four places stay empty.
            if (tag - kFirstCardTag >= cardCount)
                continue;
            engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(_backFrame);
            if (!sprite)
                continue;
            // Cards are placed by their centres with one unit between neighbours: at a width of
            // 100 the columns lie at 50, 151 and 252.
            sprite->setPosition((card.width + 1.f) * j + card.width / 2.f,
                                (card.height + 1.f) * k + card.height / 2.f);
            sprite->setTag(tag);
            // The node carries its own copy of the flip state together with its tag.
            // changeFlipState refreshes the copy from the rules, and the animations read it.
            sprite->setUserObject(FlipState::create(tag));
            sprite->setCascadeOpacityEnabled(true);  // its marks fade with it
            showHighContrastBack(sprite, true);
            // Only the cards that could be made count: a back frame missing from the cache
            // gives none.
            _rules.addCard(tag);
            _board->addChild(sprite);
        }
    }
    for (int tag : _rules.cardTags()) {
        engine::Node* sprite = getCard(tag);
        auto* listener = engine::EventListenerTouchOneByOne::create();
        // A card that claims a touch keeps it from the listeners behind it, so one tap turns one
        // card even while cards slide over each other.
        listener->setSwallowTouches(true);
        addCardTouchListeners(listener, sprite);
        dispatcher()->addEventListenerWithSceneGraphPriority(listener, sprite);
    }

    const engine::Rect bounds = childrenBounds(_board);
    // The content size reaches from the board's origin to the far edge of the cards: four columns
    // of 100 give 3 * 101 + 100 = 403. layOutBoard scales and centres by this size, so it has to
    // be set first.
    _board->setContentSize(
        engine::Size(bounds.origin.x + bounds.size.width, bounds.origin.y + bounds.size.height));
    _board->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    layOutBoard();
    _board->runAction(engine::FadeIn::create(0.3f));
    if (_isDaily) {
        // The scored try is spent only on a board laid out with its pairs.
        _dailyScored =
            _rules.cardsLeft() >= 2 &&
            claimStoredScoredTry(_dailyBoard.day,
                                 GameData::runningTime >= 0 ? utcDayOf(GameData::runningTime) : -1);
        // Comes after the claim, since the caption's words depend on whether this try is scored.
        showDailyCaption();
    }
    if (_isChallenge) {
        // The pairs are checked first, so a board that is about to be closed again does not use up
        // the try.
        _challengeScored = _rules.cardsLeft() >= 2 && claimChallengeTry(_challenge.code);
        showDailyCaption();
    }
    return _rules.cardsLeft() >= 2;
}

// Sizes and places a dealt board. It relies on the content size set in setupGame and, in
// landscape, on the counter bar being there already, whose width it leaves free.
void GameDialog::layOutBoard() {
    const engine::Size visible = ZunNode::getRelativeRect().size;
    if (!ZunNode::isLandscape()) {
        ZunNode::setPositionRelative(_board, 0.5f, 0.5f);
        ZunUtils::scaleNodeToNode(_board,
                                  engine::Size(visible.width * 0.94f, visible.height * 0.658f), 1);
        return;
    }
    // Across a landscape screen: the board as large as the height under the header allows, the
    // counters in their column beside it, the two centred together.
    engine::Node* bar = getChildByTag(kCounterBarTag);
    // The bar's size does not include its scale, so the product gives the width it really covers.
    // Without a bar nothing is reserved.
    const float column = bar ? bar->getContentSize().width * bar->getScaleX() : 0.f;
    const float margin = kSideMargin * visible.height;
    const float gap = kSideGap * visible.height;
    const float below = visible.height - ZunNode::getHeightSafe(kHeaderHeight);
    ZunUtils::scaleNodeToNode(
        _board, engine::Size(visible.width - column - gap - 2.f * margin, below - 2.f * margin), 1);
    const float width = _board->getContentSize().width * _board->getScaleX();
    // What is left of the width is split evenly on both sides. On a screen of 2000 by 1000 with a
    // board 800 wide, a gap of 60 and a column of 420, left is 360: the board's centre lies at
    // 760, and the column runs from 1220 to 1640, again 360 from the edge.
    const float left = (visible.width - width - gap - column) / 2.f;
    _board->setPosition(left + width / 2.f, below / 2.f);
    if (bar)
        bar->setPosition(left + width + gap, below / 2.f);
}

// Fits the dialog to a changed screen in the middle of a game. Nothing is dealt again: the cards
// stay as they lie and the board is just scaled and moved, while the counters are rebuilt because
// their arrangement differs between the two shapes.
void GameDialog::relayOut() {
    const engine::Size visible = ZunNode::getRelativeRect().size;
    coverView();
    // The header strip spans the new width; what sits in it keeps its place in fractions of it.
    if (engine::Node* header = getChildByTag(kHeaderTag)) {
        // The old size has to be read before the new one is set, as the pieces are moved by the
        // ratio of the two. A pause button at 540 in a header 600 wide goes to 810 when the width
        // becomes 900, in both cases 0.9 of it.
        const engine::Size was = header->getContentSize();
        const engine::Size now(visible.width, ZunNode::getHeightSafe(kHeaderHeight));
        header->setContentSize(now);
        ZunNode::setPositionYrelative(header, 1.f);
        if (was.width > 0.f && was.height > 0.f) {
            for (engine::Node* piece : header->getChildren())
                piece->setPosition(piece->getPositionX() * now.width / was.width,
                                   piece->getPositionY() * now.height / was.height);
        }
    }
    if (engine::Node* line = getChildByTag(kHeaderLineTag)) {
        ZunUtils::scaleNodeToNode(line, visible, 1);
        ZunNode::setPositionXrelative(line, 0.5f);
        line->setPositionY(visible.height - ZunNode::getHeightSafe(kHeaderHeight));
    }
    // The counters take the arrangement of the new shape and keep what they show.
    if (engine::Node* old = getChildByTag(kCounterBarTag)) {
        const bool shown = old->isVisible();
        // Texts and colours are copied out first, because these labels go away with the old bar.
        // After the removal both pointers must be looked up again before use, as is done below.
        engine::Label* moves = movesLabel();
        engine::Label* clock = clockLabel();
        const std::string movesText = moves ? moves->getString() : "";
        const std::string clockText = clock ? clock->getString() : "";
        const engine::Color3B movesColor = moves ? moves->getColor() : kMovesColor;
        const engine::Color3B clockColor = clock ? clock->getColor() : kClockColor;
        removeChild(old, true);
        addCounterBar();
        if (engine::Node* bar = getChildByTag(kCounterBarTag))
            bar->setVisible(shown);
        if ((moves = movesLabel())) {
            moves->setString(movesText.empty() ? "0" : movesText);
            moves->setColor(movesColor);
        }
        if ((clock = clockLabel())) {
            clock->setColor(clockColor);
            // The relaxed word was sized for the room beside the old clock, so it is fitted anew;
            // a number needs just its text.
            if (_rules.result().relaxedClock && !_needsSetup)
                fitClockWord(clock, clockText);
            else
                clock->setString(clockText.empty() ? "0" : clockText);
        }
    }
    // After the counters, because in landscape the board's room depends on the width of the new
    // bar.
    if (_board && !_needsSetup)
        layOutBoard();
    if (_turnPlay)
        _turnPlay->drawBar();
}

// Empties the board and the rules so that setupGame can deal again. While a board is still waiting
// to be dealt there is nothing to empty. The clock preference is read afresh here, so a change
// takes effect with the next round, whereas games in turns stay relaxed.
void GameDialog::resetGame() {
    if (_needsSetup)
        return;
    if (_board) {
        _board->removeAllChildren();
        _board->setOpacity(0);
    }
    // The board registers no custom listeners of its own, so that list has nothing to empty.
    _rules.reset(_turnPlay != nullptr || Pref::getInstance()->getRelaxedClock());
    _needReset = false;
    _needsSetup = true;
    updateScore(true, true);
}

// ---- touches and flips ----

void GameDialog::addCardTouchListeners(engine::EventListenerTouchOneByOne* listener,
                                       engine::Node* card) {
    if (!listener || !card)
        return;
    // The tag is remembered so that the listener answers just while the node is still the card it
    // was made for and still lies on a board.
    const int tag = card->getTag();
    listener->onTouchBegan = [card, tag](engine::Touch* touch, engine::Event*) {
        if (card->getTag() != tag || !card->getParent())
            return false;
        // A bounding box is given in the parent's space, so the touch has to be brought there
        // before the two are compared.
        const engine::Vec2 at = card->getParent()->convertToNodeSpace(touch->getLocation());
        return card->getBoundingBox().containsPoint(at);
    };
    listener->onTouchMoved = [](engine::Touch*, engine::Event*) {};
    listener->onTouchCancelled = [](engine::Touch*, engine::Event*) {};
    // The card turns on release, not on press. The release point is passed on, so a finger that
    // slides off the card before lifting turns nothing; a tap from the focus navigator presses and
    // releases at the card's centre and meets both tests.
    listener->onTouchEnded = [this, card](engine::Touch* touch, engine::Event*) {
        onCardTouchEnded(card, touch->getLocation());
    };
}

void GameDialog::onCardTouchEnded(engine::Node* card, const engine::Vec2& location) {
    FlipState* flip = flipStateOf(card);
    // A card being swapped is refused until its move ends, since it is not yet where the player
    // will find it.
    if (!flip || !card->getParent() || card->getActionByTag(kSwapActionTag))
        return;
    const engine::Vec2 at = card->getParent()->convertToNodeSpace(location);
    if (!card->getBoundingBox().containsPoint(at))
        return;

    if (_turnPlay && !_turnPlay->acceptsTouch())
        return;  // the computer's turn
    // The last word lies with the rules, which know whether this card may turn at this moment.
    if (_rules.canTurn(flip->cardTag))
        flipCard(card, true);
}

// With advance the state moves on before the animation is built, because getFlipAction reads the
// direction of the turn from it. Without advance the card is just animated in the state it already
// has.
void GameDialog::flipCard(engine::Node* card, bool advance) {
    if (!card)
        return;
    if (advance)
        changeFlipState(card);
    if (engine::Action* action = getFlipAction(card, 0.f))
        card->runAction(action);
}

// Builds a turn in two halves with the change of picture between them and a second changeFlipState
// at the end, which brings the card to rest and may report a match. Turning up takes 0.2 seconds,
// turning down 0.12, plus any delay. The card's state must already be the turning one.
engine::Action* GameDialog::getFlipAction(engine::Node* card, float delay) {
    FlipState* flip = flipStateOf(card);
    if (!flip)
        return nullptr;
    const bool down = flip->state == FlipState::TurningDown;
    const float half = down ? 0.06f : 0.1f;
    // Turning up goes from 0 by -90 to the edge-on position, which is also 270, and on by -90 to
    // 180. Turning down retraces it from 180 by 90 to 270 and then to 360. A face-up card thus
    // rests at 180 degrees and is seen mirrored.
    const float firstZ = down ? 180.f : 0.f;
    const float secondZ = 270.f;
    const float deltaZ = down ? 90.f : -90.f;

    std::vector<engine::FiniteTimeAction*> steps;
    if (delay != 0.f)
        steps.push_back(engine::DelayTime::create(delay));
    if (Pref::getInstance()->getReduceMotion()) {
        // The card fades out, changes face and fades back in, without turning or growing.
        steps.push_back(engine::FadeTo::create(half, 0));
        steps.push_back(engine::CallFunc::create([this, card] { changeDisplayFrame(card); }));
        steps.push_back(engine::FadeTo::create(half, 255));
        steps.push_back(engine::CallFunc::create([this, card] { changeFlipState(card); }));
        engine::Sequence* fade = engine::Sequence::create(steps);
        fade->setTag(kFlipActionTag);
        return fade;
    }
    steps.push_back(engine::Spawn::create(
        {engine::OrbitCamera::create(half, 0.5f, 0.f, firstZ, deltaZ, 0.f, 0.f),
         engine::ScaleTo::create(half, 1.3f)}));
    // At this moment the card stands edge-on to the viewer, so the exchange of pictures is not
    // seen.
    steps.push_back(engine::CallFunc::create([this, card] { changeDisplayFrame(card); }));
    steps.push_back(engine::Spawn::create(
        {engine::OrbitCamera::create(half, 0.5f, 0.f, secondZ, deltaZ, 0.f, 0.f),
         engine::ScaleTo::create(half, 1.f)}));
    steps.push_back(engine::CallFunc::create([this, card] { changeFlipState(card); }));
    engine::Sequence* sequence = engine::Sequence::create(steps);
    sequence->setTag(kFlipActionTag);
    return sequence;
}

// Runs in the middle of a turn and takes the direction from the state. For a card at rest it
// changes nothing.
void GameDialog::changeDisplayFrame(engine::Node* card) {
    FlipState* flip = flipStateOf(card);
    auto* sprite = dynamic_cast<engine::Sprite*>(card);
    if (!flip || !sprite)
        return;
    if (flip->state == FlipState::TurningDown) {
        sprite->setSpriteFrame(_backFrame);
        // Undoes what turning up did to the picture, and takes away the cross of a wrong pair as
        // the back comes into view.
        sprite->setFlippedX(false);
        sprite->setFlippedY(false);
        StateMarks::remove(sprite);
        showHighContrastBack(sprite, true);
    } else if (flip->state == FlipState::TurningUp) {
        // The dark tint and the frame belong to the back and would otherwise lie over the pet.
        showHighContrastBack(sprite, false);
        if (const std::string* face = _rules.faceOf(flip->cardTag)) {
            // A turn about the vertical axis shows the face mirrored; a fade does not.
            sprite->setFlippedX(!Pref::getInstance()->getReduceMotion());
            sprite->setSpriteFrame(*face);
        }
    }
}

void GameDialog::showHighContrastBack(engine::Sprite* card, bool back) {
    engine::Node* frame = card->getChildByName(kHighContrastFrameName);
    // The preference is read at each change of face, so a changed setting reaches a card at its
    // next turn.
    const bool wanted = back && Pref::getInstance()->getHighContrastCards();
    // A dark back inside a bright frame: the cards stand out from the board and from each
    // other whatever the set's colour.
    card->setColor(wanted ? kHighContrastBackTint : engine::Color3B::WHITE);
    // The frame is hidden rather than removed, ready for the next time the card lies face down.
    if (!wanted) {
        if (frame)
            frame->setVisible(false);
        return;
    }
    if (!frame) {
        auto* lines = engine::DrawNode::create();
        // The card's picture leaves a margin for its shadow; the frame follows the card's edge.
        const engine::Size size = card->getContentSize();
        const float side = std::min(size.width, size.height);
        const float inset = side * 0.065f, w = side * 0.05f;
        const engine::Vec2 low(inset, inset), high(size.width - inset, size.height - inset);
        const engine::Color4F light(1.f, 0.96f, 0.62f, 1.f);
        lines->drawSolidRect(low, engine::Vec2(high.x, low.y + w), light);
        lines->drawSolidRect(engine::Vec2(low.x, high.y - w), high, light);
        lines->drawSolidRect(low, engine::Vec2(low.x + w, high.y), light);
        lines->drawSolidRect(engine::Vec2(high.x - w, low.y), high, light);
        card->setCascadeOpacityEnabled(true);  // the frame fades with its card
        card->addChild(lines, 1, kHighContrastFrameName);
        frame = lines;
    }
    frame->setVisible(true);
}

// Moves one card a step on in the rules and acts on the answer. It runs at both ends of a turn: at
// the start the card becomes a turning one, at the end it comes to rest, which is when a second
// open card can complete a pair.
void GameDialog::changeFlipState(engine::Node* card) {
    FlipState* flip = flipStateOf(card);
    if (!flip)
        return;
    const FlipStep step = _rules.advance(flip->cardTag);
    flip->state = step.state;
    if (step.state == FlipState::TurningUp) {
        playSound(Sound::CardUp);
        // The rules decide about a swap from the number of cards still on the board, those just
        // fading out included.
        if (_board && _rules.swapsOnTurnUp(static_cast<int>(_board->getChildrenCount())))
            swapTwoCards(card);
    }
    // The new state must be stored before this point, because incremetnBadMatch calls this method
    // again for both cards of the pair.
    if (step.match == FlipStep::Match::Good)
        incremetnGoodMatch();
    else if (step.match == FlipStep::Match::Bad)
        incremetnBadMatch();
}

void GameDialog::swapTwoCards(engine::Node* touched) {
    // Only cards lying face down and at rest may move; the touched card never does.
    std::vector<engine::Node*> candidates;
    for (engine::Node* child : _board->getChildren()) {
        FlipState* flip = flipStateOf(child);
        if (child != touched && flip && flip->state == FlipState::FaceDown &&
            child->getNumberOfRunningActions() == 0)
            candidates.push_back(child);
    }
    if (candidates.empty())
        return;
    const int last = static_cast<int>(candidates.size()) - 1;
    // On daily and challenge boards the swaps come from the seeded generator, so equal play on an
    // equal seed meets equal swaps. The two draws stand in separate statements, which fixes their
    // order.
    auto pick = [this, last] {
        return _isDaily || _isChallenge ? _dailyRandom.nextInt(0, last)
                                        : engine::RandomHelper::random_int(0, last);
    };
    engine::Node* a = candidates[static_cast<std::size_t>(pick())];
    engine::Node* b = candidates[static_cast<std::size_t>(pick())];
    _rules.noteSwap(a->getTag(), b->getTag());
    const engine::Vec2 posA = a->getPosition();
    const engine::Vec2 posB = b->getPosition();
    // The time grows with the distance, so slides look equally fast: 300 units on a screen whose
    // shorter side is 600 take 0.4 seconds.
    const float duration = (posA - posB).length() / ZunNode::getSafeSizeMin() * 0.8f;
    engine::Action* moveA = engine::MoveTo::create(duration, posB);
    moveA->setTag(kSwapActionTag);
    a->runAction(moveA);
    // The draws are independent and may name the same card twice. That card then has one move of
    // no length, and a second move on it is left out.
    if (b != a) {
        engine::Action* moveB = engine::MoveTo::create(duration, posA);
        moveB->setTag(kSwapActionTag);
        b->runAction(moveB);
    }
    playSound(Sound::Slide);
}

// Lets cards drop into the places of a removed pair; first and second are the positions the pair
// had.
void GameDialog::moveSprites(const engine::Vec2& first, const engine::Vec2& second) {
    if (!_board)
        return;
    const BoardGrid& grid = _rules.grid();
    // One entry per place of the grid, where index i stands for the tag kFirstCardTag + i. An
    // entry stays empty when its card is gone, which is how gravityMoves sees the gaps.
    std::vector<std::optional<engine::Vec2>> positions(
        static_cast<std::size_t>(std::max(0, grid.cards())));
    for (std::size_t i = 0; i < positions.size(); ++i) {
        if (engine::Node* card = getCard(kFirstCardTag + static_cast<int>(i)))
            positions[i] = card->getPosition();
    }
    for (const GravityMove& move :
         gravityMoves(positions, grid.columns, grid.rows, first, second)) {
        engine::Node* card = getCard(move.tag);
        if (!card)
            continue;
        _rules.noteSlide(move.tag, move.distance);
        const float duration = move.distance / ZunNode::getSafeSizeMin() * 0.8f;
        card->runAction(engine::MoveBy::create(duration, engine::Vec2(0.f, -move.distance)));
        playSound(Sound::Slide);
    }
}

// ---- matching ----

void GameDialog::incremetnGoodMatch() {
    const GoodMatch match = _rules.goodMatch();
    // At this difficulty the remaining cards fall into the gaps once the pair has gone.
    const bool gravity = _rules.result().difficulty == 2;
    engine::Vec2 firstPosition;
    for (std::size_t i = 0; i < match.pair.size(); ++i) {
        engine::Node* card = getCard(match.pair[i]);
        if (!card)
            continue;
        // From here on the card is on its way out and must not take another touch during its last
        // animation.
        dispatcher()->pauseEventListenersForTarget(card);
        markCard(card, StateMarks::Kind::Tick);
        card->stopAllActions();
        // With or without motion the steps last 0.5 and then 0.24 seconds, so the removal comes
        // after 0.74 seconds in both cases.
        std::vector<engine::FiniteTimeAction*> steps = {
            Pref::getInstance()->getReduceMotion()
                ? static_cast<engine::FiniteTimeAction*>(engine::FadeOut::create(0.5f))
                : engine::EaseElasticIn::create(engine::ScaleTo::create(0.5f, 0.f), 0.43f),
            engine::FadeOut::create(0.24f)};
        // Kept for the second card, whose removal step hands both empty places to moveSprites.
        if (i == 0)
            firstPosition = card->getPosition();
        if (i == 1 && gravity) {
            // Removal stops the card's own actions, so the slide is started by the same step
            // that removes the card.
            const engine::Vec2 first = firstPosition;
            const engine::Vec2 second = card->getPosition();
            // The card leaves the board before the slide is worked out, so moveSprites finds its
            // place empty.
            steps.push_back(engine::CallFunc::create([this, card, first, second] {
                card->removeFromParent();
                moveSprites(first, second);
            }));
        } else {
            steps.push_back(engine::RemoveSelf::create());
        }
        card->runAction(engine::Sequence::create(steps));
    }
    updateScore(false, true);
    const bool ended = isGameEnd();

    // The match that ends the game counts its combo but shows no banner.
    struct Banner {
        int combo;
        const char* image;
        int sound;
    };
    static const Banner kBanners[] = {
        {2, "images/double.png", Sound::DoubleCombo},
        {3, "images/triple.png", Sound::TripleCombo},
        {4, "images/megapower.png", Sound::MegaPower},
    };
    bool banner = false;
    for (const Banner& shown : kBanners) {
        // Combos of 2, 3 and 4 have a banner; a pair with no combo or with a longer one falls
        // through to the ordinary match sound below.
        if (shown.combo == match.combo && !ended) {
            showComboBanner(shown.image);
            playSound(shown.sound);
            banner = true;
        }
    }
    if (!banner) {
        runAction(engine::Sequence::create(
            {engine::DelayTime::create(0.3f),
             engine::CallFunc::create([] { playSound(Sound::GoodMatch); })}));
    }
}

void GameDialog::showComboBanner(const std::string& image) {
    engine::Sprite* banner = engine::Sprite::create(image);
    if (!banner)
        return;
    banner->setScale(1.f);
    addChild(banner, 1);
    ZunNode::setPositionRelative(banner, 0.5f, 0.73f);
    // Both versions last 0.8 seconds (0.2 + 0.4 + 0.2 here, 0.6 + 0.2 below), and the banner then
    // removes itself.
    if (Pref::getInstance()->getReduceMotion()) {
        banner->setScale(2.1f);
        banner->setOpacity(0);
        banner->runAction(engine::Sequence::create(
            {engine::FadeIn::create(0.2f), engine::DelayTime::create(0.4f),
             engine::FadeOut::create(0.2f), engine::RemoveSelf::create()}));
        return;
    }
    banner->runAction(engine::Sequence::create(
        {engine::EaseElasticOut::create(engine::ScaleTo::create(0.6f, 2.1f), 0.43f),
         engine::Spawn::create({engine::FadeOut::create(0.2f), engine::ScaleTo::create(0.2f, 3.f)}),
         engine::RemoveSelf::create()}));
}

void GameDialog::incremetnBadMatch() {
    const BadMatch match = _rules.badMatch();
    for (int tag : match.pair) {
        engine::Node* card = getCard(tag);
        if (!card)
            continue;
        // This step sets the pair to turning down, the state getFlipAction needs. The turn itself
        // waits 0.7 seconds, so both pictures stay in view before the cards close.
        changeFlipState(card);
        // The pair is marked wrong until it turns back.
        markCard(card, StateMarks::Kind::Cross);
        if (engine::Action* action = getFlipAction(card, 0.7f))
            card->runAction(action);
    }
    // Not every wrong pair costs a miss; the rules say whether this one did, and otherwise the
    // number stays as it is.
    if (match.allowanceUsed) {
        updateScore(true, true);
        if (_rules.badMatchAllowance() == 0) {
            if (engine::Label* moves = movesLabel())
                moves->setColor(kAlarmColor);
        }
    }
}

// Writes the number of misses still allowed. With show false nothing is touched, not even the
// wobble.
void GameDialog::updateScore(bool show, bool wobble) {
    if (!show)
        return;
    engine::Label* moves = movesLabel();
    if (!moves)
        return;
    moves->setString(std::to_string(_rules.badMatchAllowance()));
    if (wobble)
        ZunUtils::elasticWoble(moves);
}

// More than a question: when the rules declare the game over, this also schedules the result. The
// delay runs on the dialog because the cards remove themselves. At 0.5 seconds the last pair is
// still in its final 0.24 seconds of fading.
bool GameDialog::isGameEnd() {
    if (!_rules.endGame())
        return false;
    runAction(engine::Sequence::create({engine::DelayTime::create(0.5f),
                                        engine::CallFunc::create([this] { showGameEnd(this); })}));
    return true;
}

// ---- clock ----

void GameDialog::startClock() {
    // Each activation starts the clock, so an earlier schedule is dropped first; the clock ticks
    // once a second, with the first tick a second from now.
    unschedule(kClockKey);
    schedule([this](float dt) { updatetime(dt); }, 1.f, engine::kRepeatForever, 1.f, kClockKey);
}

void GameDialog::stopClock() {
    unschedule(kClockKey);
}

void GameDialog::updatetime(float) {
    // The rules get the tick before the label is looked at, so the time counts on even when there
    // is no number to show.
    const ClockTick tick = _rules.tick();
    engine::Label* clock = clockLabel();
    if (!tick.show || !clock)
        return;
    clock->setString(std::to_string(tick.timeLeft));
    if (tick.warning)
        playSound(Sound::FiveSeconds);
    if (tick.alarm)
        clock->setColor(kAlarmColor);
}

// ---- end of the game ----

void GameDialog::showGameEnd(engine::Node*) {
    // Stopped before any time is read, so no further second slips in between the end and the
    // score.
    stopClock();
    if (auto* pause = dynamic_cast<PauseDialog*>(getDialogByTag(DialogTag::PauseDialog)))
        pause->closeForGameEnd();
    // Turns mix several players' memories in one game: they rank the players and go into
    // no one's history.
    if (_turnPlay) {
        showTurnsEnd();
        return;
    }
    // The recorder has followed the rules since create. The review sets the record against a
    // perfect memory over the same number of cards, and ordinary, daily and challenge games all
    // enter the history.
    const GameRecord& record = _recorder.record();
    const MemoryReview review = reviewMemory(record, PerfectMemory(record.grid.cards()));
    // A failed write is just reported; the result is shown all the same.
    if (!_history.add(record, review))
        std::fprintf(stderr, "the game could not be added to the history file\n");
    if (_isDaily) {
        showDailyEnd(record, review);
        return;
    }
    if (_isChallenge) {
        showChallengeEnd();
        return;
    }
    GameResult& result = _rules.result();
    // A relaxed game ends with no time left over, so no time bonus and no star for it.
    const int clock = result.relaxedClock ? 0 : _rules.timeLeft();
    // The next time this dialog becomes active it deals a new round. The time left has been read
    // above, before clearClock.
    _needReset = true;
    _rules.clearClock();
    bookFinishedGame(result, clock, _rules.setId(), _rules.timePlayed());

    auto* win = dynamic_cast<WinDialog*>(getDialogByTag(DialogTag::WinDialog));
    if (!win)
        win = WinDialog::create(_target, _callback, DialogTag::WinDialog);
    if (!win)
        return;
    win->setResult(result);
    win->setMemoryReview(record, review);
    // Set, difficulty, size and seed are what it takes to deal this very board again, so a friend
    // can play the same cards; the player's own counts go along through finishedPlay.
    ChallengeBoard board;
    board.setId = _rules.setId();
    board.difficulty = result.difficulty;
    board.boardSize = result.boardSize;
    board.seed = _dealSeed;
    win->setChallengeOffer(
        offersChallenge(_isDaily, _isChallenge, _turnPlay != nullptr, board.setId), board,
        finishedPlay());
    win->setStates(DialogState::Show, DialogState::Show);
    win->setPositions(DialogPosition::Right, DialogPosition::Origin);
    // This dialog is named by its tag as the one to be deactivated when the result comes in from
    // the right, which in turn brings preShowHideHandler to stop the clock.
    win->setPreDeactivateTags(DialogTag::GameDialog);
    win->run();
}

// Shows the ranking of the players. Nothing is booked and nothing enters the history, but the next
// activation deals again as after any other game.
void GameDialog::showTurnsEnd() {
    _needReset = true;
    _rules.clearClock();
    auto* shown = dynamic_cast<TurnsResultDialog*>(getDialogByTag(DialogTag::TurnsResultDialog));
    if (!shown)
        shown = TurnsResultDialog::create(_target, _callback, DialogTag::TurnsResultDialog);
    if (!shown || !_turnPlay)
        return;
    shown->setResult(_turnPlay->turns());
    shown->setStates(DialogState::Show, DialogState::Show);
    shown->setPositions(DialogPosition::Right, DialogPosition::Origin);
    shown->setPreDeactivateTags(DialogTag::GameDialog);
    shown->run();
}

// Labels daily boards and challenges alike. The label is created once and then rewritten, so a
// second round in the same dialog replaces the words instead of adding another caption.
void GameDialog::showDailyCaption() {
    engine::Node* header = getChildByTag(kHeaderTag);
    if (!header)
        return;
    auto* caption = dynamic_cast<engine::Label*>(header->getChildByTag(kDailyCaptionTag));
    if (!caption) {
        caption =
            engine::Label::createWithBMFont("fonts/button.fnt", "", engine::TextHAlignment::CENTER);
        if (!caption)
            return;
        caption->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        header->addChild(caption, 1, kDailyCaptionTag);
        ZunNode::setPositionRelative(caption, 0.6f, 0.5f);
    }
    // A later try of the day (or of a challenge) says so from its first card on: it is not
    // ranked.
    const bool scored = _isChallenge ? _challengeScored : _dailyScored;
    caption->setString(Translation::text(!scored        ? TextId::Practice
                                         : _isChallenge ? TextId::FriendChallenge
                                                        : TextId::Daily));
    // Centred at 0.6 with at most 0.38 of the header's width, the caption stays between 0.41 and
    // 0.79, clear of the icons on the left and the pause button at 0.9. A text 500 wide in a room
    // of 380 is drawn at 0.76.
    const float room = header->getContentSize().width * 0.38f;
    const float width = caption->getContentSize().width;
    caption->setScale(width > room && width > 0.f ? room / width : 1.f);
}

void GameDialog::showDailyEnd(const GameRecord& record, const MemoryReview& review) {
    _needReset = true;
    _rules.clearClock();
    GameResult& result = _rules.result();
    // A daily game pays nothing and costs nothing: only its own ranking counts it. It is
    // scored as the backend ranks it, from the time played (the relaxed clock included), so
    // what is shown and shared is what the ranking gives.
    scoreFinishedGame(result, result.timeLimit - _rules.timePlayed(), 0, GameData::kqWinScore,
                      GameData::kqStars);
    // Cleared after the scoring, so that no reward it may have filled in is shown or paid.
    result.trophies = 0;
    result.energyReward = 0;
    if (_dailyScored) {
        // Inside this block the name hides the parameter record; after it, record is the played
        // game again.
        DailyTryRecord record = loadDailyTryRecord();
        countStreakDay(record, _dailyBoard.day);
        saveDailyTryRecord(record);
    }

    DailyResult daily;
    daily.board = _dailyBoard;
    daily.result = result;
    daily.scored = _dailyScored;
    daily.timePlayed = _rules.timePlayed();
    daily.turns = _rules.turns();
    // Loaded again after the save above, so a scored game of today is already part of the streak.
    daily.streak = streakOn(loadDailyTryRecord(), _dailyBoard.day);
    // Without recorded faces there is nothing to judge the player's memory by, and grade and
    // forgotten keep their initial values.
    if (!record.faces.empty()) {
        daily.grade = review.grade;
        daily.forgotten = forgottenPets(record, review);
    }
    auto* shown = dynamic_cast<DailyResultDialog*>(getDialogByTag(DialogTag::DailyResultDialog));
    if (!shown)
        shown = DailyResultDialog::create(_target, _callback, DialogTag::DailyResultDialog);
    if (!shown)
        return;
    shown->setDailyResult(daily);
    shown->setStates(DialogState::Show, DialogState::Show);
    shown->setPositions(DialogPosition::Right, DialogPosition::Origin);
    shown->setPreDeactivateTags(DialogTag::GameDialog);
    shown->run();
}

// Gathers the counts from the live rules, so it has to be called between the end of a game and the
// next resetGame.
DailyPlay GameDialog::finishedPlay() const {
    const GameResult& result = _rules.result();
    DailyPlay play;
    play.moves = result.moves;
    play.badMatches = result.badMatches;
    play.timePlayed = _rules.timePlayed();
    play.doubleFlips = result.doubleFlips;
    play.tripleFlips = result.tripleFlips;
    play.quadroFlips = result.quadroFlips;
    return play;
}

void GameDialog::showChallengeEnd() {
    _needReset = true;
    _rules.clearClock();
    // This is a reference into the rules, so the scoring and the zeros below are also what
    // finishedPlay reads from afterwards.
    GameResult& result = _rules.result();
    // Like the daily board: nothing paid, nothing spent, scored as the backend scores it.
    scoreFinishedGame(result, result.timeLimit - _rules.timePlayed(), 0, GameData::kqWinScore,
                      GameData::kqStars);
    result.trophies = 0;
    result.energyReward = 0;

    ChallengeResult challenge;
    challenge.board = _challenge;
    challenge.result = result;
    challenge.play = finishedPlay();
    challenge.scored = _challengeScored;
    auto* shown =
        dynamic_cast<ChallengeResultDialog*>(getDialogByTag(DialogTag::ChallengeResultDialog));
    if (!shown)
        shown = ChallengeResultDialog::create(_target, _callback, DialogTag::ChallengeResultDialog);
    if (!shown)
        return;
    shown->setChallengeResult(challenge);
    shown->setStates(DialogState::Show, DialogState::Show);
    shown->setPositions(DialogPosition::Right, DialogPosition::Origin);
    shown->setPreDeactivateTags(DialogTag::GameDialog);
    shown->run();
}

// ---- lifecycle ----

void GameDialog::preShowHideHandler(DialogState::Type state) {
    // The clock stops before the transition begins, so time spent leaving the board is not
    // counted, and the grey button shows that pausing is not possible meanwhile.
    if (state == DialogState::Hide || state == DialogState::Deactivate) {
        stopClock();
        if (auto* pause = dynamic_cast<engine::ui::Button*>(findPauseButton()))
            setGrayButton(pause, true);
    } else if (state == DialogState::Show && !_needReset && _board) {
        // A board that is kept is shown in full again. One about to be dealt anew is left alone,
        // since resetGame hides it and setupGame fades it in.
        _board->setOpacity(255);
    }
}

// Starts or resumes play once a transition is over. With _needReset set it deals a new round;
// otherwise, as on the way back from a pause, it goes on with the same cards and the same time.
void GameDialog::postShowHideHandler(DialogState::Type state) {
    if (state != DialogState::Show && state != DialogState::Unhide &&
        state != DialogState::Activate)
        return;
    if (_needReset) {
        playSound(Sound::NewGame);
        resetGame();
        // Needs the resetGame just before it, which marks the board as waiting to be dealt.
        // Failure ends the round here, before touches and clock are switched on.
        if (!setupGame()) {
            closeWithoutPairs();
            return;
        }
        // The board has just been laid out: a later activation must not lay it out again.
        _needReset = false;
        // Players taking turns count pairs in their own bar instead of misses allowed.
        if (engine::Node* bar = getChildByTag(kCounterBarTag))
            bar->setVisible(_turnPlay == nullptr);
        // The players start once the cards lie on the board and their own bar is the one in view.
        if (_turnPlay)
            _turnPlay->start();
        if (engine::Label* clock = clockLabel()) {
            if (_rules.result().relaxedClock)
                fitClockWord(clock, Translation::text(TextId::Relaxed));
            else {
                // A relaxed round before this one may have left its line limit and smaller scale
                // on the label, so both are put back before the number is written.
                clock->setMaxLineWidth(0.f);
                clock->setScale(1.2f);
                clock->setString(std::to_string(_rules.timeLeft()));
            }
        }
    }
    setDialogTouchEnabled(true, 0.1f);
    if (auto* pause = dynamic_cast<engine::ui::Button*>(findPauseButton()))
        setGrayButton(pause, false);
    // Last of all, so the dealing does not cost the player any time.
    startClock();
}

// Gives back the energy paid for a board that cannot be played. Daily boards, challenges and games
// in turns were set with a cost of 0, so for them nothing is added.
void GameDialog::closeWithoutPairs() {
    CoinsManager* coins = CoinsManager::getInstance();
    coins->addEnergy(_rules.result().energyCost);
    coins->save();
    _needReset = false;
    _postHideTags.clear();
    closeBoardForMenu(this);
}

// Null until the build has reached the step that adds the button, so callers have to test it.
engine::Node* GameDialog::findPauseButton() const {
    engine::Node* header = getChildByTag(kHeaderTag);
    return header ? header->getChildByTag(ButtonTag::Pause) : nullptr;
}

void GameDialog::touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    engine::Node* node = endedTouchNode(sender, type);
    // The last pair ends the game half a second before the result opens; a pause in that gap is
    // refused.
    if (!node || node->getTag() != ButtonTag::Pause || _rules.gameEnded())
        return;
    SndProcessor::getInstance()->playClick();
    openPause();
}

// Returns whether it opened a pause. During a transition the clock is already stopped, so the
// answer is then false, and because it stops the clock itself, a second call in a row is refused
// as well.
bool GameDialog::pauseForBackground() {
    // Only a board being played: its clock runs and no pause is open or opening yet.
    if (_rules.gameEnded() || !isScheduled(kClockKey) || getDialogByTag(DialogTag::PauseDialog))
        return false;
    // The clock stops now: the pause's transition runs only once the game is back.
    stopClock();
    openPause();
    return true;
}

// A pause dialog that already exists is used again, so there is one at most under its tag.
void GameDialog::openPause() {
    auto* pause = dynamic_cast<PauseDialog*>(getDialogByTag(DialogTag::PauseDialog));
    if (!pause)
        pause = PauseDialog::create(_target, _callback, DialogTag::PauseDialog);
    if (!pause)
        return;
    pause->setStates(DialogState::Show, DialogState::Show);
    pause->setPositions(DialogPosition::Right, DialogPosition::Origin);
    // This dialog is deactivated while the pause is open and activated when it closes. The
    // activation comes back to postShowHideHandler, where _needReset is false, so the clock
    // restarts on the same board.
    pause->setPreDeactivateTags(getTag());
    pause->setPostActivateTags(getTag());
    pause->run();
}

void GameDialog::onExit() {
    _rules.clearCards();
    Dialog::onExit();
}

/*
 * Runs a game played in turns on a GameDialog: it feeds board events to the turn rules, draws the
 * player bar and plays the computer's cards. start loads _players into _turns; observe then takes
 * the board's events, moves the turn on and redraws. On a computer's turn scheduleComputer leads
 * to computerCard, which turns two cards through the board, one after the other, and the outcome
 * returns through observe. Until the first card turns up, people can change their picture, colour
 * and name; such a change goes into _players, and _turns is started again from it.
 */
#include "dialogs/TurnPlay.h"

#include <algorithm>

#include "content/SndProcessor.h"
#include "content/TextIds.h"
#include "content/Translation.h"
#include "dialogs/GameDialog.h"
#include "dialogs/TurnNameDialog.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/RandomHelper.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "framework/Pref.h"
#include "game/PlayersChoice.h"
#include "gfxextensions/ZunNode.h"
#include "widgets/UiButton.h"
#include "widgets/WobleButton.h"

namespace {
// Shared by the first card, the second card and the retries, so at most one computer step is
// pending and one unschedule cancels it.
constexpr const char* kComputerKey = "turn_computer";
constexpr float kBarHeight = 0.1f;      // of the safe height
constexpr float kBarY = 0.09f;          // of the visible height
constexpr float kHeaderHeight = 0.12f;  // the board's header, of the safe height
const engine::Color4F kPlayerColours[TurnRules::kColours] = {
    {0.93f, 0.36f, 0.30f, 1.f}, {0.25f, 0.55f, 0.92f, 1.f}, {0.30f, 0.72f, 0.36f, 1.f},
    {0.95f, 0.70f, 0.20f, 1.f}, {0.62f, 0.40f, 0.85f, 1.f}, {0.15f, 0.66f, 0.66f, 1.f}};
constexpr const char* kRedrawKey = "turn_redraw";
const engine::Color4F kMarkColour(1.f, 1.f, 1.f, 1.f);
const engine::Color4F kShade(0.f, 0.f, 0.f, 0.35f);

// Strengths count from 1 because 0 stands for a person, so displayName tests for a computer before
// calling this. Values other than 1 and 2 read as the owl.
int strengthText(int computer) {
    switch (computer) {
        case 1:
            return TextId::Puppy;
        case 2:
            return TextId::Cat;
        default:
            return TextId::Owl;
    }
}

// The pictures (or colours) of every player but one.
std::vector<int> othersLooks(const std::vector<TurnPlayer>& players, int player, bool pet) {
    std::vector<int> others;
    for (std::size_t i = 0; i < players.size(); ++i) {
        // The player's own look is left out, so it does not count as taken by someone else when
        // the next free one is sought.
        if (static_cast<int>(i) != player)
            others.push_back(pet ? players[i].pet : players[i].colour);
    }
    return others;
}

// Shrinks a label to fit `room` wide, never above `scale`.
void fitLabel(engine::Label* label, float room, float scale) {
    // A label 400 wide at scale 0.7 would take 280: in a room of 200 it gets 200 / 400 = 0.5, in a
    // room of 300 it keeps 0.7. The test for a positive width avoids dividing by zero when the
    // label is empty.
    const float width = label->getContentSize().width;
    label->setScale(width * scale > room && width > 0.f ? room / width : scale);
}
}  // namespace

// Returns null when init fails. The result is autoreleased, so it must be added to a parent or
// retained to stay alive. Nothing is drawn and no turn begins until start is called.
TurnPlay* TurnPlay::create(GameDialog* board, std::vector<TurnPlayer> players) {
    auto* play = new TurnPlay();
    if (!play->init()) {
        delete play;
        return nullptr;
    }
    play->autorelease();
    play->_board = board;
    play->_players = std::move(players);
    return play;
}

// A computer is named by its strength, translated at each call; the name field is read for people
// only.
std::string TurnPlay::displayName(const TurnPlayer& player) {
    return player.computer > 0 ? Translation::text(strengthText(player.computer)) : player.name;
}

// Begins a first or a repeated game. A computer step left from the previous game is cancelled
// before anything else, since it would otherwise turn a card in the new one.
void TurnPlay::start() {
    unschedule(kComputerKey);
    _thinking = false;
    _turns.start(_players);
    // The opponent is made afresh for each game, so nothing it observed on the last board carries
    // over.
    _opponent.reset();
    for (const TurnPlayer& player : _players) {
        OpponentStrength strength;
        // strengthFrom is given a number counted from 0, so computer 2 asks for 1. If it returns
        // false no opponent is made here, and computerCard gives up when it finds none.
        if (player.computer > 0 && strengthFrom(player.computer - 1, strength))
            _opponent = std::make_unique<ComputerOpponent>(
                mindOf(strength),
                static_cast<unsigned>(engine::RandomHelper::random_int(1, 1 << 30)) + _games);
    }
    ++_games;
    _choosingLooks = true;
    drawBar();
    announceTurn();
    // When the first turn is a computer's, no touch will come and so no board event would set it
    // going; it has to be scheduled here.
    if (!acceptsTouch())
        scheduleComputer(kThinkSeconds);
}

// False only while a running game is on a computer's turn. It is true before the rules are active
// and after the game has ended, so the callers that test it also leave the computer idle then.
bool TurnPlay::acceptsTouch() const {
    return !_turns.active() || _turns.ended() || _turns.currentPlayer().computer == 0;
}

// Takes a board event through three stages: it may close the choice of looks, it informs the
// opponent, and it moves the rules on. The opponent sees people's cards as well as its own, and
// sees them before the turn changes. Events that arrive before the rules are active are dropped.
void TurnPlay::observe(const BoardEvent& event) {
    if (!_turns.active())
        return;
    if (_choosingLooks && event.kind == BoardEvent::Kind::TurnedUp) {
        // The first card turns: the looks stay as they are for this game.
        _choosingLooks = false;
        // Drawn again so that the look and name buttons give way to plain pictures and pair
        // counts.
        drawBar();
    }
    if (_opponent)
        _opponent->observe(event);
    const TurnStep step = _turns.observe(event);
    // A match raises a pair count and a change of turn moves the white frame, so both need a new
    // bar.
    if (event.kind == BoardEvent::Kind::Matched || step.changed)
        drawBar();
    // Returning here skips the announcement and the scheduling below, so a finished game calls up
    // no further turn.
    if (step.ended) {
        unschedule(kComputerKey);
        _thinking = false;
        return;
    }
    if (step.changed)
        announceTurn();
    // The computer's turn goes on after its match, or begins after a player's miss.
    if ((event.kind == BoardEvent::Kind::Matched || step.changed) && !acceptsTouch())
        scheduleComputer(kThinkSeconds);
}

// The flag is set before the bar is drawn because drawBar decides from it whether to show the
// thinking label. Cancelling the pending step first means the delay runs from the latest call.
void TurnPlay::scheduleComputer(float delay) {
    _thinking = true;
    drawBar();
    unschedule(kComputerKey);
    scheduleOnce([this](float) { computerCard(true); }, delay, kComputerKey);
}

// Turns the first or the second card of a computer's pair. The conditions are tested again on
// arrival because the turn or the game may have changed during the delay.
void TurnPlay::computerCard(bool first) {
    if (!_opponent || acceptsTouch() || !_board) {
        _thinking = false;
        return;
    }
    const BoardRules& rules = _board->getRules();
    // A card of the last pair still turning: the computer waits for the board to settle.
    const bool settled = first ? rules.openCards().empty() && rules.cardsUp() == 0
                               : rules.openCards().size() == 1 && rules.cardsUp() == 1;
    // The first card needs a board with no card open or up, the second needs exactly one.
    // Otherwise the tag stays -1, no card is looked up, and the same step is tried again after 0.2
    // seconds.
    const int tag = settled ? _opponent->chooseCard(rules) : -1;
    engine::Node* card = tag < 0 ? nullptr : _board->getCard(tag);
    if (!card) {
        unschedule(kComputerKey);
        scheduleOnce([this, first](float) { computerCard(first); }, 0.2f, kComputerKey);
        return;
    }
    _board->flipCard(card, true);
    if (first) {
        // The second card is a step of its own, which gives the first one time to turn; until the
        // rules report it open, the check above keeps postponing the choice.
        unschedule(kComputerKey);
        scheduleOnce([this](float) { computerCard(false); }, kSecondCardSeconds, kComputerKey);
    } else {
        // Both cards have been turned, so the thinking label goes; observe decides from the result
        // whether another pair follows.
        _thinking = false;
        drawBar();
    }
}

// Rebuilds the bar from nothing: the old nodes are removed by name and new ones are made from the
// current state. A change to the seats, the turn or the thinking flag therefore shows only after
// another call.
void TurnPlay::drawBar() {
    removeChildByName(kBarName);
    removeChildByName(kThinkingName);
    const engine::Size visible = ZunNode::getRelativeRect().size;
    auto* bar = engine::Node::create();
    const float height = ZunNode::getHeightSafe(kBarHeight);
    bar->setContentSize(engine::Size(visible.width, height));
    bar->setAnchorPoint(engine::Vec2(0.f, 0.5f));
    bar->setPosition(0.f, visible.height * kBarY);
    bar->setName(kBarName);
    addChild(bar, 1);

    const int count = static_cast<int>(_players.size());
    const float slot = visible.width / static_cast<float>(std::max(1, count));
    // Once active, the rules' own copy of the players is drawn, because that is where the pairs
    // are counted.
    const std::vector<TurnPlayer>& players = _turns.active() ? _turns.players() : _players;
    for (int i = 0; i < count; ++i) {
        const TurnPlayer& player = players[static_cast<std::size_t>(i)];
        const bool current = _turns.active() && i == _turns.current() && !_turns.ended();
        // With two players on a width of 1000 a slot is 500 wide: the first chip runs from 20 to
        // 480 and the second from 520 to 980, which leaves a gap of 40 for the frame.
        const float left = slot * static_cast<float>(i) + slot * 0.04f;
        const float right = slot * static_cast<float>(i + 1) - slot * 0.04f;
        auto* chip = engine::DrawNode::create();
        // The clamp keeps the index inside the colour table whatever number the seat carries.
        const engine::Color4F colour = kPlayerColours[static_cast<std::size_t>(
            std::clamp(player.colour, 0, TurnRules::kColours - 1))];
        // Whose turn is shown by a white frame and a pointer above the chip, not by colour.
        if (current)
            chip->drawSolidRect(engine::Vec2(left - 6.f, -6.f),
                                engine::Vec2(right + 6.f, height + 6.f), kMarkColour);
        // Drawn after the white rectangle in the same node, so the chip covers all of it but a rim
        // 6 wide.
        chip->drawSolidRect(engine::Vec2(left, 0.f), engine::Vec2(right, height), colour);
        chip->drawSolidRect(engine::Vec2(left, 0.f), engine::Vec2(right, height * 0.06f), kShade);
        if (current) {
            auto* pointer = engine::DrawNode::create();
            const float mid = (left + right) / 2.f, size = height * 0.28f;
            pointer->drawTriangle(engine::Vec2(mid - size, height + size * 1.3f),
                                  engine::Vec2(mid + size, height + size * 1.3f),
                                  engine::Vec2(mid, height + size * 0.25f), kMarkColour);
            pointer->setName(kPointerName);
            bar->addChild(pointer, 2);
        }
        bar->addChild(chip, 0);

        float textLeft = left + slot * 0.05f;
        const bool choosing = _choosingLooks && player.computer == 0;
        if (choosing) {
            const float side = height * 0.8f;
            addLookButtons(bar, i, textLeft, right - slot * 0.04f, side, height);
            textLeft += side + slot * 0.03f;
        } else if (engine::Sprite* pet =
                       engine::Sprite::createWithSpriteFrameName(turnPetFrame(player.pet))) {
            const float side = height * 0.8f;
            const engine::Size size = pet->getContentSize();
            // The longer side is brought to the wanted length and the proportions stay: a picture
            // of 200 by 100 with a side of 80 gets 80 / 200 = 0.4.
            pet->setScale(size.height > 0.f ? side / std::max(size.width, size.height) : 1.f);
            pet->setAnchorPoint(engine::Vec2(0.f, 0.5f));
            pet->setPosition(textLeft, height / 2.f);
            bar->addChild(pet, 1);
            textLeft += side + slot * 0.03f;
        }
        // For a chip from 20 to 480 in a slot of 500 and a bar 100 high, the text starts at 45 +
        // 80 + 15 = 140 beside the picture, which leaves 480 - 140 - 20 = 320 for it.
        const float room = right - textLeft - slot * 0.04f;
        engine::Label* name =
            engine::Label::createWithBMFont("fonts/button.fnt", displayName(player));
        if (name) {
            name->setAnchorPoint(engine::Vec2(0.f, 0.f));
            name->setPosition(textLeft, height * 0.5f);
            fitLabel(name, room, count > 2 ? 0.55f : 0.7f);
            bar->addChild(name, 1);
            // Has to follow the placing and scaling of the label, since the underline is measured
            // from its bounding box.
            if (choosing)
                addNameButton(bar, i, name, textLeft, right, height);
        }
        // While the looks are chosen the colour button stands where the pairs will be counted.
        if (choosing)
            continue;
        const std::string pairs =
            std::string(Translation::text(TextId::Pairs)) + " " + std::to_string(player.pairs);
        if (engine::Label* count_ = engine::Label::createWithBMFont("fonts/store.fnt", pairs)) {
            // The count hangs by its top edge just under the middle and the name stands on the
            // middle, so they keep apart at any scale.
            count_->setAnchorPoint(engine::Vec2(0.f, 1.f));
            count_->setPosition(textLeft, height * 0.46f);
            fitLabel(count_, room, count > 2 ? 0.6f : 0.75f);
            bar->addChild(count_, 1);
        }
    }
    if (_thinking && _turns.active()) {
        engine::Label* thinking = engine::Label::createWithBMFont(
            "fonts/button.fnt", textWith(TextId::Thinking, displayName(_turns.currentPlayer())),
            engine::TextHAlignment::CENTER);
        if (thinking) {
            // In the board's header, between its icons and the pause button.
            thinking->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            thinking->setPosition(visible.width * 0.6f,
                                  visible.height - ZunNode::getHeightSafe(kHeaderHeight) / 2.f);
            fitLabel(thinking, visible.width * 0.38f, 0.8f);
            thinking->setName(kThinkingName);
            // Hangs on this node and not on the bar, so removing the bar would leave it behind;
            // that is why it has a name of its own to be removed by.
            addChild(thinking, 2);
            thinking->runAction(engine::RepeatForever::create(engine::Sequence::create(
                {engine::FadeTo::create(0.4f, 120), engine::FadeTo::create(0.4f, 255)})));
        }
    }
}

void TurnPlay::addLookButtons(engine::Node* bar, int player, float left, float chipRight,
                              float side, float height) {
    const TurnPlayer& seat = _players[static_cast<std::size_t>(player)];
    // Makes the handler for either button. It copies the seat index and the flag, so it stays
    // valid after this method returns, and it acts only when a touch ends.
    auto pressed = [this, player](bool pet) {
        return [this, player, pet](engine::Ref*, engine::ui::Widget::TouchEventType type) {
            if (type == engine::ui::Widget::TouchEventType::ENDED)
                changeLook(player, pet);
        };
    };
    if (WobleButton* pet =
            createUiButton(turnPetFrame(seat.pet), turnPetFrame(seat.pet), "",
                           engine::ui::TextureResType::PLIST, pressed(true), kPetButton)) {
        pet->setScale9Enabled(false);
        pet->setContentSize(engine::Size(side, side));
        pet->setAnchorPoint(engine::Vec2(0.f, 0.5f));
        pet->setPosition(engine::Vec2(left, height / 2.f));
        bar->addChild(pet, 1);
    }
    // A dot of the colour a press gives, ringed in white, under the name.
    const int next =
        nextFreeLook(seat.colour, TurnRules::kColours, othersLooks(_players, player, false));
    // The button itself is an invisible touch area; the bar draws the dot under it.
    if (WobleButton* colour =
            createUiButton("linewhite", "linewhite", "", engine::ui::TextureResType::PLIST,
                           pressed(false), kColourButton)) {
        const float radius = side * 0.17f;
        colour->setScale9Enabled(false);
        colour->setContentSize(engine::Size(radius * 2.f, radius * 2.f));
        colour->setOpacity(0);
        // Inside the chip's right end; its touch area (at least the minimum target) stays
        // clear of the picture's.
        const float reach = std::max(radius * 2.f, minimumTouchTarget()) / 2.f;
        // With a right end of 460 and a radius of 13.6 the centre lies at 442.4, so the white ring
        // ends exactly at 460. On a narrow chip the second value wins and keeps the dot off the
        // picture. In a bar 100 high the ring reaches up to 27 + 17.6 = 44.6, below the name
        // button that starts at 50.
        const engine::Vec2 at(std::max(chipRight - radius - 4.f, left + side + reach),
                              height * 0.27f);
        colour->setPosition(at);
        auto* dot = engine::DrawNode::create();
        dot->drawSolidCircle(at, radius + 4.f, 0.f, 32, kMarkColour);
        dot->drawSolidCircle(at, radius, 0.f, 32, kPlayerColours[static_cast<std::size_t>(next)]);
        bar->addChild(dot, 2);
        bar->addChild(colour, 3);
    }
}

void TurnPlay::addNameButton(engine::Node* bar, int player, const engine::Label* name, float left,
                             float chipRight, float height) {
    // The chip is lower than one minimum touch target, so it is shared: the name takes its
    // upper half over the text, in front; the colour dot below keeps the rest. The button is an
    // invisible touch area; a white line under the name shows it can be changed.
    if (WobleButton* button = createUiButton(
            "linewhite", "linewhite", "", engine::ui::TextureResType::PLIST,
            [this, player](engine::Ref*, engine::ui::Widget::TouchEventType type) {
                if (type == engine::ui::Widget::TouchEventType::ENDED)
                    openNameEntry(player);
            },
            kNameButton)) {
        button->setScale9Enabled(false);
        button->setContentSize(engine::Size(std::max(chipRight - left, 1.f), height * 0.5f));
        // A widened touch area would reach down over the colour dot, and this button would take
        // its presses because it lies in front, at order 4 against 3.
        button->setMinimumHitSize(0.f);
        button->setOpacity(0);
        button->setAnchorPoint(engine::Vec2(0.f, 0.f));
        button->setPosition(engine::Vec2(left, height * 0.5f));
        bar->addChild(button, 4);
    }
    const engine::Rect box = name->getBoundingBox();
    auto* line = engine::DrawNode::create();
    line->drawSolidRect(box.origin + engine::Vec2(0.f, -2.f),
                        box.origin + engine::Vec2(box.size.width, 0.f), kMarkColour);
    bar->addChild(line, 1);
}

// Opens the pop-up only before the first card and only for a person's seat. The index is checked
// here because the button's handler carries just a number.
void TurnPlay::openNameEntry(int player) {
    if (!_choosingLooks || !_board || player < 0 || player >= static_cast<int>(_players.size()) ||
        _players[static_cast<std::size_t>(player)].computer != 0)
        return;
    // A pop-up still on the screen (or leaving it) takes no second one.
    if (_board->getDialogByTag(DialogTag::TurnNameDialog))
        return;
    auto* entry = TurnNameDialog::create(_board->getTarget(), _board->getCallback(),
                                         DialogTag::TurnNameDialog);
    if (!entry)
        return;
    SndProcessor::getInstance()->playClick();
    // People sit first, so a person's index is their seat.
    entry->setSeat(player, _players[static_cast<std::size_t>(player)].name);
    entry->setStates(DialogState::Show, DialogState::Show);
    entry->setPositions(DialogPosition::Below, DialogPosition::Origin);
    entry->setPreDeactivateTags(DialogTag::GameDialog);
    entry->setPostActivateTags(DialogTag::GameDialog);
    entry->run();
}

// Called by the name pop-up once the text is stored. After the first card only _players takes the
// name: the bar is drawn from the rules' copy and keeps the old one until the next start.
void TurnPlay::renamePlayer(int player, const std::string& name) {
    if (player < 0 || player >= static_cast<int>(_players.size()) ||
        _players[static_cast<std::size_t>(player)].computer != 0)
        return;
    _players[static_cast<std::size_t>(player)].name = name;
    // Names change only before the first card, when the rules hold no counts yet.
    if (!_choosingLooks)
        return;
    // Starting again hands the new name to the rules, from which the bar and the announcement read
    // it. The announcement is repeated only if it names this player.
    _turns.start(_players);
    drawBar();
    if (_turns.current() == player)
        announceTurn();
}

// Moves a person's picture or colour on to the next free one, stores it under their seat and
// restarts the rules with it. The restart loses no pair counts, as no card has turned yet.
void TurnPlay::changeLook(int player, bool pet) {
    if (!_choosingLooks || player < 0 || player >= static_cast<int>(_players.size()))
        return;
    TurnPlayer& seat = _players[static_cast<std::size_t>(player)];
    if (seat.computer != 0)
        return;
    const std::vector<int> others = othersLooks(_players, player, pet);
    if (pet)
        seat.pet = nextFreeLook(seat.pet, TurnRules::kPets, others);
    else
        seat.colour = nextFreeLook(seat.colour, TurnRules::kColours, others);
    // People sit first, so a person's index is their seat.
    saveTurnPlayerLook(player, seat.pet, seat.colour);
    _turns.start(_players);
    SndProcessor::getInstance()->playClick();
    // The bar holds the pressed button: it is drawn again once the press has ended.
    unschedule(kRedrawKey);
    scheduleOnce([this](float) { drawBar(); }, 0.f, kRedrawKey);
}

// Shows whose turn it is in the middle of the screen. An earlier announcement is removed first, so
// quick changes of turn do not stack labels.
void TurnPlay::announceTurn() {
    removeChildByName(kAnnouncementName);
    if (!_turns.active() || _turns.ended())
        return;
    engine::Label* label = engine::Label::createWithBMFont(
        "fonts/button.fnt", textWith(TextId::PlayersTurn, displayName(_turns.currentPlayer())),
        engine::TextHAlignment::CENTER);
    if (!label)
        return;
    label->setName(kAnnouncementName);
    const engine::Size visible = ZunNode::getRelativeRect().size;
    label->setPosition(visible.width / 2.f, visible.height * 0.5f);
    fitLabel(label, visible.width * 0.9f, 1.4f);
    addChild(label, 5);
    SndProcessor::getInstance()->playSound(kSndDifficultySet);
    const float scale = label->getScale();
    // With reduced motion the label stands at its final size for 1.2 seconds and fades, without
    // the growing below.
    if (Pref::getInstance()->getReduceMotion()) {
        label->runAction(engine::Sequence::create({engine::DelayTime::create(1.2f),
                                                   engine::FadeOut::create(0.3f),
                                                   engine::RemoveSelf::create()}));
        return;
    }
    // Starts at three tenths of the fitted scale and springs up to it, so a label fitted at 1.0
    // grows from 0.3. Growing, waiting and fading take 0.5 + 0.9 + 0.3 = 1.7 seconds, after which
    // the label removes itself.
    label->setScale(scale * 0.3f);
    label->runAction(engine::Sequence::create(
        {engine::EaseElasticOut::create(engine::ScaleTo::create(0.5f, scale), 0.43f),
         engine::DelayTime::create(0.9f), engine::FadeOut::create(0.3f),
         engine::RemoveSelf::create()}));
}

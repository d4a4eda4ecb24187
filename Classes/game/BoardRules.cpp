/*
 * Runs one game by card tag and decides its steps, while the caller does the animation. setGame
 * comes first, since reset carries its settings over; layOut and one addCard per card follow. Then
 * canTurn answers a touch, advance is called once per phase of a flip, and its match result tells
 * the caller to go on to goodMatch or badMatch, which do the counting. _cardsUp counts a card from
 * the start of its turn, while _openCards lists it only once it lies face up.
 */
#include "game/BoardRules.h"

#include <algorithm>

#include "content/GameData.h"
#include "game/StarGrades.h"

void BoardRules::setGame(int setId, int difficulty, int boardSize, int energyCost, int timeLimit,
                         bool relaxedClock) {
    _setId = setId;
    _result.boardSize = boardSize;
    _result.difficulty = difficulty;
    _result.energyCost = energyCost;
    _result.level = setId;
    _result.modeColumn = GameData::modeColumn(difficulty, boardSize);
    _result.timeLimit = timeLimit;
    _result.relaxedClock = relaxedClock;
    _timeLeft = timeLimit;
}

void BoardRules::clearCards() {
    _cardFaces.clear();
    _states.clear();
    _openCards.clear();
    _cardTags.clear();
    _matchedCards.clear();
}

// The miss allowance and the grid are left as they were until layOut sets them; observers stay
// added.
void BoardRules::reset(bool relaxedClock) {
    clearCards();
    _turns.clear();
    _cardsLeft = 0;
    _cardsUp = 0;
    _comboCount = 0;
    _timePlayed = 0;
    _gameEnded = false;
    _timeLeft = _result.timeLimit;

    // The settings of the game stay; its counters and rewards start again.
    const GameResult kept = _result;
    // A fresh result puts the counters and rewards back to their defaults, so a setting that is
    // not copied back below is lost at each restart.
    _result = GameResult();
    _result.timeLimit = kept.timeLimit;
    _result.difficulty = kept.difficulty;
    _result.boardSize = kept.boardSize;
    _result.modeColumn = kept.modeColumn;
    _result.energyCost = kept.energyCost;
    _result.relaxedClock = relaxedClock;
    _result.level = _setId;
}

// Open cards, matched cards and _cardsUp are not cleared here, so a game under way needs reset
// first.
void BoardRules::layOut(const BoardGrid& grid, std::vector<std::string> faces,
                        float maxStarPercent) {
    _grid = grid;
    _cardFaces = std::move(faces);
    // One slot per grid cell: a 3 x 4 board takes the tags 1000 to 1011. A negative count becomes
    // 0 before the cast could turn it into a huge size.
    _states.assign(static_cast<std::size_t>(std::max(0, grid.cards())), FlipState::FaceDown);
    _cardTags.clear();
    _cardsLeft = 0;
    _maxStarPercent = maxStarPercent;
    _badMatchAllowance = badMatchAllowanceFor(maxStarPercent, grid.cards());
}

void BoardRules::addCard(int tag) {
    // A tag outside the layout is neither stored nor counted, so layOut has to come before the
    // cards.
    FlipState::Type* state = stateSlot(tag);
    if (!state)
        return;
    *state = FlipState::FaceDown;
    _cardTags.push_back(tag);
    ++_cardsLeft;
}

// The pointer goes stale as soon as layOut or clearCards changes _states.
FlipState::Type* BoardRules::stateSlot(int tag) {
    const int index = tag - kFirstCardTag;
    if (index < 0 || static_cast<std::size_t>(index) >= _states.size())
        return nullptr;
    return &_states[static_cast<std::size_t>(index)];
}

FlipState::Type BoardRules::stateOf(int tag) const {
    const int index = tag - kFirstCardTag;
    if (index < 0 || static_cast<std::size_t>(index) >= _states.size())
        return FlipState::FaceDown;
    return _states[static_cast<std::size_t>(index)];
}

const std::string* BoardRules::faceOf(int tag) const {
    const int index = tag - kFirstCardTag;
    if (index < 0 || static_cast<std::size_t>(index) >= _cardFaces.size())
        return nullptr;
    return &_cardFaces[static_cast<std::size_t>(index)];
}

bool BoardRules::canTurn(int tag) const {
    // A matched card keeps the state FaceUp, so it is refused here even after it has left the
    // board.
    if (stateOf(tag) != FlipState::FaceDown)
        return false;
    // A card still turning up is in _cardsUp but not yet in _openCards, so a second card can start
    // before the first is shown.
    if (_cardsUp <= 1)
        return _openCards.size() < 2;
    // A third card raises _cardsUp to 3, which refuses further touches while all three are up.
    if (_cardsUp != 2 || _openCards.size() != 2)
        return false;
    // An unequal pair waits to turn back: a third card may already be turned.
    auto waitingToTurnBack = [this](int open) {
        const FlipState::Type state = stateOf(open);
        return state == FlipState::FaceUp || state == FlipState::TurningDown;
    };
    return waitingToTurnBack(_openCards[0]) && waitingToTurnBack(_openCards[1]) &&
           tag != _openCards[0] && tag != _openCards[1];
}

bool BoardRules::swapsOnTurnUp(int cardsOnBoard) const {
    return _result.difficulty == 3 && cardsOnBoard >= kMinCardsForSwap;
}

FlipStep BoardRules::advance(int tag) {
    FlipStep step;
    FlipState::Type* state = stateSlot(tag);
    if (!state)
        return step;
    switch (*state) {
        case FlipState::FaceDown:
            *state = FlipState::TurningUp;
            ++_cardsUp;
            report(BoardEvent::Kind::TurnedUp, tag);
            break;
        case FlipState::TurningUp:
            *state = FlipState::FaceUp;
            _openCards.push_back(tag);
            report(BoardEvent::Kind::Shown, tag);
            // The pair is judged at the moment the list reaches two; a card without a face makes
            // it Bad.
            if (_openCards.size() == 2) {
                const std::string* first = faceOf(_openCards[0]);
                const std::string* second = faceOf(_openCards[1]);
                step.match = first && second && *first == *second ? FlipStep::Match::Good
                                                                  : FlipStep::Match::Bad;
            }
            break;
        case FlipState::FaceUp:
            *state = FlipState::TurningDown;
            break;
        case FlipState::TurningDown:
            *state = FlipState::FaceDown;
            --_cardsUp;
            // Removed by tag, since the two cards may finish turning down in either order.
            _openCards.erase(std::remove(_openCards.begin(), _openCards.end(), tag),
                             _openCards.end());
            report(BoardEvent::Kind::TurnedDown, tag);
            break;
    }
    step.state = *state;
    return step;
}

GoodMatch BoardRules::goodMatch() {
    GoodMatch match;
    match.pair = _openCards;
    ++_comboCount;
    ++_result.goodMatches;
    ++_result.moves;
    _turns.push_back(true);
    for (int tag : match.pair) {
        _matchedCards.push_back(tag);
        --_cardsUp;
        --_cardsLeft;
    }
    _openCards.clear();
    // Sent before the combo is counted: an observer that reads result() sees the new move but not
    // yet its double, triple or quadro flip.
    if (match.pair.size() == 2)
        report(BoardEvent::Kind::Matched, match.pair[0], match.pair[1]);

    // Four good matches in a row count one double, one triple and one quadro flip; the fifth
    // starts again at 1 and gives no combo.
    switch (_comboCount) {
        case 2:
            ++_result.doubleFlips;
            match.combo = 2;
            break;
        case 3:
            ++_result.tripleFlips;
            match.combo = 3;
            break;
        case 4:
            // The fourth good match in a row is the top combo; the run starts again after it.
            _comboCount = 0;
            ++_result.quadroFlips;
            match.combo = 4;
            break;
        default:
            break;
    }
    return match;
}

BadMatch BoardRules::badMatch() {
    BadMatch match;
    // Copied, not cleared: canTurn still reads the pair from _openCards, and advance takes each
    // card out once it is down.
    match.pair = _openCards;
    _comboCount = 0;
    ++_result.badMatches;
    ++_result.moves;
    _turns.push_back(false);
    if (match.pair.size() == 2)
        report(BoardEvent::Kind::Missed, match.pair[0], match.pair[1]);
    if (_badMatchAllowance >= 1) {
        --_badMatchAllowance;
        match.allowanceUsed = true;
    }
    return match;
}

bool BoardRules::endGame() {
    // A board without cards also passes this test, so ask only after the cards have been added.
    if (_cardsLeft != 0 || _gameEnded)
        return false;
    _gameEnded = true;
    report(BoardEvent::Kind::Ended, 0);
    return true;
}

ClockTick BoardRules::tick() {
    ClockTick tick;
    ++_timePlayed;
    if (_result.relaxedClock)
        return tick;  // the clock stands; the game is timed only for the statistics
    // With a limit of 60 the first tick shows 59. The count runs on below 0 without showing, so
    // the alarm comes once, and after clearClock the next tick is already silent.
    --_timeLeft;
    if (_timeLeft < 0)
        return tick;
    tick.show = true;
    tick.timeLeft = _timeLeft;
    tick.warning = _timeLeft == kWarningSeconds;
    tick.alarm = _timeLeft == 0;
    return tick;
}

void BoardRules::noteSwap(int first, int second) {
    // Faces and states belong to tags, not places, so an exchange changes nothing in the rules.
    report(BoardEvent::Kind::Swapped, first, second);
}

void BoardRules::noteSlide(int tag, float distance) {
    report(BoardEvent::Kind::Slid, tag, 0, distance);
}

void BoardRules::report(BoardEvent::Kind kind, int tag, int otherTag, float distance) {
    if (_observers.empty())
        return;
    BoardEvent event;
    event.kind = kind;
    event.tag = tag;
    event.otherTag = otherTag;
    event.distance = distance;
    if (const std::string* face = faceOf(tag))
        event.face = *face;
    // Observers run at once, in the order they were added. One that calls addObserver from here
    // would change the vector under this loop.
    for (const BoardObserver& observer : _observers)
        observer(event);
}

#pragma once

// The rules of one game on the board, free of the scene: which card may be turned, the flip
// state of every card, matching, combos, the bad-match allowance, the clock and the end. The
// board screen asks these rules before it animates anything and draws what they decide.
//
// Every step the rules take is also reported, in play order, to the observers added with
// addObserver: a record of the game (which card showed what, when, which pairs were tried,
// which cards swapped or slid) or a layer that hands the turn over to another player after a
// pair has been tried (Matched and Missed end a turn) can be built on them without touching the
// screen.

#include <functional>
#include <string>
#include <vector>

#include "game/BoardGrid.h"
#include "game/FlipState.h"
#include "game/GameResult.h"

// One step of a game, as the rules took it.
struct BoardEvent {
    enum class Kind {
        TurnedUp,    // `tag` starts to turn up (`face` is what it will show)
        Shown,       // `tag` lies face up showing `face`
        Matched,     // `tag` and `otherTag` were a pair: a good match, they leave the board
        Missed,      // `tag` and `otherTag` differ: a bad match, they turn back
        TurnedDown,  // `tag` lies face down again
        Swapped,     // `tag` and `otherTag` exchange places (swapping mode)
        Slid,        // `tag` slides down by `distance` board units (gravity mode)
        Ended,       // the last pair has gone
    };
    Kind kind = Kind::TurnedUp;
    int tag = 0;
    int otherTag = 0;
    std::string face;
    float distance = 0.f;
};

using BoardObserver = std::function<void(const BoardEvent&)>;

// What a card's step of the flip state machine led to.
struct FlipStep {
    enum class Match { None, Good, Bad };
    FlipState::Type state = FlipState::FaceDown;  // the card's new state
    Match match = Match::None;                    // a second card open: the pair's evaluation
};

// What a good match counted: the combo it completed (0 for none, else 2, 3 or 4) and the pair.
struct GoodMatch {
    int combo = 0;
    std::vector<int> pair;
};

// What a bad match did: the pair that turns back and whether it used up one allowed miss.
struct BadMatch {
    std::vector<int> pair;
    bool allowanceUsed = false;
};

// One second of the clock: whether the clock shows a new value, and what it means.
struct ClockTick {
    bool show = false;  // false once the clock has passed 0, and with the relaxed clock
    int timeLeft = 0;
    bool warning = false;  // five seconds left
    bool alarm = false;    // no time left
};

class BoardRules {
public:
    static constexpr int kWarningSeconds = 5;
    static constexpr int kMinCardsForSwap = 7;

    // The game to play; the clock starts from the time limit.
    void setGame(int setId, int difficulty, int boardSize, int energyCost, int timeLimit,
                 bool relaxedClock);

    // Clears the board for a new game of the same settings: no cards, no counters, the clock
    // back at the time limit.
    void reset(bool relaxedClock);

    // Forgets the cards of the layout (the board has left the screen); the counters stay.
    void clearCards();

    // A new layout: the grid, the face of every card by tag - 1000, and the largest star
    // threshold of the mode that sets the bad-match allowance. Cards are then added one by one.
    void layOut(const BoardGrid& grid, std::vector<std::string> faces, float maxStarPercent);
    void addCard(int tag);

    // The turning rule: whether a touch on the card turns it. With at most one card up, any
    // face-down card while fewer than two are open; with an unequal pair waiting to turn back,
    // a face-down third card; otherwise none.
    bool canTurn(int tag) const;

    // Swapping mode moves two other cards whenever a card starts to turn up on a board of at
    // least kMinCardsForSwap cards.
    bool swapsOnTurnUp(int cardsOnBoard) const;

    // Advances the card's flip state: face down -> turning up -> face up (the second open card
    // is evaluated against the first) -> turning down -> face down.
    FlipStep advance(int tag);

    // The open pair was equal: counts it and the combo, the pair leaves the board.
    GoodMatch goodMatch();
    // The open pair differed: counts it; the cards stay open until they are face down again.
    BadMatch badMatch();

    // Marks the game ended when no card is left; true only for the call that ended it.
    bool endGame();
    // The clock stops counting: nothing is left on it after the end.
    void clearClock() { _timeLeft = 0; }

    // One second of play.
    ClockTick tick();

    // Moves the screen made that the rules report to the observers.
    void noteSwap(int first, int second);
    void noteSlide(int tag, float distance);

    void addObserver(BoardObserver observer) { _observers.push_back(std::move(observer)); }

    FlipState::Type stateOf(int tag) const;
    // The face of a card, or null for a tag outside the layout.
    const std::string* faceOf(int tag) const;

    GameResult& result() { return _result; }
    const GameResult& result() const { return _result; }
    const std::vector<std::string>& cardFaces() const { return _cardFaces; }
    const std::vector<int>& openCards() const { return _openCards; }
    const std::vector<int>& cardTags() const { return _cardTags; }
    const std::vector<int>& matchedCards() const { return _matchedCards; }
    // The tried pairs in play order: true for a pair that matched.
    const std::vector<bool>& turns() const { return _turns; }
    int setId() const { return _setId; }
    int timeLeft() const { return _timeLeft; }
    int timePlayed() const { return _timePlayed; }
    int cardsLeft() const { return _cardsLeft; }
    int cardsUp() const { return _cardsUp; }
    int comboCount() const { return _comboCount; }
    int badMatchAllowance() const { return _badMatchAllowance; }
    float maxStarPercent() const { return _maxStarPercent; }
    const BoardGrid& grid() const { return _grid; }
    bool gameEnded() const { return _gameEnded; }

private:
    void report(BoardEvent::Kind kind, int tag, int otherTag = 0, float distance = 0.f);
    FlipState::Type* stateSlot(int tag);

    GameResult _result;
    BoardGrid _grid;
    std::vector<std::string> _cardFaces;
    std::vector<FlipState::Type> _states;  // by tag - 1000
    std::vector<int> _openCards;
    std::vector<int> _cardTags;
    std::vector<int> _matchedCards;
    std::vector<bool> _turns;
    std::vector<BoardObserver> _observers;
    int _setId = 0;
    int _timeLeft = 0;
    int _timePlayed = 0;
    int _cardsLeft = 0;
    int _cardsUp = 0;
    int _comboCount = 0;
    int _badMatchAllowance = 0;
    float _maxStarPercent = 0.f;
    bool _gameEnded = false;
};

#pragma once

#include <string>
#include <vector>

#include "dialogs/Dialog.h"
#include "game/BoardRules.h"
#include "game/ChallengeRules.h"
#include "game/DailyRules.h"
#include "game/GameHistory.h"
#include "game/GameRecord.h"
#include "game/GameResult.h"
#include "game/TurnRules.h"

class TurnPlay;

namespace engine {
class Action;
class Label;
class Node;
class Sprite;
}  // namespace engine

// The game board: a grid of face-down cards of one set, a header with the set and mode icons and
// the pause button, and a counter bar with the bad-match allowance and the clock. Two cards are
// turned at a time; equal pictures are removed, unequal ones turn back. Difficulty 2 lets the
// cards above a removed pair slide down, difficulty 3 swaps two face-down cards whenever a card
// turns up. When the last pair is gone the board books the result and opens the result dialog.
class GameDialog : public Dialog {
public:
    static GameDialog* create(engine::Ref* target, DialogCallback callback, int tag);

    // The game to play: card set, board size 1..3, difficulty 1..3 and the energy it cost.
    void setGameSettings(int setId, int boardSize, int difficulty, int energyCost);
    // The day's daily board instead: its set and mode, its deal from the day's seed, no energy
    // cost. The first layout of a day claims the day's scored try; every later one is practice.
    void setDailyGame(const DailyBoard& board);
    // A friend challenge's board instead: its set and mode, its deal from its seed, no energy
    // cost. The first layout of a code on this device is its try; every later one is practice.
    void setChallengeGame(const ChallengeBoard& board);
    // Two to four players taking turns (one of them may be the computer); an empty list plays
    // alone. Turns cost no energy, pay nothing and run on the relaxed clock. Call after
    // setGameSettings.
    void setTurnPlayers(std::vector<TurnPlayer> players);
    // The turns in play, or null for a game alone.
    TurnPlay* getTurnPlay() const { return _turnPlay; }
    // Whether the next show of the board lays out a new game.
    void setNeedReset(bool needReset) { _needReset = needReset; }

    // Lays out a new board (only when one is needed); false when it holds no pair (a set whose
    // sheet gives no faces). resetGame clears it again.
    bool setupGame();
    // Places and scales the laid-out board (and, on a landscape screen, its counters beside it).
    void layOutBoard();
    // The view took another shape: the header, the counters and the board lay out for it again;
    // the game itself (cards, clock, score, turns) is left as it is.
    void relayOut();
    void resetGame();

    // Turns a card: advances its flip state when asked, then runs the flip animation.
    void flipCard(engine::Node* card, bool advance);
    engine::Action* getFlipAction(engine::Node* card, float delay);
    void changeFlipState(engine::Node* card);
    void changeDisplayFrame(engine::Node* card);
    void addCardTouchListeners(engine::EventListenerTouchOneByOne* listener, engine::Node* card);
    // Gravity: slides the cards above the two removed cards' places down.
    void moveSprites(const engine::Vec2& first, const engine::Vec2& second);

    // Matching, the moves counter and the clock: each asks the rules (BoardRules) and shows
    // what they decided.
    void incremetnGoodMatch();
    void incremetnBadMatch();
    void updateScore(bool show, bool wobble);
    void updatetime(float dt);
    bool isGameEnd();
    // Scores the finished game, books it and opens the result dialog.
    void showGameEnd(engine::Node* board);

    void onEnter() override;
    void onExit() override;
    void updateme(float dt) override;
    void postShowHideHandler(DialogState::Type state) override;
    void preShowHideHandler(DialogState::Type state) override;
    void onNotification(engine::EventCustom*) override {}
    void touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) override;

    // Read access for callers and tests.
    const BoardRules& getRules() const { return _rules; }
    // Observes every step of the game's rules (BoardRules.h).
    void addRulesObserver(BoardObserver observer) { _rules.addObserver(std::move(observer)); }
    // The record of the game in play (or just finished), turn by turn.
    const GameRecord& getGameRecord() const { return _recorder.record(); }
    const GameResult& getResult() const { return _rules.result(); }
    engine::Node* getBoard() const { return _board; }
    engine::Node* getCard(int tag) const;
    const std::vector<std::string>& getCardFaces() const { return _rules.cardFaces(); }
    const std::vector<int>& getOpenCards() const { return _rules.openCards(); }
    const std::vector<int>& getCardTags() const { return _rules.cardTags(); }
    const std::vector<int>& getMatchedCards() const { return _rules.matchedCards(); }
    const std::string& getBackFrame() const { return _backFrame; }
    int getTimeLeft() const { return _rules.timeLeft(); }
    int getTimePlayed() const { return _rules.timePlayed(); }
    int getCardsLeft() const { return _rules.cardsLeft(); }
    int getCardsUp() const { return _rules.cardsUp(); }
    int getComboCount() const { return _rules.comboCount(); }
    int getSetId() const { return _rules.setId(); }
    int getBadMatchAllowance() const { return _rules.badMatchAllowance(); }
    float getMaxStarPercent() const { return _rules.maxStarPercent(); }
    int getColumns() const { return _rules.grid().columns; }
    int getRows() const { return _rules.grid().rows; }
    bool needsSetup() const { return _needsSetup; }
    bool isGameEnded() const { return _rules.gameEnded(); }
    // The app goes to the background: a board being played stops its clock and opens its pause,
    // so no second passes against the player until they continue. False when nothing was paused.
    bool pauseForBackground();
    bool needsReset() const { return _needReset; }
    bool isDailyGame() const { return _isDaily; }
    bool isDailyScored() const { return _dailyScored; }
    const DailyBoard& getDailyBoard() const { return _dailyBoard; }
    bool isChallengeGame() const { return _isChallenge; }
    bool isChallengeScored() const { return _challengeScored; }
    // The seed the board in play was dealt from: set, mode, size and this seed deal it again.
    uint32_t getDealSeed() const { return _dealSeed; }
    // The turns of the game so far in play order: true for a turn that found a pair.
    const std::vector<bool>& getTurns() const { return _rules.turns(); }

private:
    GameDialog() = default;

    void onCardTouchEnded(engine::Node* card, const engine::Vec2& location);
    void swapTwoCards(engine::Node* touched);
    // Darkens and frames a card's back while it shows it, when high-contrast backs are on.
    void showHighContrastBack(engine::Sprite* card, bool back);
    void showComboBanner(const std::string& image);
    // The misses and clock counters, arranged for the screen's shape.
    void addCounterBar();
    engine::Label* movesLabel() const;
    engine::Label* clockLabel() const;
    engine::Node* findPauseButton() const;
    // The board got no pair to lay out: it closes at once, the menu comes back and the energy
    // the game cost is given back.
    void closeWithoutPairs();
    void openPause();
    void startClock();
    void stopClock();
    // The header's caption of a daily game: the challenge's name, or practice for a later try.
    void showDailyCaption();
    // The end of a daily game: scores it without booking anything and shows its result.
    void showDailyEnd(const GameRecord& record, const MemoryReview& review);
    // The end of a friend challenge's game: scores it without booking anything and shows its
    // result beside the others'.
    void showChallengeEnd();
    // What a finished game reports to the backend.
    DailyPlay finishedPlay() const;

    // The rules of the game in play; the screen draws what they decide.
    BoardRules _rules;
    // Records the rules' steps; a finished game goes into the player's local history.
    GameRecorder _recorder;
    GameHistory _history;
    engine::Node* _board = nullptr;
    std::string _backFrame;
    bool _needsSetup = true;
    bool _needReset = true;
    bool _isDaily = false;
    bool _dailyScored = false;
    DailyBoard _dailyBoard;
    DailyRandom _dailyRandom;
    bool _isChallenge = false;
    bool _challengeScored = false;
    ChallengeBoard _challenge;
    uint32_t _dealSeed = 0;
    TurnPlay* _turnPlay = nullptr;  // a child of the board while players take turns
    bool _turnsObserved = false;
    // The end of turns: the ranking, nothing booked.
    void showTurnsEnd();
};

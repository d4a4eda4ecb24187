#pragma once

// A pet that plays the board against the players. It knows only the cards it has seen face up
// (BoardEvent::Shown) and forgets them like a person: after every tried pair each remembered
// card is lost with a chance that grows with the turns since it was seen, and its memory holds
// a limited number of cards (the oldest goes first). It never reads a face from the board: its
// choice depends on its memory, which cards lie face down, and its own random numbers.

#include <random>
#include <string>
#include <vector>

#include "game/BoardRules.h"

// The strengths a player can choose, weakest first.
enum class OpponentStrength { Puppy = 0, Cat = 1, Owl = 2 };
constexpr int kOpponentStrengths = 3;

// How an opponent remembers.
struct OpponentMind {
    int capacity = 0;            // cards it can hold at once
    double forgetPerTurn = 0.0;  // chance to lose a card, per turn since it was seen
};

OpponentMind mindOf(OpponentStrength strength);
// The strength of a stored number, or false for a number that names none.
bool strengthFrom(int value, OpponentStrength& strength);

class ComputerOpponent {
public:
    struct Memory {
        int tag = 0;
        std::string face;
        int seenAt = 0;  // the turn it was last seen face up
    };

    ComputerOpponent(OpponentMind mind, unsigned seed);

    // Every step of the board, as a player at the table sees it.
    void observe(const BoardEvent& event);

    // The next card it turns: a pair it remembers, the partner of its open card when it
    // remembers one, otherwise a card it has not seen (or any face-down card when it has seen
    // them all). -1 when no card may be turned.
    int chooseCard(const BoardRules& rules);

    const std::vector<Memory>& memory() const { return _memory; }
    int turn() const { return _turn; }
    const OpponentMind& mind() const { return _mind; }

private:
    void remember(int tag, const std::string& face);
    void forget(int tag);
    void endTurn();
    const Memory* recall(int tag) const;
    int randomOf(const std::vector<int>& tags);

    OpponentMind _mind;
    std::mt19937 _random;
    std::vector<Memory> _memory;  // oldest first
    int _turn = 0;
};

#pragma once

// The expected number of turns a player with perfect memory needs to clear a board, by what
// that player knows: `unseen` cards never seen face up, `singles` seen cards whose partner is
// still unseen, `knownPairs` pairs whose two cards have both been seen. The faces still unseen
// lie in random order, so the expectation is exact: it is the best over every way of choosing
// the two cards of a turn (an unseen card, a seen single or a card of a known pair first; then
// the first card's partner, an unseen card or another seen card), computed once for all states
// of a board up to `maxCards`.

#include <vector>

class PerfectMemory {
public:
    // What a card turned in a turn was, for the one who remembers everything seen so far.
    enum class Choice {
        Unseen,   // never seen face up
        Single,   // seen, its partner never seen
        Paired,   // seen, and its partner seen too
        Partner,  // second card only: the partner of the first card, seen before
    };

    explicit PerfectMemory(int maxCards);

    // Expected turns from a state at the start of a turn.
    double expected(int unseen, int singles, int knownPairs) const;

    // Expected turns from the start of a turn when the first card is of the given kind (the
    // reveal of an unseen card is averaged over what it may show).
    double afterFirst(int unseen, int singles, int knownPairs, Choice first) const;

    // Expected turns left once the first card lies face up: counts are those after its reveal
    // (the first card counted as seen), `firstSingle` whether its partner is still unseen.
    double bestSecond(int unseen, int singles, int knownPairs, bool firstSingle) const;
    // The same for a given second card: an Unseen, a Partner or any other seen card (Single or
    // Paired: the turn is spent without news).
    double afterSecond(int unseen, int singles, int knownPairs, bool firstSingle,
                       Choice second) const;

private:
    double value(int unseen, int singles, int knownPairs) const;
    int index(int unseen, int singles, int knownPairs) const;

    int _maxCards = 0;
    std::vector<double> _values;  // by index(); < 0 where not yet computed
};

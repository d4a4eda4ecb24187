#pragma once

// Plays a whole game on the board's own rules between computer players only, without a screen:
// for the opponents' tests and for measuring their strengths against each other.

#include <vector>

#include "game/ComputerOpponent.h"

struct SimulatedGame {
    std::vector<int> pairs;   // per seat
    std::vector<int> misses;  // per seat
    // Every card the seats turned, in order, and which seat turned it.
    std::vector<int> turned;
    std::vector<int> turnedBy;
};

// A hook between the tried pairs: called after each pair with the rules and the seat whose pair
// it was, before the next card is chosen.
using SimulationHook = void (*)(BoardRules& rules, int seat, void* context);

// Deals the board of boardSize (1..3) from seed, seats[0] starts, and plays it to the end.
SimulatedGame playSimulatedGame(const std::vector<OpponentMind>& seats, int boardSize,
                                unsigned seed, SimulationHook hook = nullptr,
                                void* context = nullptr);

// The faces of a board of `pairs` pairs ("face0", "face0", "face1", ...) shuffled from seed.
std::vector<std::string> simulatedDeal(int pairs, unsigned seed);

#pragma once

// What the profile's Progress page plots, read from the local history: the memory grade, the
// time played and the memory slips of the newest games of one board size (oldest first), and the
// pets forgotten most in those games. Which pets were forgotten is worked out again from each
// game's record, the way the result's memory page does.

#include <string>
#include <vector>

#include "game/GameHistory.h"
#include "game/GameRecord.h"
#include "game/MemoryReview.h"

class PerfectMemory;

struct ProgressPoint {
    int grade = 0;
    int seconds = 0;
    int slips = 0;
};

// A pet the player forgot: its card face (a sprite frame of its set) and how often.
struct ForgottenPet {
    int setId = 0;
    std::string face;
    int count = 0;
};

struct ProgressSeries {
    std::vector<ProgressPoint> games;     // oldest first
    std::vector<ForgottenPet> forgotten;  // most often first
};

constexpr int kProgressGames = 50;
constexpr int kForgottenPetsShown = 5;

// The pets forgotten in one game: both cards of a pair count for their pet; most often first,
// equal counts in the order of the faces.
std::vector<ForgottenPet> forgottenPets(const GameRecord& record, const MemoryReview& review);

// The newest kProgressGames games of the board size (1 to 3) and the kForgottenPetsShown pets
// forgotten most in them.
ProgressSeries progressSeries(const std::vector<HistoryEntry>& history, int boardSize,
                              const PerfectMemory& perfect);

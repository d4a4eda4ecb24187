#pragma once

// What a finished game says about the player's memory.
//
// A miss is a memory slip when the player could have known better: the first card's partner had
// been seen face up before (the pair was there to be made), or the second card had been seen
// before (it was known not to match). Any other miss is a first-sight miss. Cards keep their tags
// through swaps and gravity slides, so what was seen follows the card wherever it moves.
//
// The memory grade compares each choice of a card with the best choice a player with perfect
// memory would make from what had been seen (PerfectMemory): only the expected turns a choice
// costs count, never what the unseen card happened to show, so a lucky guess neither adds nor
// costs. grade = 100 x perfect / (perfect + lost), where perfect is the perfect player's expected
// turns for the board and lost the expected turns the player's choices cost beyond that.

#include <vector>

#include "game/GameRecord.h"

class PerfectMemory;

struct MemoryReview {
    int slips = 0;
    int firstSightMisses = 0;
    std::vector<int> forgotten;  // by tag - 1000: how often the card was forgotten
    double perfectTurns = 0.0;   // expected turns of perfect memory on this board
    double lostTurns = 0.0;      // expected turns the player's choices lost to memory
    int grade = 100;
};

MemoryReview reviewMemory(const GameRecord& record, const PerfectMemory& perfect);

// 100 x perfect / (perfect + lost), rounded; 100 for an empty board.
int memoryGrade(double perfectTurns, double lostTurns);

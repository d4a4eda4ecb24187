#pragma once

// Finished games for the local history, made without a board: a player who turns the cards in
// order, takes every pair they know, and forgets `slips` times by turning two known cards that
// differ again.

#include <string>
#include <vector>

#include "game/BoardGrid.h"
#include "game/GameRecord.h"

namespace testsupport {

GameRecord sampleGame(int setId, int boardSize, const std::vector<std::string>& faces, int slips,
                      int seconds);

// Adds the games to the history file of the writable directory, as finished games are.
void addToHistory(const std::vector<GameRecord>& games);

}  // namespace testsupport

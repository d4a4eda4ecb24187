#pragma once

#include <string>
#include <vector>

#include "engine/base/Value.h"

// The faces of a board: walks a sheet's frame dictionary in its own order and takes every frame
// other than the back, each twice, until there are `pairs` pairs. A sheet with too few faces gives
// fewer pairs; the caller checks the count.
std::vector<std::string> pickCardFaces(const engine::ValueMap& frames, const std::string& backFrame,
                                       int pairs);

// The sprite sheet of a card set and the frame of its card backs.
std::string cardSheetName(int setId);
std::string cardBackFrame(int setId);

// Whether a card set can be played: its sheet reads as a property list whose frames hold the
// back frame and at least one face, so a board gets at least one pair. The "My pets" set needs
// the back and enough of the player's photos for the smallest board.
bool isCardSetPlayable(int setId);

// Shuffles in place with the process's 48-bit generator: for i from 1 to n - 1, exchange entry
// i with entry floor(lrand48() * 2^-31 * (i + 1)).
void shuffleCardFaces(std::vector<std::string>& faces);

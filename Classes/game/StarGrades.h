#pragma once

#include "content/GameData.h"

// Star grades of a mode: each row of the star table holds, at the mode column, the largest
// percentage of bad matches per good match that still earns the row's stars (column 10).
constexpr int kStarCountColumn = 10;

// The largest threshold of the mode column, read as a decimal number; 0 for an empty table.
float maxStarPercent(const GameTable& stars, int modeColumn);

// Bad matches the lowest star grade still tolerates on a board of `cards` cards:
// maxPercent / 100 x cards / 2, rounded half away from zero.
int badMatchAllowanceFor(float maxPercent, int cards);

#pragma once

#include <optional>
#include <vector>

#include "engine/math/Geometry.h"

// One card's slide after a pair has been removed in gravity mode.
struct GravityMove {
    int tag = 0;
    float distance = 0.f;  // downwards, in board units; 0 for cards below the gaps
};

// The slides that close the gaps left by the two removed cards at `first` and `second`.
// `positions` is indexed by card tag - 1000 (column + row x columns) and holds no value for a
// card that is gone. Only the columns of the removed cards move: cards above a single gap drop by
// the step to it; with both gaps in one column, cards above the upper gap drop twice the step and
// cards between the gaps by their own step.
std::vector<GravityMove> gravityMoves(const std::vector<std::optional<engine::Vec2>>& positions,
                                      int columns, int rows, const engine::Vec2& first,
                                      const engine::Vec2& second);

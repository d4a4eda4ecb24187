/*
 * Works out column by column how far the remaining cards slide. The spacing of the rows is not
 * passed in but measured from the first card met above a gap, so tags must run from the bottom row
 * upwards.
 */
#include "game/GravityMoves.h"

#include <algorithm>

#include "game/BoardGrid.h"

std::vector<GravityMove> gravityMoves(const std::vector<std::optional<engine::Vec2>>& positions,
                                      int columns, int rows, const engine::Vec2& first,
                                      const engine::Vec2& second) {
    std::vector<GravityMove> moves;
    for (int j = 0; j < columns; ++j) {
        float upper = 0.f, lower = 0.f, upperStep = 0.f, lowerStep = 0.f;
        for (int k = 0; k < rows; ++k) {
            const int index = j + k * columns;
            if (index < 0 || static_cast<std::size_t>(index) >= positions.size() ||
                !positions[static_cast<std::size_t>(index)])
                continue;
            const engine::Vec2 p = *positions[static_cast<std::size_t>(index)];
            // Both still zero means no card of this column has been seen yet. The first one found
            // tells by its x which gap lies in the column; with a single gap, upper and lower are
            // the same height.
            if (upper == 0.f && lower == 0.f) {
                if (p.x != second.x) {
                    upper = lower = first.y;
                } else if (p.x != first.x) {
                    upper = lower = second.y;
                } else {
                    upper = std::max(first.y, second.y);
                    lower = std::min(first.y, second.y);
                }
            }
            // Compared exactly, so the removed cards' x must be the very value their column uses.
            if (p.x != first.x && p.x != second.x)
                continue;
            float distance = 0.f;
            // With gaps at heights 100 and 300 in one column and rows 100 apart, the card at 200
            // drops 100, while those at 400 and 500 drop 200.
            if (p.y > upper) {
                if (upperStep == 0.f)
                    upperStep = p.y - upper;
                distance = upper == lower ? upperStep : 2.f * upperStep;
            } else if (p.y > lower) {
                if (lowerStep == 0.f)
                    lowerStep = p.y - lower;
                distance = lowerStep;
            }
            // Cards below the gaps are listed too, with distance 0.
            moves.push_back({index + kFirstCardTag, distance});
        }
    }
    return moves;
}

/*
 * Finds the most lenient star threshold of a mode and converts such a percentage into a number of
 * bad matches.
 */
#include "game/StarGrades.h"

#include <cmath>

float maxStarPercent(const GameTable& stars, int modeColumn) {
    float best = 0.f;
    bool any = false;
    for (const engine::ValueVector& row : stars) {
        if (modeColumn < 0 || static_cast<std::size_t>(modeColumn) >= row.size())
            continue;
        const float value = row[static_cast<std::size_t>(modeColumn)].asFloat();
        // The first value read always replaces the starting 0.
        if (!any || value > best)
            best = value;
        any = true;
    }
    return best;
}

int badMatchAllowanceFor(float maxPercent, int cards) {
    // A board of 30 cards has 15 pairs, so 50 percent is 7.5 and allows 8.
    return static_cast<int>(std::lround(maxPercent / 100.0 * (cards * 0.5)));
}

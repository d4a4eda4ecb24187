/*
 * Picks the desktop loop's frame interval from input age and motion, then turns what is left of it
 * into a wait.
 */
#include "engine/platform/FramePacer.h"

#include <cmath>

namespace engine {

double FramePacer::frameInterval(double secondsSinceInput, bool somethingMoves, bool hidden) {
    if (hidden)
        return kHiddenInterval;
    if (secondsSinceInput < kInputHoldSeconds)
        return kActiveInterval;
    return somethingMoves ? kAnimatingInterval : kStillInterval;
}

int FramePacer::waitMilliseconds(double interval, double spent) {
    // Rounding down wakes early, not late: 16.67 ms with 5 spent waits 11.
    const double left = interval - spent;
    return left <= 0.0 ? 0 : static_cast<int>(std::floor(left * 1000.0));
}

}  // namespace engine

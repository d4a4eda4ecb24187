/*
 * Sets the time between frames from how recent the input is and what animations ask for, and turns
 * the unused part of it into a wait.
 */
#include "engine/platform/FramePacer.h"

#include <algorithm>
#include <cmath>

namespace engine {

double FramePacer::frameInterval(double secondsSinceInput, float rateNeeded, bool hidden) {
    if (hidden)
        return kHiddenInterval;
    if (secondsSinceInput < kInputHoldSeconds)
        return kActiveInterval;
    if (rateNeeded <= 0.f)
        return kStillInterval;
    return std::max(kAnimatingInterval, 1.0 / static_cast<double>(rateNeeded));
}

int FramePacer::waitMilliseconds(double interval, double spent) {
    const double left = interval - spent;
    // Rounding down keeps the wait from passing the deadline: 33.3 ms left gives 33.
    return left <= 0.0 ? 0 : static_cast<int>(std::floor(left * 1000.0));
}

}  // namespace engine

/*
 * Picks round axis steps and turns values and game numbers into fractions of an axis. Apart from
 * the fixed grade axis, steps are tried in rising order and the first that needs few enough ticks
 * is taken; a value axis then ends on a whole number of steps.
 */
#include "widgets/PlotAxis.h"

#include <algorithm>
#include <cmath>

namespace {

// The smallest round step that reaches `top` in at most maxSteps steps.
double stepFor(double top, AxisUnit unit, int maxSteps) {
    if (unit == AxisUnit::Seconds) {
        // With top 47 and maxSteps 4, steps of 5 and 10 would need 10 and 5 steps, so 15 is taken
        // with 4. The 1e-9 keeps rounding error from adding a step when top lies on a multiple.
        for (double step : {5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600})
            if (std::ceil(top / step - 1e-9) <= maxSteps)
                return step;
        // Beyond that, whole hours.
        return 3600.0 * std::ceil(top / 3600.0 / maxSteps - 1e-9);
    }
    for (double scale = 1.0;; scale *= 10.0)
        for (double step : {1.0, 2.0, 5.0})
            if (std::ceil(top / (step * scale) - 1e-9) <= maxSteps)
                return step * scale;
}

}  // namespace

double PlotAxis::fraction(double value) const {
    if (high <= low)
        return 0.0;
    return std::clamp((value - low) / (high - low), 0.0, 1.0);
}

PlotAxis valueAxis(const std::vector<double>& values, AxisUnit unit, int maxSteps) {
    PlotAxis axis;
    maxSteps = std::max(1, maxSteps);
    if (unit == AxisUnit::Grade) {
        axis.high = 100.0;
        axis.ticks = {0.0, 25.0, 50.0, 75.0, 100.0};
        return axis;
    }
    double top = 0.0;
    // Negative and non-finite values have no effect on the top.
    for (double v : values)
        if (std::isfinite(v))
            top = std::max(top, v);
    const double step =
        top > 0.0 ? stepFor(top, unit, maxSteps) : (unit == AxisUnit::Seconds ? 5.0 : 1.0);
    const int count = std::max(1, static_cast<int>(std::ceil(top / step - 1e-9)));
    axis.high = step * count;
    for (int i = 0; i <= count; ++i)
        axis.ticks.push_back(step * i);
    return axis;
}

PlotAxis gamesAxis(int games, int maxTicks) {
    PlotAxis axis;
    games = std::max(1, games);
    maxTicks = std::max(2, maxTicks);
    axis.low = 1.0;
    axis.high = static_cast<double>(games);
    // Ticks at 1 and at every multiple of the step: the step grows until they are few enough.
    int step = 1;
    for (int scale = 1;; scale *= 10) {
        bool found = false;
        for (int s : {1, 2, 5}) {
            step = s * scale;
            // The tick at 1 is counted apart, so step 1 must not count it twice. For 12 games and
            // 6 ticks, step 2 gives 7 ticks and step 5 gives 3, at 1, 5 and 10.
            const int multiples = games / step - (step == 1 ? 1 : 0);
            if (1 + multiples <= maxTicks) {
                found = true;
                break;
            }
        }
        if (found)
            break;
    }
    axis.ticks.push_back(1.0);
    for (int k = step; k <= games; k += step)
        if (k > 1)
            axis.ticks.push_back(static_cast<double>(k));
    return axis;
}

double gameFraction(int game, int games) {
    if (games <= 1)
        return 0.5;
    return std::clamp(static_cast<double>(game - 1) / (games - 1), 0.0, 1.0);
}

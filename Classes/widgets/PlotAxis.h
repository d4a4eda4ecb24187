#pragma once

// The scales of the game's own plots: a value axis from 0 up to a round number with ticks at a
// round step, and the games axis (game 1 is the oldest shown, the last the newest). Positions
// are fractions of the plot's width or height, so a plot of any size reads them alike.

#include <vector>

enum class AxisUnit {
    Count,    // whole numbers: steps of 1, 2 or 5 times a power of ten
    Seconds,  // a clock: steps of 5, 10, 15 or 30 seconds, 1, 2, 5, 10, 15 or 30 minutes, hours
    Grade,    // the memory grade: always 0 to 100 in quarters
};

struct PlotAxis {
    double low = 0.0;
    double high = 1.0;
    std::vector<double> ticks;  // from low to high, both included

    // Where a value lies between low (0) and high (1), kept inside.
    double fraction(double value) const;
};

// A value axis from 0 to the first tick at or above the largest value, with at most
// maxSteps + 1 ticks. Without values, or with all of them 0, the axis runs to one step.
PlotAxis valueAxis(const std::vector<double>& values, AxisUnit unit, int maxSteps);

// The games axis of `games` games: ticks at game 1 and at the multiples of a round step, at most
// maxTicks of them.
PlotAxis gamesAxis(int games, int maxTicks);

// Where game i (1 for the oldest) lies across the plot: 0 to 1, one game in the middle.
double gameFraction(int game, int games);

// The plots' scales on the data sets a player's history gives: none, one game, equal values and
// the fifty games a page shows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "widgets/PlotAxis.h"

namespace {

TEST(PlotAxisTest, ValueAxesRunFromZeroToARoundTickAtOrAboveEveryValue) {
    std::vector<double> fifty;
    for (int i = 0; i < 50; ++i)
        fifty.push_back(40 + (i * 37) % 211);  // 40 .. 250 seconds
    const struct {
        std::string name;
        std::vector<double> values;
        AxisUnit unit;
        std::vector<double> ticks;
    } cases[] = {
        {"no games", {}, AxisUnit::Count, {0, 1}},
        {"no games of a clock", {}, AxisUnit::Seconds, {0, 5}},
        {"one game without slips", {0}, AxisUnit::Count, {0, 1}},
        {"one game with three slips", {3}, AxisUnit::Count, {0, 1, 2, 3}},
        {"one game of 83 s", {83}, AxisUnit::Seconds, {0, 30, 60, 90}},
        {"equal slips", {7, 7, 7}, AxisUnit::Count, {0, 2, 4, 6, 8}},
        {"equal times", {60, 60}, AxisUnit::Seconds, {0, 15, 30, 45, 60}},
        {"fifty times", fifty, AxisUnit::Seconds, {0, 60, 120, 180, 240, 300}},
        {"many slips", {3, 12, 48}, AxisUnit::Count, {0, 10, 20, 30, 40, 50}},
        {"an hour and more", {4000}, AxisUnit::Seconds, {0, 900, 1800, 2700, 3600, 4500}},
        {"grades of any kind", {0, 12, 100}, AxisUnit::Grade, {0, 25, 50, 75, 100}},
        {"grades of no games", {}, AxisUnit::Grade, {0, 25, 50, 75, 100}},
    };
    for (const auto& c : cases) {
        const PlotAxis axis = valueAxis(c.values, c.unit, 5);
        EXPECT_EQ(axis.ticks, c.ticks) << c.name;
        EXPECT_EQ(axis.low, 0.0) << c.name;
        EXPECT_EQ(axis.high, c.ticks.back()) << c.name;
        for (double v : c.values) {
            EXPECT_GE(axis.fraction(v), 0.0) << c.name;
            EXPECT_LE(axis.fraction(v), 1.0) << c.name;
            EXPECT_LE(v, axis.high) << c.name;
        }
    }
    // Fractions are kept inside the plot, and an axis of no width puts everything on its foot.
    const PlotAxis slips = valueAxis({4}, AxisUnit::Count, 5);
    EXPECT_DOUBLE_EQ(slips.fraction(2), 0.5);
    EXPECT_DOUBLE_EQ(slips.fraction(-3), 0.0);
    EXPECT_DOUBLE_EQ(slips.fraction(9), 1.0);
    PlotAxis flat;
    flat.high = flat.low;
    EXPECT_DOUBLE_EQ(flat.fraction(3), 0.0);
}

TEST(PlotAxisTest, TheGamesAxisMarksTheFirstGameAndRoundNumbers) {
    const struct {
        int games;
        std::vector<double> ticks;
    } cases[] = {
        {0, {1}},  // no games: the axis is not drawn; asked anyway, it is one game
        {1, {1}},          {2, {1, 2}},      {5, {1, 2, 3, 4, 5}},
        {7, {1, 2, 4, 6}}, {12, {1, 5, 10}}, {50, {1, 10, 20, 30, 40, 50}},
    };
    for (const auto& c : cases) {
        const PlotAxis axis = gamesAxis(c.games, 6);
        EXPECT_EQ(axis.ticks, c.ticks) << c.games;
        EXPECT_LE(axis.ticks.size(), 6u) << c.games;
    }
    EXPECT_DOUBLE_EQ(gameFraction(1, 1), 0.5);  // one game stands in the middle
    EXPECT_DOUBLE_EQ(gameFraction(1, 50), 0.0);
    EXPECT_DOUBLE_EQ(gameFraction(50, 50), 1.0);
    EXPECT_DOUBLE_EQ(gameFraction(3, 5), 0.5);
}

}  // namespace

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

#include "game/GravityMoves.h"

namespace {

// A 3 x 4 grid of 10 x 10 cards with 1 unit gaps: x = 11 j + 5, y = 11 k + 5.
engine::Vec2 at(int j, int k) {
    return engine::Vec2(11.f * j + 5.f, 11.f * k + 5.f);
}

struct GravityCase {
    const char* name;
    engine::Vec2 first, second;
    std::vector<int> gone;          // tags already removed (the pair included)
    std::map<int, float> expected;  // tag -> distance, for every card that gets a move
};

TEST(GravityMovesTest, CardsAboveTheGapsDropByTheGapsTheyCross) {
    const GravityCase cases[] = {
        {"same column, neighbours", at(1, 1), at(1, 2), {1004, 1007}, {{1001, 0.f}, {1010, 22.f}}},
        {"same column, apart", at(1, 0), at(1, 2), {1001, 1007}, {{1004, 11.f}, {1010, 22.f}}},
        {"second above first", at(1, 2), at(1, 0), {1001, 1007}, {{1004, 11.f}, {1010, 22.f}}},
        {"two columns",
         at(0, 1),
         at(2, 0),
         {1003, 1002},
         {{1000, 0.f}, {1006, 11.f}, {1009, 11.f}, {1005, 11.f}, {1008, 11.f}, {1011, 11.f}}},
        {"top row",
         at(0, 3),
         at(2, 3),
         {1009, 1011},
         {{1000, 0.f}, {1003, 0.f}, {1006, 0.f}, {1002, 0.f}, {1005, 0.f}, {1008, 0.f}}},
    };
    for (const GravityCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::optional<engine::Vec2>> positions(12);
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 3; ++j)
                positions[static_cast<size_t>(j + 3 * k)] = at(j, k);
        for (int tag : c.gone)
            positions[static_cast<size_t>(tag - 1000)].reset();
        std::map<int, float> got;
        for (const GravityMove& m : gravityMoves(positions, 3, 4, c.first, c.second))
            got[m.tag] = m.distance;
        EXPECT_EQ(got, c.expected);
    }
}

TEST(GravityMovesTest, AColumnThatCollapsedBeforeMeasuresFromTheCardsWhereTheyAreNow) {
    // Column 0 lost row 0 earlier: rows 1..3 now sit at rows 0..2, row 3's place is empty.
    std::vector<std::optional<engine::Vec2>> positions(12);
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 3; ++j)
            positions[static_cast<size_t>(j + 3 * k)] = at(j, k);
    positions[0].reset();
    positions[3] = at(0, 0);
    positions[6] = at(0, 1);
    positions[9] = at(0, 2);
    // Now the card of tag 1006 (at row 1) and one in column 2 row 0 go.
    positions[6].reset();
    positions[2].reset();
    std::map<int, float> got;
    for (const GravityMove& m : gravityMoves(positions, 3, 4, at(0, 1), at(2, 0)))
        got[m.tag] = m.distance;
    EXPECT_EQ(got, (std::map<int, float>{
                       {1003, 0.f}, {1009, 11.f}, {1005, 11.f}, {1008, 11.f}, {1011, 11.f}}));
}

}  // namespace

// The daily board's pure rules: UTC days and dates, the board of a day, the deal of a seed and
// the check of a reported game.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "game/DailyRules.h"

namespace {

std::vector<std::string> fifteenPairs() {
    std::vector<std::string> faces;
    for (int i = 0; i < 15; ++i) {
        faces.push_back("face" + std::to_string(i));
        faces.push_back("face" + std::to_string(i));
    }
    return faces;
}

std::vector<std::string> dealt(uint32_t seed) {
    // The deal reorders the list in place, so each call starts from a new list in the same order;
    // the result then depends on the seed alone.
    std::vector<std::string> faces = fifteenPairs();
    dealDailyFaces(faces, seed);
    return faces;
}

TEST(DailyDays, UtcDaysAndTheirDates) {
    struct Case {
        int64_t seconds;
        int64_t day;
        const char* date;
    };
    // The cases sit on the edges of days. Second -1 must round down to day -1, where plain integer
    // division would give 0. Day 11016 is a leap day, and 4107542399 is the last second of day
    // 47540 (47540 * 86400 + 86399).
    const Case cases[] = {
        {0, 0, "1970-01-01"},
        {86399, 0, "1970-01-01"},
        {86400, 1, "1970-01-02"},
        {-1, -1, "1969-12-31"},
        {951782400, 11016, "2000-02-29"},
        {20811LL * 86400 + 43200, 20811, "2026-12-24"},
        {4107542399LL, 47540, "2100-02-28"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utcDayOf(c.seconds), c.day) << c.seconds;
        EXPECT_EQ(utcDateText(c.day), c.date) << c.day;
    }
}

TEST(DailyDeal, ASeedDealsTheSameOrderOnEveryRunWhateverTheProcessGeneratorsDo) {
    const DailyBoard board = dailyBoardForDay(20811);
    srand48(1);
    std::srand(1);
    const std::vector<std::string> first = dealt(board.seed);
    // Both process generators get another seed before the second deal, so a deal that drew from
    // either of them would be expected to come out in a different order.
    srand48(999);
    std::srand(999);
    EXPECT_EQ(dealt(dailyBoardForDay(20811).seed), first);
    // The order is fixed for good: a change of the generator would give players of two builds
    // different deals on the same day.
    const std::vector<std::string> pinned = dealt(12345u);
    const std::vector<std::string> expected = {"face6",  "face14", "face5",  "face12", "face4",
                                               "face14", "face1",  "face11", "face4",  "face13"};
    EXPECT_EQ(std::vector<std::string>(pinned.begin(), pinned.begin() + 10), expected);
    // Still every face twice.
    std::vector<std::string> sorted = first, all = fifteenPairs();
    // Both lists need sorting: fifteenPairs() counts up by number, but as text "face10" comes
    // before "face2".
    std::sort(sorted.begin(), sorted.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(sorted, all);
}

TEST(DailyDeal, AnotherDayDealsAnotherBoard) {
    const DailyBoard today = dailyBoardForDay(20811);
    std::set<uint32_t> seeds;
    std::set<int> sets, modes;
    for (int64_t day = 20811; day < 20811 + 30; ++day) {
        const DailyBoard board = dailyBoardForDay(day);
        seeds.insert(board.seed);
        sets.insert(board.setId);
        modes.insert(board.difficulty);
        EXPECT_EQ(board.boardSize, 3);
        EXPECT_EQ(board.pairs(), 15);
    }
    EXPECT_EQ(seeds.size(), 30u);
    // A lower bound, since sets may repeat within thirty days, whereas the seeds must all differ
    // and the modes must cover exactly 1 to 3.
    EXPECT_GT(sets.size(), 3u);
    EXPECT_EQ(modes, (std::set<int>{1, 2, 3}));
    EXPECT_NE(dealt(dailyBoardForDay(20812).seed), dealt(today.seed));
}

TEST(DailyPlayCheck, OnlyCountersOfAFinishedGamePass) {
    struct Case {
        const char* name;
        DailyPlay play;
        bool possible;
    };
    // The fields are moves, misses, seconds, doubles, triples and quadruples. Moves must equal 15
    // pairs plus misses, and n misses split the matches into at most n + 1 runs. Seven doubles
    // without a triple need seven runs of two and a single match, so eight runs and 7 misses; 6
    // are too few. In the overflow case, twice 1073741824 no longer fits a signed 32-bit int, so
    // such counts must be refused and not wrap into a plausible sum.
    const Case cases[] = {
        {"perfect game", {15, 0, 40, 4, 4, 3}, true},
        {"with misses", {25, 10, 80, 3, 2, 1}, true},
        {"every other match a miss", {29, 14, 80, 0, 0, 0}, true},
        {"most doubles: runs of two", {22, 7, 60, 7, 0, 0}, true},
        {"most doubles with a miss too few", {21, 6, 60, 7, 0, 0}, false},
        {"most triples: runs of three", {19, 4, 60, 5, 5, 0}, true},
        {"quickest the cards allow", {15, 0, 2, 4, 4, 3}, true},
        {"faster than the cards turn", {15, 0, 1, 4, 4, 3}, false},
        {"no time at all", {15, 0, 0, 4, 4, 3}, false},
        {"fewer moves than pairs", {14, 0, 40, 0, 0, 0}, false},
        {"moves not pairs + misses", {20, 4, 40, 0, 0, 0}, false},
        {"negative time", {15, 0, -5, 0, 0, 0}, false},
        {"negative misses", {14, -1, 40, 0, 0, 0}, false},
        {"triple without double", {15, 0, 40, 0, 1, 0}, false},
        {"quadruple without triple", {15, 0, 40, 1, 0, 1}, false},
        {"too many doubles", {15, 0, 40, 8, 0, 0}, false},
        {"a run of fifteen without its combos", {15, 0, 40, 0, 0, 0}, false},
        {"combos whose coins overflow", {15, 0, 40, 1073741824, 1073741824, 536870912}, false},
        {"too long", {15, 0, kMaxDailySeconds + 1, 4, 4, 3}, false},
    };
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_EQ(isPossibleDailyPlay(c.play, 15, reason), c.possible) << c.name;
        EXPECT_EQ(reason.empty(), c.possible) << c.name;
    }
}

// The largest combo counters of the 5 x 6 board.
TEST(DailyPlayCheck, ReachableCombosOfTheDailyBoard) {
    const std::vector<DailyCombos> all = reachableDailyCombos(15);
    int doubles = 0, triples = 0, quadros = 0;
    for (const DailyCombos& c : all) {
        doubles = std::max(doubles, c.doubles);
        triples = std::max(triples, c.triples);
        quadros = std::max(quadros, c.quadros);
        EXPECT_LE(c.triples, c.doubles);
        EXPECT_LE(c.quadros, c.triples);
    }
    EXPECT_EQ(doubles, 7);  // seven runs of two and a single match
    EXPECT_EQ(triples, 5);  // five runs of three
    EXPECT_EQ(quadros, 3);  // runs of four (or one run of fifteen)
    // A game without a miss is one run of fifteen: exactly one combination needs one run.
    int oneRun = 0;
    // With no miss the combos restart after every fourth match, so fifteen matches split into 4 +
    // 4 + 4 + 3: four doubles, four triples and three quadruples. This is also why the check
    // refuses a game without misses that reports no combos.
    for (const DailyCombos& c : all) {
        if (c.fewestRuns == 1) {
            ++oneRun;
            EXPECT_EQ(c.doubles, 4);
            EXPECT_EQ(c.triples, 4);
            EXPECT_EQ(c.quadros, 3);
        }
    }
    EXPECT_EQ(oneRun, 1);
    // Above the largest supported number of pairs the answer is an empty list, so a caller must
    // not take the list to have entries.
    EXPECT_TRUE(reachableDailyCombos(kMaxDailyPairs + 1).empty());
}

}  // namespace

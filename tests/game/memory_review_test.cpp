// The memory review of a finished game: memory slips against first-sight misses, the perfect
// memory expectation against a brute-force search over real cards, and the grade's bounds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/MemoryReview.h"
#include "game/PerfectMemory.h"

namespace {

// A record of a board of `cards` cards whose cards 1000 + 2i and 1001 + 2i are pairs, played as
// `steps`: "u3" card 1003 turns up, "m0,1" / "x0,2" the pair matched / missed, "s1,3" cards 1001
// and 1003 swap places, "g4" card 1004 slides down.
GameRecord played(int cards, const std::string& steps) {
    GameRecord record;
    record.grid = {2, cards / 2};
    for (int i = 0; i < cards; ++i)
        record.faces.push_back("pet" + std::to_string(i / 2));
    std::istringstream in(steps);
    std::string token;
    while (in >> token) {
        RecordStep step;
        step.kind = static_cast<RecordStep::Kind>(token[0]);
        const std::string numbers = token.substr(1);
        const size_t comma = numbers.find(',');
        step.tag = kFirstCardTag + std::stoi(numbers.substr(0, comma));
        if (comma != std::string::npos)
            step.other = kFirstCardTag + std::stoi(numbers.substr(comma + 1));
        if (step.kind == RecordStep::Kind::Slid)
            step.distance = 1.f;
        record.steps.push_back(step);
    }
    return record;
}

struct SlipCase {
    const char* name;
    const char* steps;
    int slips;
    int firstSight;
    std::map<int, int> forgotten;  // card index -> times
};

TEST(MemoryReviewTest, MissesAreSlipsOnlyWhereThePlayerCouldHaveKnown) {
    const PerfectMemory perfect(12);
    const std::vector<SlipCase> cases = {
        {"two new cards", "u0 u2 x0,2", 0, 1, {}},
        {"first card's partner seen", "u0 u2 x0,2 u1 u3 x1,3", 1, 1, {{0, 1}}},
        {"second card seen before", "u0 u2 x0,2 u4 u2 x4,2", 1, 1, {{2, 1}}},
        {"the pair remembered", "u0 u2 x0,2 u1 u0 m1,0", 0, 1, {}},
        {"the same two again", "u0 u2 x0,2 u2 u0 x2,0", 1, 1, {{0, 1}}},
        {"both forgotten at once", "u0 u2 x0,2 u4 u5 x4,5 u1 u2 x1,2", 1, 2, {{0, 1}, {2, 1}}},
        {"swap of unseen cards changes nothing", "u0 u2 x0,2 u4 s1,3 u1 x4,1", 0, 2, {}},
        {"a seen card swapped away is still seen", "u0 u2 x0,2 u4 s0,5 u0 x4,0", 1, 1, {{0, 1}}},
        {"a swapped card's partner is known", "u0 u2 x0,2 s2,7 u3 u4 x3,4", 1, 1, {{2, 1}}},
        {"gravity: slid cards stay seen",
         "u0 u1 m0,1 g2 g3 u2 u4 x2,4 g3 u3 u5 x3,5",
         1,
         1,
         {{2, 1}}},
        {"gravity: a new card after slides", "u0 u1 m0,1 g2 g4 u2 u4 x2,4 u6 u8 x6,8", 0, 2, {}},
        {"a matched card's face no longer counts", "u0 u1 m0,1 u2 u4 x2,4", 0, 1, {}},
    };
    for (const SlipCase& c : cases) {
        const MemoryReview review = reviewMemory(played(12, c.steps), perfect);
        EXPECT_EQ(review.slips, c.slips) << c.name;
        EXPECT_EQ(review.firstSightMisses, c.firstSight) << c.name;
        for (int i = 0; i < 12; ++i) {
            const auto it = c.forgotten.find(i);
            EXPECT_EQ(review.forgotten[static_cast<size_t>(i)],
                      it == c.forgotten.end() ? 0 : it->second)
                << c.name << ", card " << i;
        }
    }
}

// Expected turns of the best play with perfect memory, by searching every choice of real cards:
// each card is unseen (-1), gone (-2) or shows its face; unseen cards show any face still
// unaccounted for, in proportion to how many of them remain. Faces are renamed in order of first
// appearance so that equal situations meet in the table.
class BruteForce {
    static constexpr int kNewFace = -10;

public:
    double expected(std::vector<int> cards) { return turn(canonical(cards)); }

private:
    // The rules do not care where a card lies, so equal situations are made equal: faces seen
    // twice are named first, then faces seen once, and the cards are sorted.
    static std::vector<int> canonical(std::vector<int> cards) {
        std::map<int, int> seen;
        for (int c : cards)
            if (c >= 0)
                ++seen[c];
        std::map<int, int> names;
        int next = 0;
        for (int times : {2, 1})
            for (const auto& [face, count] : seen)
                if (count == times)
                    names[face] = next++;
        for (int& c : cards)
            if (c >= 0)
                c = names[c];
        std::sort(cards.begin(), cards.end());
        return cards;
    }

    // The faces an unseen card may show and their weights.
    static std::map<int, int> hidden(const std::vector<int>& cards) {
        const int pairs = static_cast<int>(cards.size()) / 2;
        std::map<int, int> shown;
        int gone = 0;
        for (int c : cards) {
            if (c >= 0)
                ++shown[c];
            if (c == -2)
                ++gone;
        }
        std::map<int, int> left;
        for (const auto& [face, count] : shown)
            if (count == 1)
                left[face] = 1;
        // Faces never seen are all alike: one entry stands for their cards.
        const int unseenPairs = pairs - gone / 2 - static_cast<int>(shown.size());
        if (unseenPairs > 0)
            left[kNewFace] = 2 * unseenPairs;
        return left;
    }

    template <typename Then>
    double reveal(std::vector<int>& cards, int at, Then then) {
        if (cards[static_cast<size_t>(at)] != -1)
            return then(cards);
        const std::map<int, int> left = hidden(cards);
        int total = 0;
        int fresh = 0;
        for (const auto& [face, count] : left)
            total += count;
        for (int c : cards)
            fresh = std::max(fresh, c + 1);
        double sum = 0.0;
        for (const auto& [face, count] : left) {
            cards[static_cast<size_t>(at)] = face == kNewFace ? fresh : face;
            sum += count / double(total) * then(cards);
            cards[static_cast<size_t>(at)] = -1;
        }
        return sum;
    }

    double turn(const std::vector<int>& state) {
        if (std::all_of(state.begin(), state.end(), [](int c) { return c == -2; }))
            return 0.0;
        auto found = _memo.find(state);
        if (found != _memo.end())
            return found->second;
        double best = std::numeric_limits<double>::infinity();
        const int n = static_cast<int>(state.size());
        for (int a = 0; a < n; ++a) {
            // Cards alike in what is known of them are alike to choose: one stands for all.
            if (state[static_cast<size_t>(a)] == -2 ||
                (a > 0 && state[static_cast<size_t>(a)] == state[static_cast<size_t>(a - 1)]))
                continue;
            std::vector<int> cards = state;
            const double value = reveal(cards, a, [&](std::vector<int>& afterA) {
                double second = std::numeric_limits<double>::infinity();
                for (int b = 0; b < n; ++b) {
                    if (b == a || afterA[static_cast<size_t>(b)] == -2)
                        continue;
                    // Two seen cards that differ: a turn spent for nothing, never best.
                    if (state[static_cast<size_t>(b)] >= 0 &&
                        afterA[static_cast<size_t>(b)] != afterA[static_cast<size_t>(a)] &&
                        state[static_cast<size_t>(a)] >= 0)
                        continue;
                    std::vector<int> next = afterA;
                    second = std::min(
                        second, reveal(next, b, [&](std::vector<int>& both) {
                            std::vector<int> after = both;
                            if (after[static_cast<size_t>(a)] == after[static_cast<size_t>(b)])
                                after[static_cast<size_t>(a)] = after[static_cast<size_t>(b)] = -2;
                            if (after == state)
                                return std::numeric_limits<double>::infinity();
                            return 1.0 + turn(canonical(after));
                        }));
                }
                return second;
            });
            best = std::min(best, value);
        }
        _memo[state] = best;
        return best;
    }

    struct Hash {
        size_t operator()(const std::vector<int>& v) const {
            size_t h = 0;
            for (int c : v)
                h = h * 31 + static_cast<size_t>(c + 3);
            return h;
        }
    };
    std::unordered_map<std::vector<int>, double, Hash> _memo;
};

TEST(PerfectMemoryTest, MatchesABruteForceSearchOnSmallBoards) {
    const PerfectMemory perfect(12);
    EXPECT_NEAR(perfect.expected(4, 0, 0), 8.0 / 3.0, 1e-12);  // 2 x 2, worked by hand
    for (int cards : {4, 6, 12}) {
        BruteForce search;
        EXPECT_NEAR(perfect.expected(cards, 0, 0),
                    search.expected(std::vector<int>(static_cast<size_t>(cards), -1)), 1e-9)
            << cards << " cards";
    }
    // And from a position in the middle of a 3 x 4 game: two pairs gone, three singles seen.
    BruteForce search;
    EXPECT_NEAR(perfect.expected(5, 3, 0),
                search.expected({-2, -2, -2, -2, 0, 1, 2, -1, -1, -1, -1, -1}), 1e-9);
    EXPECT_NEAR(perfect.expected(4, 2, 1),
                search.expected({-2, -2, -2, -2, 0, 0, 1, 2, -1, -1, -1, -1}), 1e-9);
}

TEST(MemoryGradeTest, PerfectAndLuckyPlayGetAHundred) {
    const PerfectMemory perfect(12);
    // Two new cards, then each pair as soon as it is known.
    EXPECT_EQ(reviewMemory(played(4, "u0 u2 x0,2 u1 u0 m1,0 u3 u2 m3,2"), perfect).grade, 100);
    // Luck does not lift the grade above what memory earns.
    const MemoryReview lucky = reviewMemory(played(4, "u0 u1 m0,1 u2 u3 m2,3"), perfect);
    EXPECT_EQ(lucky.grade, 100);
    EXPECT_DOUBLE_EQ(lucky.lostTurns, 0.0);
    // Nor does bad luck (two first-sight misses) lower it.
    const MemoryReview unlucky =
        reviewMemory(played(6, "u0 u2 x0,2 u4 u1 x4,1 u0 u1 m0,1 u5 u4 m5,4 u3 u2 m3,2"), perfect);
    EXPECT_EQ(unlucky.firstSightMisses, 2);
    EXPECT_EQ(unlucky.grade, 100);
}

TEST(MemoryGradeTest, EveryTurnSpentOnKnownCardsCostsOneTurn) {
    // A player who forgets everything turns the same two known cards again and again: each such
    // turn learns nothing and costs one whole turn, so the grade is 100 x P / (P + n).
    const PerfectMemory perfect(12);
    const double p = perfect.expected(4, 0, 0);
    for (int repeats : {1, 2, 5, 20}) {
        std::string steps = "u0 u2 x0,2";
        for (int i = 0; i < repeats; ++i)
            steps += " u0 u2 x0,2";
        steps += " u1 u0 m1,0 u3 u2 m3,2";
        const MemoryReview review = reviewMemory(played(4, steps), perfect);
        EXPECT_NEAR(review.lostTurns, repeats, 1e-9) << repeats;
        EXPECT_EQ(review.slips, repeats);
        EXPECT_EQ(review.grade, static_cast<int>(std::lround(100.0 * p / (p + repeats))));
    }
    EXPECT_EQ(memoryGrade(p, 1e9), 0);
    EXPECT_EQ(memoryGrade(0.0, 3.0), 100);  // an empty board
}

}  // namespace

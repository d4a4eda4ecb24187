/*
 * Drives TurnRules with short strings of letters, each turned into a board event and passed to
 * observe(), and checks whose turn it is, each player's counters and the final ranking. No board
 * is involved: the events are made by hand and differ only in their kind. A game has to be started
 * with start() before events count, and standings are read after the Ended event. The two tables
 * hold most of the cases; adding a row adds a test.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "game/TurnRules.h"

namespace {

// Takes the names by value so that they can be moved into the players; the other fields keep their
// defaults.
std::vector<TurnPlayer> playersNamed(std::vector<std::string> names) {
    std::vector<TurnPlayer> players;
    for (std::string& name : names) {
        TurnPlayer player;
        player.name = std::move(name);
        players.push_back(player);
    }
    return players;
}

// Every event carries the same two tags, so the expected results rest on the kind alone.
BoardEvent step(BoardEvent::Kind kind) {
    BoardEvent event;
    event.kind = kind;
    event.tag = 1000;
    event.otherTag = 1001;
    return event;
}

// Players are counted from 0, and pairs and misses hold one entry per player. The text in what
// also becomes the test's name, so it must stay unique within its table even after spaces turn
// into underscores.
struct TurnCase {
    const char* what;
    int players;
    std::string steps;  // M matched, X missed, E ended, S shown, W swapped
    int current;
    std::vector<int> pairs;
    std::vector<int> misses;
    bool ended;
    int changes;  // steps that passed the turn
};

class TurnRulesTable : public ::testing::TestWithParam<TurnCase> {};

TEST_P(TurnRulesTable, FollowsTheBoard) {
    const TurnCase& c = GetParam();
    TurnRules turns;
    std::vector<std::string> names = {"Ana", "Ben", "Cleo", "Dan"};
    // Keeps the first names of the list. A row may ask for at most four players, since more would
    // add empty names and start() would refuse them.
    names.resize(static_cast<std::size_t>(c.players));
    ASSERT_TRUE(turns.start(playersNamed(names)));
    int changes = 0;
    for (char letter : c.steps) {
        BoardEvent::Kind kind = BoardEvent::Kind::Shown;
        if (letter == 'M')
            kind = BoardEvent::Kind::Matched;
        else if (letter == 'X')
            kind = BoardEvent::Kind::Missed;
        else if (letter == 'E')
            kind = BoardEvent::Kind::Ended;
        else if (letter == 'W')
            kind = BoardEvent::Kind::Swapped;
        const TurnStep result = turns.observe(step(kind));
        changes += result.changed ? 1 : 0;
        // The end is reported by the E step itself, and not again by steps that follow it. A step
        // that ends the game does not also pass the turn.
        EXPECT_EQ(result.ended, letter == 'E' && !result.changed) << c.what;
    }
    EXPECT_EQ(turns.current(), c.current) << c.what;
    EXPECT_EQ(turns.ended(), c.ended) << c.what;
    EXPECT_EQ(changes, c.changes) << c.what;
    for (std::size_t i = 0; i < c.pairs.size(); ++i) {
        EXPECT_EQ(turns.players()[i].pairs, c.pairs[i]) << c.what << " player " << i;
        EXPECT_EQ(turns.players()[i].misses, c.misses[i]) << c.what << " player " << i;
    }
}

// In "XMMX" with three players, player 0 misses, player 1 finds two pairs and then misses, and
// player 2 is on: two changes. In "MEMX" the first match counts, and the match and the miss after
// the end leave the counters and the turn alone.
INSTANTIATE_TEST_SUITE_P(
    Turns, TurnRulesTable,
    ::testing::Values(
        TurnCase{"a match keeps the turn", 2, "MM", 0, {2, 0}, {0, 0}, false, 0},
        TurnCase{"a miss passes the turn", 2, "X", 1, {0, 0}, {1, 0}, false, 1},
        TurnCase{
            "the turn goes round four players", 4, "XXXX", 0, {0, 0, 0, 0}, {1, 1, 1, 1}, false, 4},
        TurnCase{"a match after a miss counts for the next player",
                 3,
                 "XMMX",
                 2,
                 {0, 2, 0},
                 {1, 1, 0},
                 false,
                 2},
        TurnCase{"cards shown or swapped change nothing", 2, "SSWS", 0, {0, 0}, {0, 0}, false, 0},
        TurnCase{
            "the last pair ends the game with its finder", 2, "XMME", 1, {0, 2}, {1, 0}, true, 1},
        TurnCase{"nothing counts after the end", 2, "MEMX", 0, {1, 0}, {0, 0}, true, 0}),
    [](const ::testing::TestParamInfo<TurnCase>& info) {
        // GoogleTest accepts only letters, digits and underscores here, so "a match keeps the
        // turn" becomes "a_match_keeps_the_turn".
        std::string name = info.param.what;
        for (char& letter : name)
            letter = std::isalnum(static_cast<unsigned char>(letter)) ? letter : '_';
        return name;
    });

TEST(TurnRules, TakesTwoToFourPlayers) {
    TurnRules turns;
    EXPECT_FALSE(turns.start(playersNamed({"Solo"})));
    // A refused start leaves the rules inactive.
    EXPECT_FALSE(turns.active());
    EXPECT_FALSE(turns.start(playersNamed({"A", "B", "C", "D", "E"})));
    EXPECT_TRUE(turns.start(playersNamed({"A", "B"})));
    // Starting again during a game is allowed and replaces the players, as the count of four
    // shows.
    EXPECT_TRUE(turns.start(playersNamed({"A", "B", "C", "D"})));
    EXPECT_EQ(turns.players().size(), 4u);
}

TEST(TurnRules, StartAgainClearsTheCounters) {
    TurnRules turns;
    ASSERT_TRUE(turns.start(playersNamed({"A", "B"})));
    turns.observe(step(BoardEvent::Kind::Matched));
    turns.observe(step(BoardEvent::Kind::Missed));
    turns.observe(step(BoardEvent::Kind::Ended));
    // The copied players still carry one pair and one miss from the finished game, so the zeros
    // below show that start() clears what it is given.
    std::vector<TurnPlayer> again = turns.players();
    ASSERT_TRUE(turns.start(again));
    EXPECT_EQ(turns.current(), 0);
    EXPECT_FALSE(turns.ended());
    EXPECT_EQ(turns.players()[0].pairs, 0);
    EXPECT_EQ(turns.players()[0].misses, 0);
}

// The three lists run in step, one entry per line of the ranking from the top. In every row the
// award is the place minus one, so tied players share the award too.
struct StandingCase {
    const char* what;
    int players;
    std::string steps;        // M matched, X missed, played in from the first player
    std::vector<int> order;   // player index per line
    std::vector<int> places;  // place per line
    std::vector<int> awards;  // award per line
};

class TurnStandingsTable : public ::testing::TestWithParam<StandingCase> {};

TEST_P(TurnStandingsTable, RanksByPairsAndSharesTies) {
    const StandingCase& c = GetParam();
    TurnRules turns;
    // All players have the same name, so the order cannot come from the names.
    ASSERT_TRUE(turns.start(
        playersNamed(std::vector<std::string>(static_cast<std::size_t>(c.players), "P"))));
    for (char letter : c.steps)
        turns.observe(step(letter == 'M' ? BoardEvent::Kind::Matched : BoardEvent::Kind::Missed));
    turns.observe(step(BoardEvent::Kind::Ended));
    const std::vector<TurnStanding> standings = turns.standings();
    // Stops on a wrong length, since the loop indexes the expected lists by the ranking's lines.
    ASSERT_EQ(standings.size(), c.order.size()) << c.what;
    for (std::size_t i = 0; i < standings.size(); ++i) {
        EXPECT_EQ(standings[i].player, c.order[i]) << c.what << " line " << i;
        EXPECT_EQ(standings[i].place, c.places[i]) << c.what << " line " << i;
        EXPECT_EQ(standings[i].award, c.awards[i]) << c.what << " line " << i;
    }
}

// In "MMMXMMMXX" player 0 finds 3 pairs and misses, player 1 does the same, then player 0 misses
// again. With 3 pairs each and misses 2 and 1, player 1 is listed first but both take place 1.
// When misses are equal too, the lower index comes first. A shared place uses up the next one: 4,
// 4, 1 and 0 pairs give places 1, 1, 3 and 4.
INSTANTIATE_TEST_SUITE_P(
    Standings, TurnStandingsTable,
    ::testing::Values(
        // pairs 2, 5, 1
        StandingCase{"most pairs first", 3, "MMXMMMMMXMX", {1, 0, 2}, {1, 2, 3}, {0, 1, 2}},
        // pairs 4, 4, 1, 0
        StandingCase{
            "a tie shares the place", 4, "MMMMXMMMMXMXX", {0, 1, 2, 3}, {1, 1, 3, 4}, {0, 0, 2, 3}},
        // pairs 3, 3; misses 2, 1
        StandingCase{"fewer misses listed first in a tie", 2, "MMMXMMMXX", {1, 0}, {1, 1}, {0, 0}},
        StandingCase{"all tied", 3, "MXMXMX", {0, 1, 2}, {1, 1, 1}, {0, 0, 0}},
        // pairs 6, 2, 2, 5
        StandingCase{"a tie for second",
                     4,
                     "MMMMMMXMMXMMXMMMMMX",
                     {0, 3, 1, 2},
                     {1, 2, 3, 3},
                     {0, 1, 2, 2}}),
    [](const ::testing::TestParamInfo<StandingCase>& info) {
        std::string name = info.param.what;
        for (char& letter : name)
            letter = std::isalnum(static_cast<unsigned char>(letter)) ? letter : '_';
        return name;
    });

}  // namespace

// The trophy ranking: order, the player's own position, the window around it, and how the game
// places its own row among the entries.

#include "ServerFixture.h"

namespace servertest {
namespace {

// Seeds users with uploaded records, asks the backend for the ranking and checks the answer,
// either as raw JSON or as the rows the game would show. The fixture's player() stores the
// competitors and board() sends the request. The returned entries leave out the asking player, so
// placeRows() merges that row in and works out the shown positions, which the ordering tests then
// compare. A Row is one line of that merged view.
struct Row {
    bool isPlayer = false;
    long long shownPosition = 0;
    std::string name;
    int trophies = 0;
};

// The game's placement of its own row among the entries (profile screen): the first entry not
// ranked above the player takes the player's row in front of it.
std::vector<Row> placeRows(const rapidjson::Value& list, int playerTrophies) {
    std::vector<Row> rows;
    bool inserted = false, shift = false;
    long long previous = 0;
    for (rapidjson::SizeType k = 0; k < list.Size(); ++k) {
        const auto& e = list[k];
        long long t = e["v"][0].GetInt64();
        // The second number is 1 for an entry ranked above the player, so the first 0 marks the
        // player's place.
        if (!inserted && e["v"][1].GetInt() == 0) {
            // If positions run on without a gap, the player takes t and the entries from here on
            // move down one: after 3, an entry at 4 gives player 4, entry 5. A gap means the
            // player is already counted: after 3, an entry at 5 gives player 4 and the entry stays
            // at 5.
            rows.push_back({true, t == previous + 1 ? t : t - 1, "me", playerTrophies});
            inserted = true;
            shift = t == previous + 1 || t == 1;
        }
        rows.push_back({false, shift ? t + 1 : t, e["n"].GetString(), e["v"][2].GetInt()});
        // When all entries rank above the player, the row goes after the last one. An empty list
        // skips the loop, so not even the player's row comes back.
        if (k + 1 == list.Size() && !inserted) {
            rows.push_back({true, t + 1, "me", playerTrophies});
            inserted = true;
        }
        previous = t;
    }
    return rows;
}

class LeaderboardTest : public ServerTest {
protected:
    // A user with stored progress; its uid.
    int player(int trophies, int games, const std::string& name) {
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        int uid = createUser();
        EXPECT_GT(uid, 0);
        EXPECT_EQ(upload(uid, 1, recordJson(trophies, games, name)).error, 0);
        return uid;
    }

    // Trophies and games travel in the request, so a test can ask with values other than the
    // stored ones.
    Reply board(int uid, int trophies, int games) {
        return call("leaderboard/get",
                    {std::to_string(uid), std::to_string(trophies), std::to_string(games)});
    }
};

TEST_F(LeaderboardTest, EntriesHaveTheMembersTheGameReads) {
    player(10, 3, "Ben");
    int me = player(5, 2, "Me");
    Reply reply = board(me, 5, 2);
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.error, 0);
    EXPECT_TRUE(reply.hashVerifies());
    const auto& list = reply.data()["list"];
    ASSERT_TRUE(list.IsArray());
    ASSERT_EQ(list.Size(), 1u);
    ASSERT_TRUE(list[0]["n"].IsString());
    EXPECT_STREQ(list[0]["n"].GetString(), "Ben");
    // Type and size are asserted first because rapidjson's indexing requires a real array and an
    // index within it.
    ASSERT_TRUE(list[0]["v"].IsArray());
    ASSERT_EQ(list[0]["v"].Size(), 4u);
    for (const auto& v : list[0]["v"].GetArray())
        EXPECT_TRUE(v.IsInt());
    EXPECT_EQ(list[0]["v"][0].GetInt(), 1);
    EXPECT_EQ(list[0]["v"][1].GetInt(), 1);
    EXPECT_EQ(list[0]["v"][2].GetInt(), 10);
    EXPECT_EQ(list[0]["v"][3].GetInt(), 3);
}

TEST_F(LeaderboardTest, RanksByTrophiesAndPlacesThePlayerWhereItBelongs) {
    // Uploaded out of rank order, so the expected names depend on the server's sorting. Eel has
    // zero trophies but did upload a record, and therefore counts.
    player(30, 5, "Cat");
    player(10, 5, "Dog");
    player(50, 5, "Ant");
    player(20, 5, "Bee");
    player(0, 0, "Eel");
    int me = player(15, 4, "Me");
    createUser();  // a user without progress takes no place

    Reply reply = board(me, 15, 4);
    ASSERT_EQ(reply.error, 0);
    std::vector<Row> rows = placeRows(reply.data()["list"], 15);
    std::vector<std::string> names;
    for (const auto& r : rows)
        names.push_back(r.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Ant", "Cat", "Bee", "me", "Dog", "Eel"}));
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].shownPosition, static_cast<long long>(i) + 1) << rows[i].name;
}

TEST_F(LeaderboardTest, TopPlayerComesFirstAndBottomPlayerLast) {
    player(30, 5, "A");
    player(20, 5, "B");
    int me = player(0, 0, "Me");

    // The stored record still says 0 trophies; the 99 sent with the request is what puts the
    // player first.
    std::vector<Row> first = placeRows(board(me, 99, 9).data()["list"], 99);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_TRUE(first[0].isPlayer);
    EXPECT_EQ(first[0].shownPosition, 1);
    EXPECT_EQ(first[2].shownPosition, 3);

    std::vector<Row> last = placeRows(board(me, 0, 0).data()["list"], 0);
    ASSERT_EQ(last.size(), 3u);
    EXPECT_TRUE(last[2].isPlayer);
    EXPECT_EQ(last[2].shownPosition, 3);
}

// Equal trophies rank by more games first: 8, then the player's 5, then 2.
TEST_F(LeaderboardTest, TiesAreBrokenByGamesPlayed) {
    player(10, 8, "Busy");
    player(10, 2, "Calm");
    int me = player(10, 5, "Me");
    std::vector<Row> rows = placeRows(board(me, 10, 5).data()["list"], 10);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "Busy");
    EXPECT_TRUE(rows[1].isPlayer);
    EXPECT_EQ(rows[2].name, "Calm");
}

TEST_F(LeaderboardTest, LongRankingShowsTheTopAndAWindowAroundThePlayer) {
    // 40 others with 200, 198, ... 122 trophies; the player has 151: 25 above it.
    for (int i = 0; i < 40; ++i)
        player(200 - 2 * i, 1, "P" + std::to_string(i + 1));
    int me = player(151, 1, "Me");
    Reply reply = board(me, 151, 1);
    ASSERT_EQ(reply.error, 0);
    const auto& list = reply.data()["list"];
    ASSERT_EQ(list.Size(), 3u + 10u + 10u);
    std::vector<Row> rows = placeRows(list, 151);
    // Top three, then ranks 16 to 25 above, the player at 26, ranks 27 to 36 below.
    std::vector<long long> expected = {1, 2, 3};
    for (long long p = 16; p <= 36; ++p)
        expected.push_back(p);
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].shownPosition, expected[i]) << i;
        if (!rows[i].isPlayer) {
            // The names number the others without the player, so below position 26 they lag by
            // one: shown position 27 is P26, with 150 trophies.
            long long rank =
                rows[i].shownPosition < 26 ? rows[i].shownPosition : rows[i].shownPosition - 1;
            EXPECT_EQ(rows[i].name, "P" + std::to_string(rank));
        }
    }
    // Three top rows and ten window rows come before the player, hence index 13.
    EXPECT_TRUE(rows[13].isPlayer);
}

TEST_F(LeaderboardTest, LonePlayerGetsAnEmptyList) {
    int me = player(5, 1, "Me");
    Reply reply = board(me, 5, 1);
    ASSERT_EQ(reply.error, 0);
    ASSERT_TRUE(reply.data()["list"].IsArray());
    EXPECT_EQ(reply.data()["list"].Size(), 0u);
}

TEST_F(LeaderboardTest, UnnamedPlayersGetANameThatHidesTheirId) {
    int other = player(9, 1, "");
    int me = player(1, 1, "Me");
    Reply reply = board(me, 1, 1);
    const auto& list = reply.data()["list"];
    ASSERT_EQ(list.Size(), 1u);
    std::string name = list[0]["n"].GetString();
    EXPECT_EQ(name.rfind("Player ", 0), 0u);
    // The seven characters of the prefix plus four more.
    EXPECT_EQ(name.size(), 11u);
    EXPECT_EQ(name.find(std::to_string(other)), std::string::npos);
}

}  // namespace
}  // namespace servertest

// Friend challenges: a board kept under a code with its creator's result, dealt to whoever
// enters the code, friends' results checked and scored by the backend itself (each player's
// first one kept), refusals of codes that are malformed, unknown or expired, and the limit on
// entering codes.

#include <atomic>
#include <set>

#include "PostgresSchema.h"
#include "ServerFixture.h"
#include "game/ChallengeRules.h"
#include "server/core/PostgresStorage.h"
#include "server/core/ScoreTables.h"

namespace servertest {
namespace {

// Noon UTC of day 20811 after the epoch, 1798113600 in seconds. The clock stands still here until
// a test moves it, so expiry times can be compared exactly.
constexpr int64_t kStart = 20811LL * 86400 + 12 * 3600;

enum class Store { Sqlite, Postgres };

// Every case runs on SQLite and, when a test server is available, on PostgreSQL.
class ChallengeTest : public ServerTest, public ::testing::WithParamInterface<Store> {
protected:
    // The base class sets up its own storage and API first. A PostgreSQL run then switches the
    // server to the second storage, and the clock and limits are set last, on the API that will
    // answer the test. A skip or a failed ASSERT in here keeps the test body from running, but
    // TearDown still follows, so it must cope with a half-built fixture.
    void SetUp() override {
        ServerTest::SetUp();
        if (GetParam() == Store::Postgres) {
            if (!_schema.create())
                GTEST_SKIP() << kNoPostgres;
            _postgres = std::make_unique<server::PostgresStorage>(_schema.connection(), 4);
            std::string error;
            ASSERT_TRUE(_postgres->open(error)) << error;
            serveFrom(*_postgres);
        }
        // The lambda reads _now at each call, so a test moves the server's time by assigning to
        // the field.
        _api->setClock([this] { return _now.load(); });
        // Cases here make more calls a minute than a player may; the limits have a test of
        // their own.
        _api->setChallengeLimits(1000, 1000, 1000, 1000);
    }
    // Gives the fixture the same clock as the API, so the two stay in step when a test moves _now.
    int64_t serverClock() const override { return _now.load(); }
    // The server and the API go before the storage they serve from.
    void TearDown() override {
        // C++ destroys the members of this class before those of its base, so without the two
        // resets _postgres would be gone while _api still referred to it.
        ServerTest::TearDown();
        _http.reset();
        _api.reset();
    }

    // Creates a user and, when a name is given, uploads a first record that carries it, since the
    // lists show names from there. EXPECT is used because ASSERT cannot be used in a function that
    // returns a value.
    int player(const std::string& name = "") {
        int uid = createUser();
        EXPECT_GT(uid, 0);
        if (!name.empty()) {
            EXPECT_EQ(upload(uid, 1, recordJson(0, 1, name)).error, 0);
        }
        return uid;
    }

    // Takes the parameters by value and appends the counters as decimal strings, so {"7", code}
    // with {6, 0, 10, 2, 1, 1} becomes eight parameters. The order matters: the counters come last
    // in both calls that carry a result.
    static std::vector<std::string> withCounters(std::vector<std::string> params,
                                                 const std::vector<int>& counters) {
        for (int c : counters)
            params.push_back(std::to_string(c));
        return params;
    }
    // set, difficulty, board size, seed; then moves, bad matches, seconds, combos.
    Reply create(int uid, std::vector<std::string> board, const std::vector<int>& counters) {
        // The uid goes in front of the four board fields, which with six counters makes eleven
        // parameters.
        board.insert(board.begin(), std::to_string(uid));
        return call("challenge/create", withCounters(board, counters));
    }
    Reply get(int uid, const std::string& code) {
        return call("challenge/get", {std::to_string(uid), code});
    }
    // Sends no board fields, as the code already stands for the board. The counters have the same
    // order as in create.
    Reply submit(int uid, const std::string& code, const std::vector<int>& counters) {
        return call("challenge/submit", withCounters({std::to_string(uid), code}, counters));
    }
    // A 3 x 4 plain challenge of set 2 with seed 123456, its creator's perfect game in 10 s
    // (six matches in a row: two doubles, a triple and a quadruple).
    std::string plainChallenge(int creator) {
        // The board has 12 cards and so 6 pairs, which is why 6 moves with no bad match is a
        // perfect game. When creation fails the result is an empty string, and the checks before
        // the lookup keep a reply without data from being indexed.
        Reply made = create(creator, {"2", "1", "1", "123456"}, {6, 0, 10, 2, 1, 1});
        EXPECT_EQ(made.error, 0) << made.body;
        return made.hasData() && made.data().HasMember("code") ? made.data()["code"].GetString()
                                                               : std::string();
    }

    // Atomic, so a test can move the time while another thread reads it.
    std::atomic<int64_t> _now{kStart};
    // Declared before _postgres so that it is destroyed after it: the storage goes before the
    // schema it was opened on.
    PostgresSchema _schema;
    std::unique_ptr<server::PostgresStorage> _postgres;
};

TEST_P(ChallengeTest, ACodeKeepsTheBoardAndTheCreatorsScoredResult) {
    const int ann = player("Ann");
    // The seed lies above 2147483647, the largest signed 32-bit value, so a storage or reply that
    // kept it as a signed int would fail the check below.
    Reply made = create(ann, {"4", "3", "2", "4000000000"}, {12, 2, 60, 2, 2, 2});
    ASSERT_EQ(made.error, 0) << made.body;
    EXPECT_TRUE(made.hashVerifies());
    const std::string code = made.data()["code"].GetString();
    EXPECT_TRUE(isChallengeCode(code)) << code;

    const int ben = player("Ben");
    Reply board = get(ben, code);
    ASSERT_EQ(board.error, 0) << board.body;
    EXPECT_TRUE(board.hashVerifies());
    const auto& data = board.data();
    EXPECT_STREQ(data["code"].GetString(), code.c_str());
    EXPECT_EQ(data["set"].GetInt(), 4);
    EXPECT_EQ(data["difficulty"].GetInt(), 3);
    EXPECT_EQ(data["boardSize"].GetInt(), 2);
    EXPECT_EQ(data["seed"].GetUint(), 4000000000u);
    EXPECT_EQ(data["expires"].GetInt64(), kStart + kChallengeLifetimeSeconds);
    // Ben has entered the code but sent no result, so he counts as not having played, and the one
    // list entry is Ann's and not his own.
    EXPECT_EQ(data["played"].GetInt(), 0);
    ASSERT_EQ(data["list"].Size(), 1u);
    const auto& creator = data["list"][0];
    EXPECT_STREQ(creator["n"].GetString(), "Ann");
    EXPECT_EQ(creator["creator"].GetInt(), 1);
    EXPECT_EQ(creator["own"].GetInt(), 0);
    // The backend's own score of the creator's counters, as the daily board scores them.
    ChallengeBoard played{code, 4, 3, 2, 4000000000u};
    DailyPlay play{12, 2, 60, 2, 2, 2};
    const GameResult expected =
        scoreChallengePlay(play, played, server::builtInModeScoreValues(played.modeColumn()));
    // In the list's "v" array the rank comes first, then the total of the three score parts, the
    // stars and the moves.
    EXPECT_EQ(creator["v"][1].GetInt(), expected.score + expected.extraBonus + expected.timeBonus);
    EXPECT_EQ(creator["v"][2].GetInt(), expected.stars);
    // A code typed in lower case with a dash reads the same.
    std::string typed = code.substr(0, 4) + "-" + code.substr(4);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF. A code such as ACDEFGHJ is sent here as acde-fghj.
    for (char& c : typed)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(get(ben, typed).error, 0);
}

TEST_P(ChallengeTest, CodesAreNewEachTimeAndUseOnlyTheAlphabet) {
    const int ann = player();
    std::set<std::string> codes;
    // The same player makes the same board forty times. The set drops duplicates, so a size of 40
    // means that equal boards still got different codes.
    for (int i = 0; i < 40; ++i)
        codes.insert(plainChallenge(ann));
    EXPECT_EQ(codes.size(), 40u);
    for (const std::string& code : codes) {
        ASSERT_EQ(code.size(), 8u);
        for (char c : code)
            EXPECT_NE(std::string(kChallengeAlphabet).find(c), std::string::npos) << code;
    }
    // Both sides of a confusable pair are left out, such as 0 and O or 2 and Z, so a misread
    // character is refused instead of turning into another code.
    for (char lookAlike : std::string("0O1IL2Z5S8BQUV"))
        EXPECT_FALSE(isChallengeCodeCharacter(lookAlike)) << lookAlike;
}

TEST_P(ChallengeTest, FriendsResultsAreRankedWithTheCreatorsAndTheFirstOneCounts) {
    const int ann = player("Ann");
    const std::string code = plainChallenge(ann);
    const int ben = player("Ben");
    const int cat = player("Cat");
    // Ben's weak game of 9 moves in 30 seconds goes in before Cat's, so the final order cannot
    // come from the order of arrival.
    Reply benFirst = submit(ben, code, {9, 3, 30, 1, 1, 0});
    ASSERT_EQ(benFirst.error, 0) << benFirst.body;
    EXPECT_EQ(benFirst.data()["kept"].GetInt(), 1);
    EXPECT_EQ(benFirst.data()["played"].GetInt(), 1);
    // Cat's game is as good as Ann's but slower: below her.
    ASSERT_EQ(submit(cat, code, {6, 0, 20, 2, 1, 1}).error, 0);

    // Ben plays the board again and does better: the first result stays, the answer says so.
    Reply again = submit(ben, code, {6, 0, 8, 2, 1, 1});
    // With 6 moves in 8 seconds this game would beat Ann's 10 seconds. The call still succeeds,
    // and "kept" is what tells the player that the earlier result stands.
    ASSERT_EQ(again.error, 0) << again.body;
    EXPECT_EQ(again.data()["kept"].GetInt(), 0);

    Reply board = get(ben, code);
    ASSERT_EQ(board.error, 0);
    const auto& list = board.data()["list"];
    ASSERT_EQ(list.Size(), 3u);
    const char* order[] = {"Ann", "Cat", "Ben"};
    for (rapidjson::SizeType i = 0; i < 3; ++i) {
        EXPECT_STREQ(list[i]["n"].GetString(), order[i]);
        EXPECT_EQ(list[i]["v"][0].GetInt64(), static_cast<int64_t>(i) + 1);
        EXPECT_EQ(list[i]["own"].GetInt(), i == 2 ? 1 : 0);
        EXPECT_EQ(list[i]["creator"].GetInt(), i == 0 ? 1 : 0);
    }
    // The moves tell Ben's two games apart: 9 in the first, 6 in the second.
    EXPECT_EQ(list[2]["v"][3].GetInt(), 9);  // Ben's first game
    EXPECT_EQ(board.data()["players"].GetInt64(), 3);
}

TEST_P(ChallengeTest, RefusalsSayWhatIsWrong) {
    const int ann = player();
    const std::string code = plainChallenge(ann);
    ASSERT_FALSE(code.empty());
    std::string unknown = code;
    // Swaps the first character for another one of the alphabet, so the code stays well formed and
    // the refusal has to come from the lookup (404), not from the format check (400).
    unknown[0] = unknown[0] == 'A' ? 'C' : 'A';
    const int ben = player();
    const std::vector<int> good = {6, 0, 10, 2, 1, 1};
    struct Case {
        const char* name;
        std::string path;
        std::vector<std::string> params;
        int status;
        const char* message;
    };
    // Each case spoils one thing in an otherwise good request, so the message shows which check
    // refused it. For example, 5 moves cannot clear 6 pairs, six straight matches give two
    // doubles, a triple and a quadruple but not three doubles, and 4294967296 is 2^32, one more
    // than an unsigned 32-bit seed can hold.
    const Case cases[] = {
        {"a short code",
         "challenge/get",
         {std::to_string(ben), code.substr(0, 7)},
         400,
         "malformed challenge code"},
        {"a look-alike letter",
         "challenge/get",
         {std::to_string(ben), "ACDEFGH0"},
         400,
         "malformed challenge code"},
        {"SQL in the code",
         "challenge/get",
         {std::to_string(ben), "A' OR '1'='1"},
         400,
         "malformed challenge code"},
        {"a code nobody made",
         "challenge/get",
         {std::to_string(ben), unknown},
         404,
         "no such challenge"},
        {"a result for a code nobody made", "challenge/submit",
         withCounters({std::to_string(ben), unknown}, good), 404, "no such challenge"},
        {"a result no game of the board gives", "challenge/submit",
         withCounters({std::to_string(ben), code}, {5, 0, 10, 1, 1, 0}), 400,
         "impossible result: fewer moves than pairs"},
        {"a result faster than the cards turn", "challenge/submit",
         withCounters({std::to_string(ben), code}, {6, 0, 0, 2, 1, 1}), 400,
         "impossible result: faster than the cards can turn"},
        {"a creator's impossible result", "challenge/create",
         withCounters({std::to_string(ben), "2", "1", "1", "7"}, {6, 0, 10, 3, 0, 0}), 400,
         "impossible result: impossible combos"},
        {"the player's own photos", "challenge/create",
         withCounters({std::to_string(ben), "9", "1", "1", "7"}, good), 400,
         "not a board a challenge can deal"},
        {"a mode beyond the nine", "challenge/create",
         withCounters({std::to_string(ben), "2", "4", "1", "7"}, good), 400,
         "not a board a challenge can deal"},
        {"a seed beyond 32 bits", "challenge/create",
         withCounters({std::to_string(ben), "2", "1", "1", "4294967296"}, good), 400,
         "bad parameters"},
        {"a player the backend does not know",
         "challenge/get",
         {"987654", code},
         404,
         "unknown user"},
    };
    for (const Case& c : cases) {
        Reply reply = call(c.path, c.params);
        EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.body;
        EXPECT_TRUE(reply.hashVerifies()) << c.name;
        // An ASSERT, because indexing a missing "message" in the next line would be invalid.
        ASSERT_TRUE(reply.doc->IsObject() && reply.doc->HasMember("message")) << c.name;
        EXPECT_STREQ((*reply.doc)["message"].GetString(), c.message) << c.name;
    }
    // Nothing refused was stored.
    Reply board = get(ben, code);
    ASSERT_EQ(board.error, 0);
    EXPECT_EQ(board.data()["list"].Size(), 1u);
}

TEST_P(ChallengeTest, AChallengeExpiresAfterThirtyDays) {
    const int ann = player();
    const std::string code = plainChallenge(ann);
    const int ben = player();
    // The last second in which the code still works. The expiry time itself, tried next, already
    // counts as expired.
    _now = kStart + kChallengeLifetimeSeconds - 1;
    EXPECT_EQ(get(ben, code).error, 0);
    _now = kStart + kChallengeLifetimeSeconds;
    // Both calls are made while the list is built, at the same expired time, and must give the
    // same answer whether the player reads the board or sends a result.
    for (Reply reply : {get(ben, code), submit(ben, code, {6, 0, 10, 2, 1, 1})}) {
        EXPECT_EQ(reply.status, 410) << reply.body;
        EXPECT_EQ(reply.error, server::kErrorExpired);
        EXPECT_STREQ((*reply.doc)["message"].GetString(), "challenge expired");
        EXPECT_TRUE(reply.hashVerifies());
    }
}

TEST_P(ChallengeTest, EveryCallNeedsThePlayersOwnSignature) {
    const int ann = player();
    const std::string code = plainChallenge(ann);
    const int ben = player();
    // Ben's calls signed with another secret: refused, nothing stored.
    _secrets[ben] = std::string(40, 'a');
    EXPECT_EQ(get(ben, code).status, 403);
    EXPECT_EQ(submit(ben, code, {6, 0, 10, 2, 1, 1}).status, 403);
    EXPECT_EQ(create(ben, {"2", "1", "1", "1"}, {6, 0, 10, 2, 1, 1}).status, 403);
    EXPECT_EQ(get(ann, code).data()["list"].Size(), 1u);
}

TEST_P(ChallengeTest, EnteringCodesIsLimitedPerPlayerAndPerAddress) {
    // Three tries for a player and five for an address; the other two limits stay out of the way.
    _api->setChallengeLimits(3, 5, 1000, 1000);
    const int ann = player();
    const std::string code = plainChallenge(ann);
    const int ben = player();
    // Wrong codes use up tries as right ones do.
    EXPECT_EQ(get(ben, "ACDEFGHJ").status, 404);
    EXPECT_EQ(get(ben, "ACDEFGHK").status, 404);
    EXPECT_EQ(get(ben, code).error, 0);
    Reply limited = get(ben, code);
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.error, server::kErrorTooManyRequests);
    EXPECT_TRUE(limited.hashVerifies());
    // Other players from the same address have the rest of its five.
    EXPECT_EQ(get(ann, code).error, 0);
    // Ben's refused fourth try counts against the address too: his four and Ann's one make five,
    // so this new player's first try is the sixth.
    EXPECT_EQ(get(player(), code).status, 429);
    // A minute later the address may try again.
}

TEST_P(ChallengeTest, MakingChallengesAndSendingResultsIsLimitedToo) {
    // Making a challenge and sending a result share one count for each player. With a limit of 2,
    // the challenge is the first call, the result the second, and the next challenge is refused.
    _api->setChallengeLimits(1000, 1000, 2, 1000);
    const int ann = player();
    const std::string code = plainChallenge(ann);
    ASSERT_FALSE(code.empty());
    ASSERT_EQ(submit(ann, code, {6, 0, 10, 2, 1, 1}).error, 0);
    EXPECT_EQ(create(ann, {"2", "1", "1", "1"}, {6, 0, 10, 2, 1, 1}).status, 429);
}

INSTANTIATE_TEST_SUITE_P(Stores, ChallengeTest, ::testing::Values(Store::Sqlite, Store::Postgres),
                         [](const ::testing::TestParamInfo<Store>& info) {
                             // The names end up in the test names in place of an index and may
                             // hold only letters, digits and underscores.
                             return info.param == Store::Sqlite ? "Sqlite" : "Postgres";
                         });

}  // namespace
}  // namespace servertest

/*
 * Checks how the player's local record is sent to the backend and what each kind of answer does to
 * it. A test first stores a record with a chosen uid, version, coin count and dirty flag, then
 * either makes a call and inspects the requests captured by the platform, or passes an answer
 * straight to the response handler. Results are read back from the record, its dirty flag and the
 * notifications held by the recorder. The record, the preferences and the recorder are shared
 * within a test, so each step sets or clears what it depends on before acting.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "framework/ZunUtils.h"
#include "tests/sync/SyncSupport.h"

using synctest::okBody;

namespace {

// 71 progress values with coins at index 21.
std::string progressJson(int coins) {
    // The list is built as text because it is pasted into larger JSON strings. With 250 coins it
    // reads 0 at indexes 0 to 20, 250 at index 21 and 0 from there to index 70.
    std::string values;
    // The separator goes before every entry but the first, so the list has no trailing comma,
    // which strict JSON would reject.
    for (int i = 0; i < 71; ++i)
        values += (i ? "," : "") + std::to_string(i == 21 ? coins : 0);
    return "[" + values + "]";
}

// 71 task bits with bit 0 set, as JSON text.
std::string bitsJson() {
    // The quotes are part of the result, so it can be placed after a key as it is. The text inside
    // them is one "1" followed by 70 zeros, which makes 71 characters.
    return "\"1" + std::string(70, '0') + "\"";
}

// Adds a ready-made player and a shortcut for answers to the shared record fixture. Requests and
// answers are independent here: a test can hand over an answer to a call that was never made.
class UserDataTest : public synctest::RecordFixture {
protected:
    // A local player: uid (0: none yet), version, 71 values with coins, optionally dirty.
    void givePlayer(int uid, int version, int coins, bool dirty, const std::string& extra = "") {
        // The raw string is left without its closing brace so that the extra fields and the uid
        // can be appended. Whatever is passed as extra must therefore begin with a comma.
        std::string json = R"({"version":)" + std::to_string(version) +
                           R"(,"_user_progress_values":)" + progressJson(coins) +
                           R"(,"_user_progress_bits":"0")" + extra;
        // A player without a uid has no such key at all, so reads of it fall back to their default
        // instead of finding a stored 0.
        if (uid != 0)
            json += R"(,"uid":)" + std::to_string(uid);
        // A failed assertion leaves only this helper, not the calling test, which would go on with
        // whatever record was there before.
        ASSERT_TRUE(user()->getLocalData().loadFromString(json + "}"));
        ASSERT_TRUE(user()->save());
        // The flag is set last, so the test gets the state it asked for whatever loading and
        // saving do to it.
        user()->getLocalData().setIsDirty(dirty);
    }
    // Tells whether the record still has changes waiting to be uploaded.
    bool dirty() { return user()->getLocalData().getIsDirty(); }
    // Reads the same index 21 that progressJson fills.
    int coins() { return user()->getIntVectorForKey("_user_progress_values", 21); }
    // Clears the recorder before calling the handler, so the returned list holds only what this
    // one answer caused. Each entry is text of the form tag:code, for example "_user_create:2".
    std::vector<std::string> answer(const std::string& tag, int code, const std::string& body) {
        recorder.clear();
        user()->onNetworkRequestResponse(tag, code, body);
        return recorder.list();
    }
};

}  // namespace

// Runs every call against a fresh player and compares both the request and the notifications. In
// these rows a call either sends one request and notifies nobody yet, or sends nothing; in the
// second case the plain variant notifies at once, so that its caller is not left waiting, while
// the silent one stays quiet.
TEST_F(UserDataTest, EachCallAsksTheBackendOnlyWhenItHasSomethingToDo) {
    // The player of each row has version 3, which is where the last number of the get and set URLs
    // comes from: uid 5 gives "/user/data/get/5/3". The id "a/b" must arrive as "a%2Fb", since a
    // bare slash would split it into two path segments.
    const struct {
        const char* what;
        int uid;
        bool dirty;
        // Stored under "_gs_id_was_changed" before the call. It decides whether a bind is sent for
        // a player who already has a secret.
        int bindFlag;
        std::function<void(ZUNUserData*)> call;
        std::string requestTag;  // empty: no request
        std::string urlEnd;
        // What must be posted during the call itself, before any answer has come. An empty list
        // means that nothing may be posted.
        std::vector<std::string> notifications;
    } cases[] = {
        {"create, no uid",
         0,
         false,
         0,
         [](ZUNUserData* u) { u->createUser(false); },
         "_user_create",
         "/user/create/0",
         {}},
        {"create silent, no uid",
         0,
         false,
         0,
         [](ZUNUserData* u) { u->createUser(true); },
         "_user_create_silent",
         "/user/create/0",
         {}},
        {"create, uid present",
         5,
         false,
         0,
         [](ZUNUserData* u) { u->createUser(false); },
         "",
         "",
         {"_user_create:2"}},
        {"create silent, uid present",
         5,
         false,
         0,
         [](ZUNUserData* u) { u->createUser(true); },
         "",
         "",
         {}},
        {"bind, flag set",
         5,
         false,
         1,
         [](ZUNUserData* u) { u->bindUser("gs", "p1", false); },
         "_user_bind_nonce",
         "/user/bind/nonce/5/gs/p1",
         {}},
        {"bind, id with a slash",
         5,
         false,
         1,
         [](ZUNUserData* u) { u->bindUser("gs", "a/b", true); },
         "_user_bind_nonce_silent",
         "/user/bind/nonce/5/gs/a%2Fb",
         {}},
        {"bind, flag clear",
         5,
         false,
         0,
         [](ZUNUserData* u) { u->bindUser("gs", "p1", false); },
         "",
         "",
         {"_user_bind:2"}},
        {"bind, no id",
         5,
         false,
         1,
         [](ZUNUserData* u) { u->bindUser("gs", "", false); },
         "",
         "",
         {"_user_bind:2"}},
        {"bind, no uid",
         0,
         false,
         1,
         [](ZUNUserData* u) { u->bindUser("gs", "p1", false); },
         "",
         "",
         {"_user_bind:2"}},
        {"bind, flag clear, a player from before secrets (no secret yet)",
         -5,
         false,
         0,
         [](ZUNUserData* u) { u->bindUser("gs", "p1", false); },
         "_user_bind_nonce",
         "/user/bind/nonce/5/gs/p1",
         {}},
        {"bind silent, flag clear",
         5,
         false,
         0,
         [](ZUNUserData* u) { u->bindUser("gs", "p1", true); },
         "",
         "",
         {}},
        {"get",
         5,
         false,
         0,
         [](ZUNUserData* u) { u->getUserData(true); },
         "_user_data_get_silent",
         "/user/data/get/5/3",
         {}},
        {"get, no uid",
         0,
         false,
         0,
         [](ZUNUserData* u) { u->getUserData(false); },
         "",
         "",
         {"_user_data_get:2"}},
        {"sync, clean",
         5,
         false,
         0,
         [](ZUNUserData* u) { u->sync(false); },
         "",
         "",
         {"_user_data_sync:2"}},
        {"sync, dirty",
         5,
         true,
         0,
         [](ZUNUserData* u) { u->sync(false); },
         "_user_data_sync",
         "/user/data/set/5/3",
         {}},
        {"sync, dirty, no uid",
         0,
         true,
         0,
         [](ZUNUserData* u) { u->sync(false); },
         "",
         "",
         {"_user_data_sync:2"}},
        {"leaderboard",
         5,
         false,
         0,
         [](ZUNUserData* u) { u->getLeaderBoard(false, 10, 3); },
         "_leaderboard",
         "/leaderboard/get/5/10/3",
         {}},
        {"leaderboard, no uid",
         0,
         false,
         0,
         [](ZUNUserData* u) { u->getLeaderBoard(false, 10, 3); },
         "",
         "",
         {"_leaderboard:-146"}},
        {"leaderboard silent, no uid",
         0,
         false,
         0,
         [](ZUNUserData* u) { u->getLeaderBoard(true, 10, 3); },
         "",
         "",
         {}},
    };
    // The rows share one user object and one preference store, so the record and the flag are
    // rewritten for each row and nothing carries over from the one before.
    for (const auto& c : cases) {
        // A negative uid in the table: that player without a secret.
        givePlayer(std::abs(c.uid), 3, 10, c.dirty,
                   c.uid < 0 ? "" : R"(,"_user_secret":")" + std::string(40, 'a') + "\"");
        Pref::getInstance()->setIntegerForKey("_gs_id_was_changed", c.bindFlag);
        // Cleared after the player is set up, so that calls made by the preparation are not
        // counted as the row's own.
        platform->clearCalls();
        recorder.clear();
        c.call(user());
        EXPECT_EQ(recorder.list(), c.notifications) << c.what;
        auto requests = platform->callsTo("request");
        // Rows without a tag expect silence on the network. They end here because there is no
        // request to look into.
        if (c.requestTag.empty()) {
            EXPECT_TRUE(requests.empty()) << c.what;
            continue;
        }
        // Must be an assertion that stops the test, since the lines below index the first request.
        ASSERT_EQ(requests.size(), 1u) << c.what;
        EXPECT_EQ(requests[0].texts[0], c.requestTag) << c.what;
        // Only the end of the URL is compared, so the test does not depend on the server address
        // in front of it.
        EXPECT_TRUE(ZunUtils::stringEndWith(requests[0].texts[1], c.urlEnd))
            << c.what << ": " << requests[0].texts[1];
    }
}

// The posted text must equal the record as it reads after the call, so the upload may not leave
// out fields or change the record once the body is built.
TEST_F(UserDataTest, AnUploadCarriesTheWholeRecordUnderTheHash) {
    givePlayer(5, 3, 10, true);
    user()->sync(true);
    const testsupport::PlatformCall& call = lastRequest();
    const std::string& url = call.texts[1];
    const std::string& post = call.texts[4];
    EXPECT_EQ(post, user()->getLocalData().toString());
    EXPECT_EQ(call.texts[5], "|application/json; charset=utf-8|");
    // The hash covers the URL and the body joined in that order with nothing between them.
    // Changing either one, or the order, gives a different header value.
    EXPECT_EQ(call.texts[2],
              "X-Zun-hash@" + ZUNApiService::getInstance()->getZunHashForData(url + post));
}

// The answer has a uid and a version but no progress. Those two are taken into the local record,
// and the 250 coins earned before the player had a uid must survive.
TEST_F(UserDataTest, ANewBackendUserLendsItsIdAndVersionToTheLocalProgress) {
    givePlayer(0, 0, 250, true);
    EXPECT_EQ(answer("_user_create", 0, okBody(R"({"uid":77,"version":1})")),
              std::vector<std::string>{"_user_create:2"});
    EXPECT_EQ(user()->getIntForKey("uid", 0), 77);
    EXPECT_EQ(user()->getIntForKey("version", 0), 1);
    EXPECT_EQ(coins(), 250);
    EXPECT_FALSE(dirty());
    // Reloading discards the copy in memory, so the checks that follow prove that the handler
    // saved the record by itself.
    user()->reload();  // and it is on disk
    EXPECT_EQ(user()->getIntForKey("uid", 0), 77);
    EXPECT_EQ(coins(), 250);
}

// Starts from version 3 with 10 coins and receives version 9 with 900. The result is exactly 900,
// not 910: the record is replaced, and only the identity fields missing from the answer are
// carried over from the local one.
TEST_F(UserDataTest, TheBackendCopyWinsWhenVersionOrUidDiffersAndKeepsTheLocalIdentity) {
    givePlayer(5, 3, 10, true, R"(,"_gs_id":"local-id","_gs_name":"Local","extra":1)");
    const std::string backend = R"({"uid":5,"version":9,"_user_progress_values":)" +
                                progressJson(900) + R"(,"_user_progress_bits":)" + bitsJson() + "}";
    EXPECT_EQ(answer("_user_data_sync", 0, okBody(backend)),
              std::vector<std::string>{"_user_data_sync:2"});
    EXPECT_EQ(user()->getIntForKey("version", 0), 9);
    EXPECT_EQ(coins(), 900);
    EXPECT_EQ(user()->getIntForKey("extra", -1), -1);  // the whole record was replaced
    EXPECT_EQ(user()->getStringForKey("_gs_id", false), "local-id");
    EXPECT_EQ(user()->getStringForKey("_gs_name", false), "Local");
    EXPECT_FALSE(dirty());

    // A backend record with an identity of its own keeps it; another uid also wins.
    const std::string other = R"({"uid":6,"version":9,"_gs_id":"remote","_user_progress_values":)" +
                              progressJson(1) + R"(,"_user_progress_bits":)" + bitsJson() + "}";
    // The version is 9 on both sides by now, so the differing uid alone causes the replacement.
    // The identity is filled in field by field: "_gs_id" comes from the answer, while the absent
    // "_gs_name" stays "Local".
    answer("_user_bind_silent", 0, okBody(other));
    EXPECT_EQ(user()->getIntForKey("uid", 0), 6);
    EXPECT_EQ(user()->getStringForKey("_gs_id", false), "remote");
    EXPECT_EQ(user()->getStringForKey("_gs_name", false), "Local");
}

// With equal uid and version the backend's values are not looked at, even though 900 differs from
// the local 10. The dirty flag has to stay set, or the local changes would never be uploaded.
TEST_F(UserDataTest, AnAgreeingBackendRecordLeavesThePendingUploadPending) {
    givePlayer(5, 3, 10, true);
    const std::string backend = R"({"uid":5,"version":3,"_user_progress_values":)" +
                                progressJson(900) + R"(,"_user_progress_bits":)" + bitsJson() + "}";
    EXPECT_EQ(answer("_user_data_get", 0, okBody(backend)),
              std::vector<std::string>{"_user_data_get:2"});
    EXPECT_EQ(coins(), 10);
    EXPECT_TRUE(dirty());
}

TEST_F(UserDataTest, FailedOrMalformedAnswersChangeNothingButEndTheCall) {
    // A record that would replace the local one if it came in a successful answer. In the rows
    // that use it, only the failure code or the error field can be the reason for refusing it.
    const std::string good = R"({"uid":5,"version":9,"_user_progress_values":)" +
                             progressJson(900) + R"(,"_user_progress_bits":)" + bitsJson() + "}";
    const struct {
        int code;
        std::string body;
    } cases[] = {
        {-117, okBody(good)},
        {-1, okBody(good)},
        {0, "{"},
        {0, R"({"error":4,"data":)" + good + "}"},
        {0, R"({"error":0})"},
        {0, okBody("[1]")},
        {0, okBody(R"({"version":9})")},            // no uid: never taken
        {0, okBody(R"({"uid":0,"version":9})")},    // uid 0 is no user
        {0, okBody(R"({"uid":"5","version":9})")},  // not an integer
        {0, okBody(R"({"uid":5})")},                // no version
    };
    // The player is stored again for each row, so a row that wrongly changed the record cannot
    // spoil the next one.
    for (const auto& c : cases) {
        givePlayer(5, 3, 10, true);
        EXPECT_EQ(answer("_user_data_sync", c.code, c.body),
                  std::vector<std::string>{"_user_data_sync:2"})
            << c.body;
        EXPECT_EQ(user()->getIntForKey("uid", 0), 5) << c.body;
        EXPECT_EQ(user()->getIntForKey("version", 0), 3) << c.body;
        EXPECT_EQ(coins(), 10) << c.body;
        EXPECT_TRUE(dirty()) << c.body;
        // The silent variant of the same answer must post nothing at all.
        EXPECT_TRUE(answer("_user_data_sync_silent", c.code, c.body).empty()) << c.body;
    }
}

// The flag has to outlive a failed bind, so that a later attempt still sees that one is due.
TEST_F(UserDataTest, OnlyASuccessfulBindAnswerClearsTheBindFlag) {
    givePlayer(5, 3, 10, false);
    Pref::getInstance()->setIntegerForKey("_gs_id_was_changed", 1);
    EXPECT_EQ(answer("_user_bind", -117, ""), std::vector<std::string>{"_user_bind:2"});
    // The default passed here and in the last check is the opposite of the expected value, so a
    // missing key fails the test instead of passing by accident.
    EXPECT_EQ(Pref::getInstance()->getIntegerForKey("_gs_id_was_changed", 0), 1);
    // Bound to the same user and version: nothing to take over, the flag still clears.
    EXPECT_EQ(answer("_user_bind", 0, okBody(R"({"uid":5,"version":3})")),
              std::vector<std::string>{"_user_bind:2"});
    EXPECT_EQ(Pref::getInstance()->getIntegerForKey("_gs_id_was_changed", 1), 0);
}

// A loaded list is announced under the plain tag even when the request was silent. An empty list
// counts as a failure, just like a wrong type, an error field or unreadable text.
TEST_F(UserDataTest, LeaderboardAnswers) {
    givePlayer(5, 3, 10, false);
    const std::string list = R"({"list":[{"n":"Ann","v":[1,1,50,7]},{"n":"Bo","v":[2,1,40,3]}]})";
    EXPECT_EQ(answer("_leaderboard_silent", 0, okBody(list)),
              std::vector<std::string>{"_leaderboard:-145"});
    EXPECT_TRUE(user()->checkLeaderBoard());
    const rapidjson::Document& board = user()->getLeaderBoard();
    ASSERT_TRUE(board.IsArray());
    ASSERT_EQ(board.Size(), 2u);
    EXPECT_STREQ(board[1]["n"].GetString(), "Bo");

    const struct {
        int code;
        std::string body;
    } failures[] = {{0, okBody(R"({"list":[]})")}, {0, okBody(R"({"list":{}})")},
                    {0, okBody("null")},           {0, R"({"error":-404})"},
                    {-117, okBody(list)},          {0, "nonsense"}};
    for (const auto& c : failures) {
        // A good list is loaded before each failure, so the empty board found afterwards shows
        // that the failure cleared it. The notification of this first answer is dropped when the
        // next one clears the recorder.
        answer("_leaderboard", 0, okBody(list));
        EXPECT_EQ(answer("_leaderboard", c.code, c.body),
                  std::vector<std::string>{"_leaderboard:-146"})
            << c.body;
        EXPECT_FALSE(user()->checkLeaderBoard()) << c.body;
        // After a failure the board is still an array, so code that asks for its size or walks
        // through it needs no special case.
        EXPECT_TRUE(user()->getLeaderBoard().IsArray());
        EXPECT_EQ(user()->getLeaderBoard().Size(), 0u) << c.body;
    }
    answer("_leaderboard", 0, okBody(list));
    user()->resetLeaderBoard();
    EXPECT_FALSE(user()->checkLeaderBoard());
    EXPECT_EQ(user()->getLeaderBoard().Size(), 0u);
}

// The first group of calls changes nothing: the same uid, an empty name where none was set, and an
// addition of 0 that just returns the current 10. One check after them covers all three.
TEST_F(UserDataTest, SettersMarkTheRecordDirtyOnlyWhenTheyStoreSomething) {
    givePlayer(5, 3, 10, false);
    user()->setIntForKey("uid", 5, false);
    user()->setStringForKey("_gs_name", "", false);
    EXPECT_EQ(user()->addToIntVectorForKey("_user_progress_values", 21, 0), 10);
    EXPECT_FALSE(dirty());
    // Reading beyond either end of the list gives 0 and must not lengthen it.
    EXPECT_EQ(user()->getIntVectorForKey("_user_progress_values", 80), 0);
    EXPECT_EQ(user()->getIntVectorForKey("_user_progress_values", -1), 0);
    // Past the end of the list: nothing is stored, the list keeps its 71 entries.
    EXPECT_EQ(user()->addToIntVectorForKey("_user_progress_values", 71, 4), 0);
    EXPECT_EQ(user()->getIntVectorForKey("_user_progress_values").size(), 71u);
    EXPECT_FALSE(dirty());

    // The return value is the new total, 10 + 5 = 15.
    EXPECT_EQ(user()->addToIntVectorForKey("_user_progress_values", 21, 5), 15);
    EXPECT_TRUE(dirty());
    // The flag is cleared between the setters so that each one has to raise it by itself.
    user()->getLocalData().setIsDirty(false);
    user()->setIntVectorForKey("_user_progress_values",
                               user()->getIntVectorForKey("_user_progress_values"),
                               false);  // whole lists count as changed
    EXPECT_TRUE(dirty());
    user()->getLocalData().setIsDirty(false);
    user()->setStringForKey("_gs_name", "Ann", false);
    EXPECT_TRUE(dirty());
}

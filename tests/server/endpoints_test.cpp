// Every backend call with the members and types the game reads, the version rules of the
// player's record, game-service binding and maintenance.

#include <ctime>

#include "ServerFixture.h"
#include "server/core/AdminCommand.h"

namespace servertest {
namespace {

using EndpointTest = ServerTest;

// Checks what a successful answer has in common. The ASSERT guards the data() call below it, but a
// failure there leaves just this helper, and the calling test goes on.
void expectSuccess(const Reply& reply) {
    EXPECT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.error, 0) << reply.body;
    EXPECT_TRUE(reply.hashVerifies());
    ASSERT_TRUE(reply.hasData()) << reply.body;
    EXPECT_TRUE(reply.data().IsObject());
}

// Runs an operator command in the test process on the same storage the backend uses, so the next
// call sees its effect. The printed text is dropped and the exit code returned, 0 for success.
int admin(server::Storage& storage, const std::vector<std::string>& args) {
    std::ostringstream out, err;
    return server::runAdminCommand(storage, 1, args, out, err);
}

TEST_F(EndpointTest, TimeIsTheBackendClockInSeconds) {
    Reply reply = call("application/time/get", {});
    expectSuccess(reply);
    // The type is checked before the value is read, here and in the tests below, because a
    // RapidJSON getter asserts on a wrong type and would end the run instead of reporting a
    // failure.
    ASSERT_TRUE(reply.data()["time"].IsInt64());
    long long now = static_cast<long long>(std::time(nullptr));
    EXPECT_NEAR(static_cast<double>(reply.data()["time"].GetInt64()), static_cast<double>(now), 5);
}

TEST_F(EndpointTest, ApplicationRecordHoldsEveryMemberTheGameReads) {
    Reply reply = call("application/data/get", {"1", "0"});
    expectSuccess(reply);
    const auto& data = reply.data();
    ASSERT_TRUE(data["version"].IsInt());
    EXPECT_GE(data["version"].GetInt(), 1);
    ASSERT_TRUE(data["maintenance"].IsInt());
    EXPECT_EQ(data["maintenance"].GetInt(), 0);
    EXPECT_TRUE(data["new_release"].IsObject());
    EXPECT_TRUE(data["options"].IsObject());
    EXPECT_TRUE(data["messages"].IsArray());
}

// Makes six edits with the operator's commands and reads them back as the game would. Option
// values are given as text but arrive typed: "2" as an integer, "[1,4,7]" as an array, and "hello
// there", which is not JSON, as a string.
TEST_F(EndpointTest, AdminEditsReachTheGameWithANewVersion) {
    int before = call("application/data/get", {"1", "0"}).data()["version"].GetInt();
    ASSERT_EQ(admin(*_storage, {"set-option", "themeId", "2"}), 0);
    ASSERT_EQ(admin(*_storage, {"set-option", "enabledSets", "[1,4,7]"}), 0);
    ASSERT_EQ(admin(*_storage, {"set-option", "motd", "hello there"}), 0);
    ASSERT_EQ(admin(*_storage, {"set-release", "1", "1.3"}), 0);
    ASSERT_EQ(
        admin(*_storage, {"add-message", "--title", "Welcome", "--text", "New pets!", "--image",
                          "news1.png", "--button", "2", "--url", "https://example.org/news"}),
        0);
    ASSERT_EQ(admin(*_storage, {"add-message", "--title", "Sale", "--text", "Coins", "--url",
                                "https://example.org/sale", "--external", "--hidden"}),
              0);

    Reply reply = call("application/data/get", {"1", std::to_string(before)});
    expectSuccess(reply);
    const auto& data = reply.data();
    // One step for each edit: three options, one release and two messages.
    EXPECT_EQ(data["version"].GetInt(), before + 6);
    ASSERT_TRUE(data["options"]["themeId"].IsInt());
    EXPECT_EQ(data["options"]["themeId"].GetInt(), 2);
    ASSERT_TRUE(data["options"]["enabledSets"].IsArray());
    EXPECT_EQ(data["options"]["enabledSets"].Size(), 3u);
    EXPECT_EQ(data["options"]["enabledSets"][2].GetInt(), 7);
    EXPECT_STREQ(data["options"]["motd"].GetString(), "hello there");
    ASSERT_TRUE(data["new_release"]["1"].IsNumber());
    // Compared as floats, since 1.3 has no exact binary form and the double nearest to it differs
    // from 1.3f.
    EXPECT_FLOAT_EQ(static_cast<float>(data["new_release"]["1"].GetDouble()), 1.3f);

    const auto& messages = data["messages"];
    // The count is asserted before the list is indexed. The messages come in the order they were
    // added, the hidden one included.
    ASSERT_EQ(messages.Size(), 2u);
    const auto& first = messages[0];
    EXPECT_EQ(first["n"].GetInt(), 1);
    EXPECT_EQ(first["p"].GetInt(), 1);
    EXPECT_STREQ(first["i"].GetString(), "news1.png");
    EXPECT_STREQ(first["t"].GetString(), "Welcome");
    EXPECT_STREQ(first["m"].GetString(), "New pets!");
    EXPECT_EQ(first["b"].GetInt(), 2);
    EXPECT_EQ(first["v"].GetInt(), 1);
    EXPECT_STREQ(first["u"]["1"].GetString(), "https://example.org/news");
    const auto& second = messages[1];
    EXPECT_EQ(second["n"].GetInt(), 2);
    EXPECT_EQ(second["p"].GetInt(), 0);
    EXPECT_EQ(second["v"].GetInt(), 0);
    // The second message was added without --button, so the member must be missing altogether and
    // not sent as zero.
    EXPECT_FALSE(second.HasMember("b"));
}

TEST_F(EndpointTest, CreatedUserHasAnIdAndVersionOneAndNoProgress) {
    Reply reply = call("user/create", {"0"});
    expectSuccess(reply);
    ASSERT_TRUE(reply.data()["uid"].IsInt());
    EXPECT_GT(reply.data()["uid"].GetInt(), 0);
    ASSERT_TRUE(reply.data()["version"].IsInt());
    EXPECT_EQ(reply.data()["version"].GetInt(), 1);
    // The game keeps its local progress when the answer has none.
    EXPECT_FALSE(reply.data().HasMember("_user_progress_values"));
    // A second creation must not hand out the same id again.
    EXPECT_NE(createUser(), reply.data()["uid"].GetInt());
}

// Follows one record through upload and read. The numbers given to recordJson are found again by
// position: 40 at index 20 and 300 at index 21 of the 71 progress values.
TEST_F(EndpointTest, UploadRaisesTheVersionAndTheRecordComesBackWhole) {
    int uid = createUser();
    ASSERT_GT(uid, 0);
    Reply set = upload(uid, 1, recordJson(40, 9, "Anna", 300));
    expectSuccess(set);
    EXPECT_EQ(set.data()["uid"].GetInt(), uid);
    EXPECT_EQ(set.data()["version"].GetInt(), 2);
    // A "message" marks an upload that was answered with the stored copy instead of being taken,
    // as the stale upload test shows, so an accepted one must not have it.
    EXPECT_FALSE(set.doc->HasMember("message"));
    ASSERT_TRUE(set.data()["_user_progress_values"].IsArray());
    EXPECT_EQ(set.data()["_user_progress_values"].Size(), 71u);
    EXPECT_EQ(set.data()["_user_progress_values"][21].GetInt(), 300);
    EXPECT_STREQ(set.data()["_user_progress_bits"].GetString(), "0101");
    EXPECT_STREQ(set.data()["_gs_name"].GetString(), "Anna");

    // Asks with version 2, the one already stored, and still gets the whole record.
    Reply get = call("user/data/get", {std::to_string(uid), "2"});
    expectSuccess(get);
    EXPECT_EQ(get.data()["uid"].GetInt(), uid);
    EXPECT_EQ(get.data()["version"].GetInt(), 2);
    EXPECT_EQ(get.data()["_user_progress_values"][20].GetInt(), 40);
    EXPECT_EQ(get.data()["_user_data_language"].GetInt(), 2);
}

TEST_F(EndpointTest, UidAndVersionInsideTheUploadAreNotTrusted) {
    int uid = createUser();
    ASSERT_GT(uid, 0);
    std::string record = recordJson(1, 1);
    // Position 1 is just behind the opening brace, so the forged members become the first ones and
    // the text stays valid JSON.
    record.insert(1, "\"uid\":12345,\"version\":999,");
    Reply set = upload(uid, 1, record);
    expectSuccess(set);
    EXPECT_EQ(set.data()["uid"].GetInt(), uid);
    // The stored version 1 raised by one; the 999 from the record plays no part.
    EXPECT_EQ(set.data()["version"].GetInt(), 2);
}

// Two devices share one user. An upload is taken only if it names the stored version; otherwise
// the answer is still a success, but carries a message and the stored record for the device to
// take over.
TEST_F(EndpointTest, StaleUploadGetsTheStoredCopyBack) {
    int uid = createUser();
    ASSERT_GT(uid, 0);
    // Device A uploads at version 1 and moves to version 2.
    ASSERT_EQ(upload(uid, 1, recordJson(50, 10, "", 111)).data()["version"].GetInt(), 2);
    // Device B still holds version 1.
    Reply stale = upload(uid, 1, recordJson(3, 1, "", 999));
    expectSuccess(stale);
    EXPECT_TRUE((*stale.doc)["message"].IsString());
    EXPECT_EQ(stale.data()["version"].GetInt(), 2);
    EXPECT_EQ(stale.data()["uid"].GetInt(), uid);
    // 111 is device A's value. Device B's 999 must not have replaced it.
    EXPECT_EQ(stale.data()["_user_progress_values"][21].GetInt(), 111);
    // A version ahead of the stored one is answered the same way.
    Reply ahead = upload(uid, 7, recordJson(3, 1, "", 999));
    expectSuccess(ahead);
    EXPECT_EQ(ahead.data()["version"].GetInt(), 2);
    // Device B, having taken the copy over, uploads at version 2.
    Reply next = upload(uid, 2, recordJson(51, 11, "", 112));
    expectSuccess(next);
    // From 2 to 3 in one step, so neither of the two rejected uploads raised the version.
    EXPECT_EQ(next.data()["version"].GetInt(), 3);
}

TEST_F(EndpointTest, UploadsForUnknownIdsCreateNoPlayer) {
    // Only user/create makes players: 300 uploads under ids the storage does not know are all
    // refused and leave no user behind (no secret handed out, nothing to read back).
    for (int uid = 424000; uid < 424300; ++uid) {
        Reply set = upload(uid, 4, recordJson(8, 2));
        // ASSERT in place of EXPECT, so a broken rule stops at the first id instead of reporting
        // up to 300 failures.
        ASSERT_EQ(set.status, 404) << uid;
        EXPECT_EQ(set.error, server::kErrorNotFound);
        EXPECT_EQ(set.body.find("_user_secret"), std::string::npos);
        server::StoredUser stored;
        // Asks the storage directly, since the answer alone would not show a user that was created
        // on the side.
        ASSERT_EQ(_storage->readUser(uid, stored), server::StorageStatus::NotFound) << uid;
    }
}

TEST_F(EndpointTest, UnknownUserIsRefusedForReadsBindsAndLeaderboard) {
    // Each call is well formed apart from the id 777, which was not created, so the 404 is about
    // the player and not about the parameters.
    for (const auto& [path, params] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"user/data/get", {"777", "0"}},
             {"user/bind", {"777", "gs", "g1"}},
             {"leaderboard/get", {"777", "0", "0"}}}) {
        SCOPED_TRACE(path);
        Reply reply = call(path, params);
        EXPECT_EQ(reply.status, 404);
        EXPECT_EQ(reply.error, server::kErrorNotFound);
        EXPECT_TRUE(reply.hashVerifies());
    }
}

// The first device uploads and binds, the second binds the same service id and must be answered
// with the first one's user, version and progress in place of its own.
TEST_F(EndpointTest, BindingAGameServiceAccountRestoresItsRecordOnAnotherDevice) {
    int first = createUser();
    ASSERT_GT(first, 0);
    ASSERT_EQ(upload(first, 1, recordJson(70, 20, "Mia")).error, 0);
    // A parameter with a "/" travels percent-encoded and stays one parameter.
    Reply bind = bindAs(first, "g:abc/42");
    expectSuccess(bind);
    EXPECT_EQ(bind.data()["uid"].GetInt(), first);
    // Binding again is harmless.
    EXPECT_EQ(bindAs(first, "g:abc/42").data()["uid"].GetInt(), first);

    int second = createUser();
    ASSERT_GT(second, 0);
    Reply restore = bindAs(second, "g:abc/42");
    expectSuccess(restore);
    // The second device's own id is not in the answer: the game is meant to go on as the first
    // user.
    EXPECT_EQ(restore.data()["uid"].GetInt(), first);
    // Still the version the upload produced, so binding, even repeated, does not raise it.
    EXPECT_EQ(restore.data()["version"].GetInt(), 2);
    EXPECT_EQ(restore.data()["_user_progress_values"][20].GetInt(), 70);
    // The id stays bound to the first account.
    int bound = 0;
    ASSERT_EQ(_storage->findBinding("gs", "g:abc/42", bound), server::StorageStatus::Ok);
    EXPECT_EQ(bound, first);
    // Shows that the id was stored whole. Had the "/" split the parameter, the binding would be
    // found under the part before it.
    EXPECT_EQ(_storage->findBinding("gs", "g:abc", bound), server::StorageStatus::NotFound);
}

// The user exists, so each refusal comes from the kind or the id: capitals, an empty value, a
// semicolon, a blank, a tab, or 129 characters. The answer must be 400, before any binding is
// looked at.
TEST_F(EndpointTest, BindRefusesMalformedKindsAndIds) {
    int uid = createUser();
    ASSERT_GT(uid, 0);
    for (const auto& [type, id] :
         std::vector<std::pair<std::string, std::string>>{{"GS", "g1"},
                                                          {"", "g1"},
                                                          {"gs", ""},
                                                          {"gs", "with space"},
                                                          {"gs", "tab\t"},
                                                          {"gs", std::string(129, 'a')},
                                                          {"g;s", "g1"}}) {
        SCOPED_TRACE(type + "|" + id);
        Reply reply = call("user/bind", {std::to_string(uid), type, id});
        EXPECT_EQ(reply.status, 400);
        EXPECT_EQ(reply.error, server::kErrorBadRequest);
    }
}

TEST_F(EndpointTest, MaintenanceStopsPlayerCallsButNotTheApplicationRecord) {
    // Created before maintenance begins, because user/create is one of the calls it stops. With an
    // existing user the 503 below cannot be confused with a 404 for an unknown one.
    int uid = createUser();
    ASSERT_GT(uid, 0);
    ASSERT_EQ(admin(*_storage, {"set-maintenance", "on"}), 0);
    for (const auto& [path, params] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"user/create", {"0"}},
             {"user/data/get", {std::to_string(uid), "1"}},
             {"user/bind", {std::to_string(uid), "gs", "g1"}},
             {"leaderboard/get", {std::to_string(uid), "0", "0"}}}) {
        SCOPED_TRACE(path);
        Reply reply = call(path, params);
        EXPECT_EQ(reply.status, 503);
        EXPECT_EQ(reply.error, server::kErrorMaintenance);
        EXPECT_TRUE(reply.hashVerifies());
    }
    // Uploads go through a helper of their own and are therefore checked apart from the list
    // above.
    Reply stopped = upload(uid, 1, recordJson(1, 1));
    EXPECT_EQ(stopped.status, 503);

    // The game learns about maintenance from the record, whose version changed.
    Reply record = call("application/data/get", {"1", "1"});
    expectSuccess(record);
    EXPECT_EQ(record.data()["maintenance"].GetInt(), 1);
    // The clock and the greeting call stay open too, as neither touches a player's record.
    EXPECT_EQ(call("application/time/get", {}).status, 200);
    EXPECT_EQ(send("/v3/hello", "").status, 200);

    ASSERT_EQ(admin(*_storage, {"set-maintenance", "off"}), 0);
    EXPECT_EQ(call("application/data/get", {"1", "2"}).data()["maintenance"].GetInt(), 0);
    // The same upload that got 503 above is answered again once maintenance is off, with no
    // restart in between.
    EXPECT_EQ(upload(uid, 1, recordJson(1, 1)).status, 200);
}

}  // namespace
}  // namespace servertest

// The operator's changes as the console and the admin command make them: each reaches the game
// and leaves one audit entry with who, what and why; a refused change leaves none.

#include <sstream>

#include "ServerFixture.h"
#include "server/core/AdminCommand.h"
#include "server/core/OperatorActions.h"
#include "server/core/OperatorPassword.h"

namespace servertest {
namespace {

using OperatorActionsTest = ServerTest;

// Runs the operator's changes directly on the fixture's storage, or through the admin command, and
// then looks at the result from two sides: the audit log in the storage and the answers the game
// receives from its calls. The direct changes take this operator, whose name and peer address must
// turn up in the audit entry; the admin command supplies its own identity. Changes build on stored
// state, so users, records and messages have to exist before the change that touches them.
const server::Operator kOps{"Dana", "127.0.0.1"};

// Reads up to 100 entries, newest first. A failed read is reported as a test failure here, so an
// empty result cannot quietly pass for an empty log.
std::vector<server::AuditEntry> auditLog(server::Storage& storage) {
    std::vector<server::AuditEntry> entries;
    EXPECT_EQ(storage.readAudit(100, entries), server::StorageStatus::Ok);
    return entries;
}

TEST_F(OperatorActionsTest, EachChangeIsAuditedWithWhoWhatAndWhy) {
    int uid = createUser();
    ASSERT_GT(uid, 0);
    // Stores 50 coins, the old value that the set-coins detail must quote as "50 -> 500".
    ASSERT_EQ(upload(uid, 1, recordJson(10, 3, "Rex", 50)).error, 0);
    server::MessageFields message;
    message.title = "Hello";
    message.text = "New pets";
    message.image = "news.png";
    server::MessageFields edited = message;
    // The first message added gets id 1, which the edit and remove cases below rely on.
    edited.id = 1;
    edited.title = "Hello again";

    // The lambdas run later, one by one in table order, and that order matters: the message must
    // be added before it is edited, and edited before it is removed. The detail is a std::string
    // because the coin case builds it from the uid.
    struct Case {
        std::function<server::ActionOutcome()> run;
        const char* action;
        std::string detail;
    } cases[] = {
        {[&] { return server::setMaintenance(*_storage, kOps, true, "db upgrade"); },
         "set-maintenance", "on"},
        {[&] { return server::setOption(*_storage, kOps, "themeId", "3", "winter"); }, "set-option",
         "themeId = 3"},
        {[&] { return server::setRelease(*_storage, kOps, 1, "1.4", "store review done"); },
         "set-release", "store 1: 1.4"},
        {[&] { return server::addMessage(*_storage, kOps, message, "launch"); }, "add-message",
         "\"Hello\", picture news.png"},
        {[&] { return server::editMessage(*_storage, kOps, edited, "typo"); }, "edit-message",
         "#1 \"Hello again\", picture news.png"},
        {[&] { return server::removeMessage(*_storage, kOps, 1, "over"); }, "remove-message", "#1"},
        {[&] { return server::setPlayerCoins(*_storage, kOps, uid, 500, "refund #12"); },
         "set-coins", "uid " + std::to_string(uid) + ": 50 -> 500"},
    };
    // Grows by one per case, so a change that writes no entry or two entries fails at its own
    // case.
    size_t expected = 0;
    for (const Case& c : cases) {
        server::ActionOutcome outcome = c.run();
        ASSERT_TRUE(outcome.ok) << c.action << ": " << outcome.error;
        std::vector<server::AuditEntry> entries = auditLog(*_storage);
        ASSERT_EQ(entries.size(), ++expected) << c.action;
        // The newest entry comes first, so index 0 belongs to the change just run.
        EXPECT_EQ(entries[0].action, c.action);
        EXPECT_EQ(entries[0].detail, c.detail);
        EXPECT_EQ(entries[0].operatorName, "Dana");
        EXPECT_EQ(entries[0].peer, "127.0.0.1");
        EXPECT_FALSE(entries[0].reason.empty());
    }
}

TEST_F(OperatorActionsTest, EditingAMessageKeepsWhatTheFormDoesNotShow) {
    server::MessageFields fields;
    fields.title = "Sale";
    fields.text = "Coins";
    fields.url = "https://example.org/one";
    fields.external = true;
    ASSERT_TRUE(server::addMessage(*_storage, kOps, fields, "").ok);
    std::string error;
    // Puts a second store's link and an extra member "x" straight into the record. MessageFields
    // carries neither, so an edit that rebuilt the message from the form alone would lose them.
    // The new members use the record's own allocator, as rapidjson requires for values that live
    // in the document.
    ASSERT_TRUE(server::editApplicationRecord(
        *_storage,
        [](rapidjson::Document& record, std::string&) {
            auto& m = record["messages"][0];
            m["u"].AddMember("2", "https://example.org/two", record.GetAllocator());
            m.AddMember("x", 5, record.GetAllocator());
            return true;
        },
        error))
        << error;

    // The id selects the message to edit; the text is left as it was added.
    fields.id = 1;
    fields.title = "Big sale";
    fields.url = "https://example.org/new";
    ASSERT_TRUE(server::editMessage(*_storage, kOps, fields, "").ok);
    Reply reply = call("application/data/get", {"1", "0"});
    const auto& edited = reply.data()["messages"][0];
    EXPECT_STREQ(edited["t"].GetString(), "Big sale");
    EXPECT_STREQ(edited["u"]["1"].GetString(), "https://example.org/new");
    EXPECT_STREQ(edited["u"]["2"].GetString(), "https://example.org/two");
    EXPECT_EQ(edited["v"].GetInt(), 0);
    EXPECT_EQ(edited["x"].GetInt(), 5);

    fields.url.clear();  // the link of this store goes, the other store's stays
    fields.external = false;
    ASSERT_TRUE(server::editMessage(*_storage, kOps, fields, "").ok);
    Reply again = call("application/data/get", {"1", "0"});
    const auto& unlinked = again.data()["messages"][0];
    EXPECT_FALSE(unlinked["u"].HasMember("1"));
    EXPECT_STREQ(unlinked["u"]["2"].GetString(), "https://example.org/two");
    EXPECT_EQ(unlinked["v"].GetInt(), 0);
}

// One refusal per rule: an unknown message, a missing title, a release that is not a version
// number, a coin change without a reason, a negative amount, an unknown player and a password that
// is too short. An empty reason is accepted for message changes, as the test above shows, but not
// for coins.
TEST_F(OperatorActionsTest, RefusedChangesLeaveNoAuditEntry) {
    int uid = createUser();
    ASSERT_GT(uid, 0);
    // Gives the player a valid record, so the coin changes for this uid are refused for their
    // reason or amount and not for missing progress.
    ASSERT_EQ(upload(uid, 1, recordJson(10, 3)).error, 0);
    server::MessageFields untitled;
    untitled.text = "no title";
    EXPECT_FALSE(server::removeMessage(*_storage, kOps, 42, "").ok);
    EXPECT_FALSE(server::addMessage(*_storage, kOps, untitled, "").ok);
    EXPECT_FALSE(server::setRelease(*_storage, kOps, 1, "soon", "").ok);
    EXPECT_FALSE(server::setPlayerCoins(*_storage, kOps, uid, 5, "").ok);  // no reason
    EXPECT_FALSE(server::setPlayerCoins(*_storage, kOps, uid, -5, "oops").ok);
    EXPECT_FALSE(server::setPlayerCoins(*_storage, kOps, 12345, 5, "who?").ok);
    EXPECT_FALSE(server::setOperatorPassword(*_storage, kOps, "short").ok);
    EXPECT_TRUE(auditLog(*_storage).empty());
}

TEST_F(OperatorActionsTest, CoinChangeReachesTheGameAsANewerRecord) {
    int uid = createUser();
    ASSERT_GT(uid, 0);
    ASSERT_EQ(upload(uid, 1, recordJson(10, 3, "Rex", 50)).error, 0);
    server::ActionOutcome outcome = server::setPlayerCoins(*_storage, kOps, uid, 777, "support");
    ASSERT_TRUE(outcome.ok) << outcome.error;
    // The upload made version 2 out of 1, and the coin change counts as one more write.
    EXPECT_EQ(outcome.version, 3);

    // Asks as a game that holds version 2; the operator's version 3 is newer, so the changed
    // record is sent.
    Reply reply = call("user/data/get", {std::to_string(uid), "2"});
    ASSERT_EQ(reply.error, 0) << reply.body;
    EXPECT_EQ(reply.data()["version"].GetInt(), 3);
    // Coins sit at index 21 of the progress values and trophies at index 20.
    EXPECT_EQ(reply.data()["_user_progress_values"][21].GetInt(), 777);
    EXPECT_EQ(reply.data()["_user_progress_values"][20].GetInt(), 10);  // the rest untouched
    // A stale upload of the old copy gets the operator's record back.
    Reply stale = upload(uid, 2, recordJson(10, 3, "Rex", 50));
    EXPECT_EQ(stale.data()["_user_progress_values"][21].GetInt(), 777);
}

TEST_F(OperatorActionsTest, AdminCommandSharesTheAuditedChanges) {
    std::ostringstream out, err;
    ASSERT_EQ(server::runAdminCommand(
                  *_storage, 1, {"set-maintenance", "on", "--reason", "night upgrade"}, out, err),
              0)
        << err.str();
    std::vector<server::AuditEntry> entries = auditLog(*_storage);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].action, "set-maintenance");
    EXPECT_EQ(entries[0].reason, "night upgrade");
    // There is no network peer here, so the entry names the command line instead.
    EXPECT_EQ(entries[0].peer, "command line");
    EXPECT_NE(entries[0].operatorName.find("(admin command)"), std::string::npos);

    std::ostringstream listed;
    ASSERT_EQ(server::runAdminCommand(*_storage, 1, {"audit"}, listed, err), 0);
    // The listing separates action, detail and reason by two spaces, and this check depends on
    // that exact layout.
    EXPECT_NE(listed.str().find("set-maintenance  on  because: night upgrade"), std::string::npos)
        << listed.str();
    // The switch really took effect: in maintenance the game's call is answered with 503.
    EXPECT_EQ(call("user/create", {"0"}).status, 503);
}

TEST_F(OperatorActionsTest, SetPasswordReadsStandardInputAndStoresOnlyAHash) {
    std::ostringstream out, err;
    // The password arrives as a line. Its line break is not part of the password, since the check
    // below succeeds without it.
    std::istringstream in("a long operator secret\n");
    ASSERT_EQ(server::runAdminCommand(*_storage, 1, {"set-password"}, out, err, &in), 0)
        << err.str();
    std::string stored;
    ASSERT_EQ(_storage->readOperatorPassword(stored), server::StorageStatus::Ok);
    EXPECT_EQ(stored.find("operator secret"), std::string::npos);
    EXPECT_TRUE(server::verifyPassword("a long operator secret", stored));
    // at() throws on an empty log, where plain indexing would be undefined behaviour.
    EXPECT_EQ(auditLog(*_storage).at(0).action, "set-password");

    std::istringstream tooShort("short\n");
    // Exit code 1 reports the refusal, both for a short password and for input that ends before
    // any line.
    EXPECT_EQ(server::runAdminCommand(*_storage, 1, {"set-password"}, out, err, &tooShort), 1);
    std::istringstream empty("");
    EXPECT_EQ(server::runAdminCommand(*_storage, 1, {"set-password"}, out, err, &empty), 1);
    // Read again after the refused attempts, to show that the earlier password is still in force.
    ASSERT_EQ(_storage->readOperatorPassword(stored), server::StorageStatus::Ok);
    EXPECT_TRUE(server::verifyPassword("a long operator secret", stored));
}

}  // namespace
}  // namespace servertest

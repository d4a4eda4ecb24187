// The game takes a backend answer only when it is signed as the answer to the very request it
// sent (its path, body and time), corrects its clock once when the backend says the device's
// clock is off, and when another device holds the player's secret it says so and offers the
// game-service sign-in, whose proven bind brings the account back.

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "HelloWorld.h"
#include "content/Translation.h"
#include "framework/Pref.h"
#include "framework/ZUNApiService.h"
#include "framework/ZUNUserData.h"
#include "tests/support/GameApp.h"
#include "tests/sync/SyncSupport.h"

using synctest::okBody;
using synctest::signedHeaders;

namespace {

const std::string kSecret(40, 'a');

class AnswerCheckTest : public testsupport::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        boot();
        ZUNUserData* u = ZUNUserData::getInstance();
        u->setIntForKey("uid", 5, false);
        u->setIntForKey("version", 3, false);
        u->setStringForKey("_user_secret", kSecret, false);
        u->setStringForKey("_gs_id", "sandbox-0123456789abcdef", false);
        mainLayer()->setDefaultUserData();
        u->save();
        Pref::getInstance()->setIntegerForKey("_gs_id_was_changed", 0);
        ZUNApiService::getInstance()->setBackendTime(std::time(nullptr));
        recorder.start();
        platform().clearCalls();
    }
    void TearDown() override {
        recorder.stop();
        GameFixture::TearDown();
    }
    int version() { return ZUNUserData::getInstance()->getIntForKey("version", 0); }
    // The time of the player's signature the last request of tag carried; -1 without one.
    int64_t playerTime(const std::string& tag) {
        for (auto it = platform().calls().rbegin(); it != platform().calls().rend(); ++it) {
            if (it->operation == "request" && it->texts[0] == tag) {
                const std::string& extra = it->texts[3];
                const size_t at = extra.find('@');
                return at == std::string::npos ? -1 : std::stoll(extra.substr(at + 1));
            }
        }
        return -1;
    }
    static std::string record(int version) {
        return okBody(R"({"uid":5,"version":)" + std::to_string(version) + "}");
    }

    synctest::NotificationRecorder recorder;
};

}  // namespace

TEST_F(AnswerCheckTest, AnAnswerIsTakenOnlyWhenItIsSignedForItsOwnRequest) {
    const std::string body = record(9);
    struct Case {
        const char* what;
        std::function<std::string(const std::string& ownPrefix, const std::string& otherPrefix)>
            prefix;
        bool taken;
    } cases[] = {
        {"an answer to another path", [](auto&, auto& other) { return other; }, false},
        {"an answer to the same call at another time",
         [](auto& own, auto&) { return own.substr(0, own.find(':')) + ":1"; }, false},
        {"an answer to the same call without its time",
         [](auto& own, auto&) { return own.substr(0, own.find(':')); }, false},
        {"its own answer", [](auto& own, auto&) { return own; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZUNUserData::getInstance()->getUserData(true);
        ZUNUserData::getInstance()->getLeaderBoard(true, 0, 0);
        const std::string own = platform().answerPrefix("_user_data_get_silent");
        const std::string other = platform().answerPrefix("_leaderboard_silent");
        ASSERT_NE(own.find(':'), std::string::npos);
        const std::string prefix = c.prefix(own, other);
        platform().respond("_user_data_get_silent", 0, body, signedHeaders(prefix, body), prefix);
        platform().respondSigned("_leaderboard_silent", 0, okBody(R"({"list":[]})"));
        EXPECT_EQ(version(), c.taken ? 9 : 3);
    }
    // An answer for which no request is waiting is never taken.
    ZUNUserData::getInstance()->setIntForKey("version", 3, false);
    platform().deliverResponse("_user_data_get", 0, record(11), signedHeaders("p", record(11)),
                               "p");
    EXPECT_EQ(version(), 3);
}

TEST_F(AnswerCheckTest, AWrongClockIsCorrectedAndTheCallSentOnceMore) {
    ZUNUserData::getInstance()->setIntVectorForKey("_user_progress_values", 21, 77);
    ZUNUserData::getInstance()->sync(false);
    const std::string firstBody = platform().lastCall("request")->texts[4];
    const int64_t serverTime = std::time(nullptr) + 3600;
    const std::string clockOff =
        R"({"error":-425,"message":"time off the server clock","data":{"time":)" +
        std::to_string(serverTime) + "}}";
    recorder.clear();
    ASSERT_TRUE(platform().respondSigned("_user_data_sync", -115, clockOff));
    // The refusal does not end the upload: it goes again, timed by the server's clock.
    EXPECT_TRUE(recorder.named("_user_data_sync").empty());
    ASSERT_EQ(platform().pendingRequestTags(), std::vector<std::string>{"_user_data_sync"});
    EXPECT_NEAR(static_cast<double>(playerTime("_user_data_sync")), static_cast<double>(serverTime),
                5.0);
    EXPECT_EQ(platform().lastCall("request")->texts[4], firstBody);
    // Once only: a second refusal ends it as a failure.
    ASSERT_TRUE(platform().respondSigned("_user_data_sync", -115, clockOff));
    EXPECT_TRUE(platform().pendingRequestTags().empty());
    EXPECT_EQ(recorder.named("_user_data_sync").size(), 1u);
    // The corrected clock stays for the next calls.
    ZUNUserData::getInstance()->getUserData(true);
    EXPECT_NEAR(static_cast<double>(playerTime("_user_data_get_silent")),
                static_cast<double>(serverTime), 5.0);
}

TEST_F(AnswerCheckTest, AnotherDeviceHoldingTheAccountIsSaidAndTheSignInBringsItBack) {
    // The other device took the player's secret: the backend refuses this one's upload.
    ZUNUserData::getInstance()->setIntVectorForKey("_user_progress_values", 21, 77);
    ZUNUserData::getInstance()->sync(true);
    const std::string refused = R"({"error":-403,"message":"bad player signature"})";
    ASSERT_TRUE(platform().respondSigned("_user_data_sync_silent", -115, refused));
    const testsupport::PlatformCall* alert = platform().lastCall("showDialog");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->texts[0], "_account_elsewhere");
    EXPECT_EQ(alert->texts[2], Translation::text(137));
    EXPECT_EQ(alert->texts[3], std::string(Translation::text(2)) + "," + Translation::text(26));
    // More refusals while it is open show no second alert.
    ZUNUserData::getInstance()->getUserData(true);
    ASSERT_TRUE(platform().respondSigned("_user_data_get_silent", -115, refused));
    EXPECT_EQ(platform().countOf("showDialog"), 1);

    // The player takes the offered sign-in; the same game-service id binds with a proof.
    ASSERT_TRUE(platform().clickDialog("_account_elsewhere", 1));
    EXPECT_EQ(platform().countOf("signIn"), 1);
    platform().deliverSignIn(-141, "sandbox-0123456789abcdef", "Mia");
    ASSERT_EQ(platform().pendingRequestTags(), std::vector<std::string>{"_user_bind_nonce"});
    EXPECT_NE(platform().lastCall("request")->texts[1].find(
                  "/user/bind/nonce/5/gs/sandbox%2D0123456789abcdef"),
              std::string::npos);
    ASSERT_TRUE(platform().respondSigned("_user_bind_nonce", 0,
                                         okBody(R"({"nonce":"n1.99.c","expires":99})")));
    ASSERT_NE(platform().lastCall("requestIdentityToken"), nullptr);
    EXPECT_EQ(platform().lastCall("requestIdentityToken")->texts[0], "n1.99.c");
    const std::string token = R"({"player":"sandbox-0123456789abcdef","signature":"00"})";
    platform().deliverGameServiceResponse(-144, token, "identityToken");
    ASSERT_EQ(platform().pendingRequestTags(), std::vector<std::string>{"_user_bind"});
    EXPECT_EQ(platform().lastCall("request")->texts[4], token);

    // The backend hands this device the player's new secret, which signs from now on.
    const std::string newSecret(40, 'b');
    ASSERT_TRUE(platform().respondSigned(
        "_user_bind", 0, okBody(R"({"uid":5,"version":3,"_user_secret":")" + newSecret + "\"}")));
    EXPECT_EQ(ZUNUserData::getInstance()->playerSecret(), newSecret);
    EXPECT_EQ(Pref::getInstance()->getIntegerForKey("_gs_id_was_changed", 1), 0);
}

TEST_F(AnswerCheckTest, ABindWithoutAProofEndsWithItsNotification) {
    Pref::getInstance()->setIntegerForKey("_gs_id_was_changed", 1);
    ZUNUserData::getInstance()->bindUser("gs", "sandbox-0123456789abcdef", false);
    ASSERT_TRUE(platform().respondSigned("_user_bind_nonce", 0,
                                         okBody(R"({"nonce":"n1.99.c","expires":99})")));
    recorder.clear();
    // Not signed in any more: the game service gives no token.
    platform().deliverGameServiceResponse(-147, "", "identityToken");
    EXPECT_TRUE(platform().pendingRequestTags().empty());
    EXPECT_EQ(recorder.named("_user_bind").size(), 1u);
    // The flag stays, so the next sign-in binds.
    EXPECT_EQ(Pref::getInstance()->getIntegerForKey("_gs_id_was_changed", 0), 1);
}

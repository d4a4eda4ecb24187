/*
 * Hands made-up backend, store and sign-in answers to the test platform of a booted game and
 * checks what they turn into: the notifications sent out, and the changes in the player's record,
 * coins, progress, application record and theme. A test usually gives the game a player with known
 * values, delivers an answer and compares the recorded "name:code" list, then reads the game's
 * singletons. Those singletons keep their state between deliveries in one test, so the order of
 * the steps matters and several loops set the state anew on each pass. Backend answers carry a
 * hash made from a prefix and the body, so a test can choose between a correctly signed answer and
 * a forged one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HelloWorld.h"
#include "content/GameData.h"
#include "content/ThemeConfig.h"
#include "economy/CoinsManager.h"
#include "economy/UserProgressManager.h"
#include "tests/support/GameApp.h"
#include "tests/sync/SyncSupport.h"

using synctest::okBody;
using synctest::signedHeaders;
using testsupport::advance;

namespace {

// Fixture that ties a booted game to a notification recorder. The helpers below build on each
// other: givePlayer sets the local state, backendRecord writes what a backend could hold for that
// same player, and deliver brings one to the other and returns the reaction.
class RoutingTest : public testsupport::GameFixture {
protected:
    // The game boots before the recorder starts and before the platform's calls are cleared, so
    // the notifications and requests of the boot itself don't show up in the lists a test compares
    // exactly.
    void SetUp() override {
        GameFixture::SetUp();
        boot();
        ZUNApplicationData::getInstance()->reload();
        recorder.start();
        platform().clearCalls();
    }
    void TearDown() override {
        // Stopped while the game still exists, since the base class takes the game down next.
        recorder.stop();
        GameFixture::TearDown();
    }
    // Back to a player without a record (and without task bits in memory).
    void reset() {
        // The task bits are cleared one by one because the progress manager holds them apart from
        // the record. A bit left over from one pass of a loop would otherwise make the next pass's
        // checks on single tasks meaningless.
        ZUNUserData::getInstance()->reset();
        for (int bit = 0; bit < UserProgressManager::kCount; ++bit)
            UserProgressManager::getInstance()->setTaskCompleted(bit, false);
    }
    // A player with a backend id and a pending upload.
    void givePlayer() {
        // Uid 5 and version 3 are the baseline for the tests: a version still at 3 after an answer
        // means the answer's record was not taken. The secret has 40 characters, the length the
        // backend hands out. The ids are set before the starting values are filled in, and the
        // record ends up dirty, which the hash test relies on.
        ZUNUserData* u = ZUNUserData::getInstance();
        u->setIntForKey("uid", 5, false);
        u->setIntForKey("version", 3, false);
        u->setStringForKey("_user_secret", std::string(40, 'a'), false);
        mainLayer()->setDefaultUserData();
        u->save();
    }
    // Clears the recorder first, so the result covers this one answer. The list is read right
    // after the call without running any frames, so a notification counts here if it was sent
    // during the delivery itself. The prefix is the one the answer's hash is checked with: pass
    // the one given to signedHeaders for a valid answer, another one for a forged answer.
    std::vector<std::string> deliver(const std::string& tag, int code, const std::string& body,
                                     const std::string& headers, const std::string& prefix = "") {
        recorder.clear();
        platform().deliverAnswerTo(tag, prefix, code, body, headers);
        return recorder.list();
    }
    // A whole backend record of player 5: 71 values (coins at 21) and 71 bits, bit 0 set.
    static std::string backendRecord(int version, int coins = 900) {
        // Index 21 is the coins' place in the list and the other 70 values are 0. The bits are a
        // "1" followed by 70 zeros, so 71 characters, matching the 71 values; a list or text of
        // another length would not be accepted as usable progress.
        std::string values;
        for (int i = 0; i < 71; ++i)
            values += (i ? "," : "") + std::to_string(i == 21 ? coins : 0);
        return R"({"uid":5,"version":)" + std::to_string(version) +
               R"(,"_user_progress_values":[)" + values + R"(],"_user_progress_bits":"1)" +
               std::string(70, '0') + R"("})";
    }

    synctest::NotificationRecorder recorder;
};

}  // namespace

// The tag needs only to contain the check's name: "x_net_check_urlmain" has text on both sides of
// it. Code 0 comes out as -113 and the failure -117 as -114. Neither answer has a usable hash, the
// second not even readable headers, and both still get through with their own result.
TEST_F(RoutingTest, NetworkChecksAreRecognisedAnywhereInTheTagAndNeverHashed) {
    EXPECT_EQ(deliver("x_net_check_urlmain", 0, "", "{}"),
              std::vector<std::string>{"x_net_check_urlmain:-113"});
    EXPECT_EQ(deliver("_net_check_urlstore", -117, "", "not json"),
              std::vector<std::string>{"_net_check_urlstore:-114"});
}

// A refused and an accepted answer send the same "_user_data_sync:2", because a waiting screen
// must be released either way. The difference shows in the record alone: version 3 and dirty after
// a forgery, version 9 and clean after the signed answer.
TEST_F(RoutingTest, AMismatchedHashFailsTheAnswerButStillEndsTheOperation) {
    givePlayer();
    const std::string body = okBody(backendRecord(9));
    // Four ways to miss the hash: a wrong value, no hash header, headers that can't be parsed, and
    // a hash that is correct for prefix "p" but checked with "q".
    const struct {
        std::string headers;
        std::string prefix;
    } forged[] = {
        {R"({"X-Zun-Hash":"0000000000000000000000000000000000000000"})", "p"},
        {"{}", "p"},
        {"not json", "p"},
        {signedHeaders("p", body), "q"},  // signed over another prefix
    };
    for (const auto& f : forged) {
        // Capturing starts before the delivery and ends right after it, so the text holds this one
        // answer's output and the line count below is per answer.
        testing::internal::CaptureStderr();
        EXPECT_EQ(deliver("_user_data_sync", 0, body, f.headers, f.prefix),
                  std::vector<std::string>{"_user_data_sync:2"})
            << f.headers;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("_user_data_sync"), std::string::npos) << log;
        // One line break means one log line for each refused answer, and the check before it makes
        // sure that the line names the tag.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_EQ(ZUNUserData::getInstance()->getIntForKey("version", 0), 3);
        EXPECT_TRUE(ZUNUserData::getInstance()->getLocalData().getIsDirty());
    }
    // Correctly signed, it is taken over.
    EXPECT_EQ(deliver("_user_data_sync", 0, body, signedHeaders("p", body), "p"),
              std::vector<std::string>{"_user_data_sync:2"});
    // Version 9 replaces the local 3 and the dirty mark goes, although the player had a pending
    // upload: nothing has changed locally since an upload that this answer would have to spare.
    EXPECT_EQ(ZUNUserData::getInstance()->getIntForKey("version", 0), 9);
    EXPECT_FALSE(ZUNUserData::getInstance()->getLocalData().getIsDirty());
}

// Two paths to a complete record: the first answer brings all values and bits itself, the second
// fails and leaves the game to fill in what is missing.
TEST_F(RoutingTest, AFetchedRecordGetsStartingValuesAndBits) {
    givePlayer();
    const std::string body = okBody(backendRecord(8));
    EXPECT_EQ(deliver("_user_data_get", 0, body, signedHeaders("p", body), "p"),
              std::vector<std::string>{"_user_data_get:2"});
    EXPECT_EQ(ZUNUserData::getInstance()->getIntForKey("version", 0), 8);
    EXPECT_EQ(CoinsManager::getInstance()->getCoins(), 900);
    EXPECT_TRUE(UserProgressManager::getInstance()->isTaskCompleted(0));  // bits re-read

    // A record without progress values gets the starting values, even after a failure.
    ZUNUserData::getInstance()->getLocalData().loadFromString(R"({"uid":5,"version":8})");
    // The record just loaded has a uid and a version but no progress list. The fetch fails with
    // -117 and brings nothing, yet afterwards there are 71 values and some coins, so the filling
    // in doesn't depend on a successful answer.
    EXPECT_EQ(deliver("_user_data_get", -117, "", "{}"),
              std::vector<std::string>{"_user_data_get:2"});
    EXPECT_EQ(ZUNUserData::getInstance()->getIntVectorForKey("_user_progress_values").size(), 71u);
    EXPECT_GT(CoinsManager::getInstance()->getCoins(), 0);
}

// Answers a hostile network or a broken backend can produce: none of them may replace the
// player's record, crash the game or leave a waiting screen without its notification.
TEST_F(RoutingTest, OddBackendAnswersNeverReplaceThePlayersRecord) {
    // A parser that calls itself for each bracket would need 100000 nested calls here and could
    // run out of stack, so this text checks that deep nesting is turned down rather than followed.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string allZero = R"({"X-Zun-Hash":"0000000000000000000000000000000000000000"})";
    // The values are inserted as raw JSON, so a case can pass a list, an object or anything else.
    // All 71 bits are "1", which makes a wrongly adopted bit text visible as tasks the player
    // never completed.
    auto withValues = [](const std::string& values) {
        return R"({"uid":5,"version":9,"_user_progress_values":)" + values +
               R"(,"_user_progress_bits":")" + std::string(71, '1') + R"("})";
    };
    // 71 values, each given as text.
    auto list = [](const char* each, const char* coins) {
        std::string out = "[";
        for (int i = 0; i < 71; ++i)
            out += std::string(i ? "," : "") + (i == 21 ? coins : each);
        return out + "]";
    };
    // Valid in length and type, with 999999 coins, so that in the cases built on it only the bits
    // or the version are at fault and a wrong takeover shows up in the coins.
    const std::string fullValues = list("0", "999999");
    // The bits go in without added quotes: a case passes its own, as in R"("1")", or leaves them
    // out to send a list instead of a text.
    auto withBits = [&](const std::string& bits) {
        return R"({"uid":5,"version":9,"_user_progress_values":)" + fullValues +
               R"(,"_user_progress_bits":)" + bits + "}";
    };
    // Each row gives an answer and the traces it may leave. Version 3 afterwards means that
    // nothing of the answer was used, 9 that its version was. An empty notification stands for an
    // operation that ends without one, as the silent fetch does.
    const struct Case {
        const char* what;
        std::string tag;
        std::string data;          // the answer's "data"
        std::string headers;       // empty: signed correctly
        int version;               // the local version afterwards
        std::string notification;  // what ends the operation
    } cases[] = {
        {"fetch with an all-zero hash", "_user_data_get", backendRecord(9, 999999), allZero, 3,
         "_user_data_get:2"},
        {"silent fetch with a wrong hash", "_user_data_get_silent", R"({"uid":1,"version":1})",
         R"({"X-Zun-Hash":"abc"})", 3, ""},
        {"fetch without a hash", "_user_data_get", backendRecord(9, 999999), "{}", 3,
         "_user_data_get:2"},
        {"deep record", "_user_data_sync", R"({"uid":5,"version":9,"x":)" + deep + "}", "", 3,
         "_user_data_sync:2"},
        {"deep headers", "_user_data_sync", backendRecord(9, 999999),
         R"({"X-Zun-Hash":)" + deep + "}", 3, "_user_data_sync:2"},
        {"deep leaderboard", "_leaderboard", R"({"list":[{"n":"a","v":)" + deep + "}]}", "", 3,
         "_leaderboard:-146"},
        {"negative uid", "_user_data_sync", R"({"uid":-5,"version":9})", "", 3,
         "_user_data_sync:2"},
        {"version at the int limit", "_user_data_sync",
         R"({"uid":5,"version":2147483647,"_user_progress_values":)" + fullValues +
             R"(,"_user_progress_bits":")" + std::string(71, '1') + R"("})",
         "", 3, "_user_data_sync:2"},
        {"negative version", "_user_data_sync", R"({"uid":5,"version":-2})", "", 3,
         "_user_data_sync:2"},
        {"uid as text", "_user_data_sync", R"({"uid":"5","version":9})", "", 3,
         "_user_data_sync:2"},
        // A record with unusable progress lends only its uid and version.
        {"empty progress values", "_user_data_sync", withValues("[]"), "", 9, "_user_data_sync:2"},
        {"short progress values", "_user_data_sync", withValues("[1,2,3]"), "", 9,
         "_user_data_sync:2"},
        {"progress values not a list", "_user_data_sync", withValues(R"({"21":999999})"), "", 9,
         "_user_data_sync:2"},
        {"progress values of another type", "_user_data_sync",
         withValues(list(R"("1")", R"("999999")")), "", 9, "_user_data_sync:2"},
        {"empty bits", "_user_data_sync", withBits(R"("")"), "", 9, "_user_data_sync:2"},
        {"short bits", "_user_data_sync", withBits(R"("1")"), "", 9, "_user_data_sync:2"},
        {"bits not a text", "_user_data_sync", withBits("[1,1,1]"), "", 9, "_user_data_sync:2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from the same player, because a case that ends with version 9 would
        // otherwise hand that version on to the next one.
        reset();
        givePlayer();
        UserProgressManager* progress = UserProgressManager::getInstance();
        // Marks of the player's own progress. The records in the table have 0 or no number at
        // index 30, so the value 11 (binary 1011) survives only if the local list is kept.
        progress->setProgressValue(30, 0b1011);
        progress->setTaskCompleted(3, true);
        progress->save();
        ZUNUserData* u = ZUNUserData::getInstance();
        const int coins = CoinsManager::getInstance()->getCoins();
        const std::string body = okBody(c.data);
        // The hash is made over the finished body with the prefix used for the delivery. Cases
        // without headers of their own therefore pass the hash check, and it is the content that
        // has to be turned down.
        const std::string headers = c.headers.empty() ? signedHeaders("p", body) : c.headers;

        EXPECT_EQ(deliver(c.tag, 0, body, headers, "p"),
                  c.notification.empty() ? std::vector<std::string>{}
                                         : std::vector<std::string>{c.notification});
        EXPECT_EQ(u->getIntForKey("uid", 0), 5);
        EXPECT_EQ(u->getIntForKey("version", 0), c.version);
        EXPECT_EQ(CoinsManager::getInstance()->getCoins(), coins);
        EXPECT_EQ(progress->getProgressValue(30), 0b1011);
        // The two checks catch different takeovers: backendRecord has bit 3 at 0 and would clear
        // task 3, while the texts of 71 ones would complete task 4.
        EXPECT_TRUE(progress->isTaskCompleted(3));
        EXPECT_FALSE(progress->isTaskCompleted(4));
        EXPECT_EQ(u->getIntVectorForKey("_user_progress_values").size(), 71u);
    }
    // The application record behind the same door.
    const std::string deepApp = okBody(R"({"version":7,"options":)" + deep + "}");
    // The body is signed correctly, so its nesting alone is what makes it unusable. Only the first
    // notification is compared, since an application answer can be followed by a theme change, and
    // version 0 is the default for a record that stored nothing.
    const std::vector<std::string> seen =
        deliver("_app_data_sync", 0, deepApp, signedHeaders("p", deepApp), "p");
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0], "_app_data_sync:2");
    EXPECT_EQ(ZUNApplicationData::getInstance()->getIntForKey("version", 0), 0);
}

TEST_F(RoutingTest, MaintenanceReplacesTheRecordsOwnHandling) {
    givePlayer();
    // Code -503 goes before everything the tag would do: the version stays 3, "_user_data_sync"
    // isn't announced, and the maintenance notification and dialog take its place.
    EXPECT_EQ(deliver("_user_data_sync", -503, okBody(backendRecord(9)), "{}"),
              std::vector<std::string>{"_server_maintenance:2"});
    EXPECT_EQ(ZUNUserData::getInstance()->getIntForKey("version", 0), 3);
    EXPECT_EQ(platform().pendingDialogTags(), std::vector<std::string>{"_server_maintenance"});
}

TEST_F(RoutingTest, ApplicationAnswersSwitchTheThemeAfterTheRecordAnnounced) {
    // Theme 2 is neither the default 1 nor the announced 3, so both results below prove that a
    // switch took place.
    ThemeConfig::getInstance()->switchToTheme(2);
    const std::string withTheme = okBody(R"({"version":4,"options":{"themeId":3}})");
    // A forged answer stores nothing: theme option unset, so theme 1.
    EXPECT_EQ(deliver("_app_data_sync", 0, withTheme, "{}"),
              (std::vector<std::string>{"_app_data_sync:2", "_theme_changed:2"}));
    EXPECT_EQ(ThemeConfig::getInstance()->getCurrentTheme(), 1);
    EXPECT_EQ(deliver("_app_data_sync", 0, withTheme, signedHeaders("k", withTheme), "k"),
              (std::vector<std::string>{"_app_data_sync:2", "_theme_changed:2"}));
    EXPECT_EQ(ThemeConfig::getInstance()->getCurrentTheme(), 3);
    // A server time answer re-applies it too; a forged one gives no time.
    ThemeConfig::getInstance()->switchToTheme(2);
    // The forged time is reported as -1, but the theme is still applied again. It comes from the
    // application record stored by the signed answer before, which is why 2 turns back into 3.
    EXPECT_EQ(deliver("_server_time", 0, okBody(R"({"time":99})"), "{}"),
              (std::vector<std::string>{"_server_time:-1", "_theme_changed:2"}));
    EXPECT_EQ(ThemeConfig::getInstance()->getCurrentTheme(), 3);
}

TEST_F(RoutingTest, OtherTagsTellThePlayerByCode) {
    const struct {
        int code;
        bool dialog;
    } cases[] = {{0, true}, {-112, true}, {-110, true}, {-117, false}, {-1, false}};
    for (const auto& c : cases) {
        // Cleared on each pass, so the number of dialogs belongs to this code alone.
        platform().clearCalls();
        deliver("some_file", c.code, "", "{}");
        auto dialogs = platform().callsTo("showDialog");
        ASSERT_EQ(dialogs.size(), c.dialog ? 1u : 0u) << c.code;
        if (c.dialog) {
            EXPECT_EQ(dialogs[0].texts[0], "_file_error");
        }
    }
}

// The rows run in order on one shared product document. The readable list puts "p1" in it and the
// unreadable one right after must take it out again, so a broken answer leaves an empty object
// instead of the earlier products. An array is refused although it is valid JSON, because products
// are looked up by id.
TEST_F(RoutingTest, StoreAnswers) {
    const struct {
        int code;
        std::string data;
        std::string expected;
    } cases[] = {
        {-140, "", "_store_transaction:-140"},
        {-138, "", "_store_transaction:-138"},
        {-137, "", "_store_transaction:-137"},
        {-135, "", "_store_open:-135"},
        {-131, R"({"p1":{"price":"1 EUR"}})", "_store_open:-131"},
        {-131, "not json", "_store_open:-130"},
        {-131, "[1]", "_store_open:-130"},
        {-131, "{\"p1\":" + std::string(100000, '[') + std::string(100000, ']') + "}",
         "_store_open:-130"},
        {-130, "", "_store_open:-130"},
        {-139, "", "_store_open:-139"},
    };
    // The first rows carry no product list, and the check for an object must hold for them too.
    GameData::storeDoc.SetObject();
    for (const auto& c : cases) {
        recorder.clear();
        platform().deliverStoreResponse(c.code, c.data);
        EXPECT_EQ(recorder.list(), std::vector<std::string>{c.expected}) << c.code << c.data;
        EXPECT_TRUE(GameData::storeDoc.IsObject());
        EXPECT_EQ(GameData::storeDoc.HasMember("p1"), c.expected == "_store_open:-131");
    }
    recorder.clear();
    // A code the store routing doesn't know sends no notification at all.
    platform().deliverStoreResponse(-99, "");
    EXPECT_TRUE(recorder.seen.empty());
}

TEST_F(RoutingTest, ACompletedPurchaseCreditsTheProductAndCountsTowardsItsAchievement) {
    givePlayer();
    // The product is taken from the game's own configuration, so the expected coins and energy
    // follow it when prices or packs change.
    const rapidjson::Value& products = ZunConfig::storeIap["1"];
    ASSERT_TRUE(products.IsArray() && products.Size() > 0);
    const std::string id = products[0]["id"].GetString();
    const ZunIapProduct product = ZunConfig::getInstance()->getIapIdentifierInfo(id);
    CoinsManager* cm = CoinsManager::getInstance();
    UserProgressManager* progress = UserProgressManager::getInstance();
    const int coins = cm->getCoins(), energy = cm->getEnergy();
    // Value 56 counts purchases until task 58 is completed. Starting from n, the known product
    // makes it n + 1 and the unknown one n + 2; after the task is set, a further purchase leaves
    // it at n + 2.
    const int purchases = progress->getProgressValue(56);

    recorder.clear();
    platform().deliverStoreResponse(-136, R"({"identifier":")" + id + R"("})");
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_EQ(recorder.seen[0].name, "_store_transaction");
    EXPECT_EQ(recorder.seen[0].code, -136);
    EXPECT_EQ(recorder.seen[0].data, id);
    EXPECT_EQ(cm->getCoins(), coins + product.coins);
    EXPECT_EQ(cm->getEnergy(), energy + product.energy);
    EXPECT_EQ(progress->getProgressValue(56), purchases + 1);

    // Unknown product: nothing credited, still counted and reported.
    platform().deliverStoreResponse(-136, R"({"identifier":"nope"})");
    EXPECT_EQ(cm->getCoins(), coins + product.coins);
    EXPECT_EQ(progress->getProgressValue(56), purchases + 2);
    // Achievement done: no more counting.
    progress->setTaskCompleted(58, true);
    platform().deliverStoreResponse(-136, R"({"identifier":"nope"})");
    EXPECT_EQ(progress->getProgressValue(56), purchases + 2);

    // An unreadable result credits nothing and tells the player.
    recorder.clear();
    // A purchase result that can't be parsed is reported with the failure code -137 instead of
    // -136, and no product is looked up.
    platform().deliverStoreResponse(-136, "{broken");
    EXPECT_EQ(recorder.list(), std::vector<std::string>{"_store_transaction:-137"});
    EXPECT_EQ(platform().pendingDialogTags(), std::vector<std::string>{"_store_open"});
    EXPECT_EQ(cm->getCoins(), coins + product.coins);
}

// The answer to an upload holds the coins from before the purchase. With c coins and a pack of p,
// the backend answers c while the player has c + p; taking the answer whole would lose the paid
// coins. The game must take the version alone and stay dirty, so that the next upload carries c +
// p.
TEST_F(RoutingTest, APurchaseCreditedWhileAnUploadIsInFlightSurvivesItsAnswer) {
    givePlayer();
    ZUNUserData* u = ZUNUserData::getInstance();
    CoinsManager* cm = CoinsManager::getInstance();
    const std::string id = ZunConfig::storeIap["1"][0]["id"].GetString();
    const int packCoins = ZunConfig::getInstance()->getIapIdentifierInfo(id).coins;
    ASSERT_GT(packCoins, 0);
    const int coins = cm->getCoins();

    u->sync(true);
    const testsupport::PlatformCall* upload = platform().lastCall("request");
    ASSERT_NE(upload, nullptr);
    // The backend stores what left and answers with it under the next version.
    rapidjson::Document sent;
    // Text 4 of the request is the uploaded record and text 1 its address. The answer is built
    // from what was really sent, with version 4 as the one after the player's 3.
    sent.Parse(upload->texts.at(4).c_str());
    ASSERT_TRUE(sent.IsObject());
    sent["version"].SetInt(4);
    const std::string body = okBody(ZUNLocalData::serialize(sent));

    // The purchase has to fall between the upload and its answer; in any other order there is no
    // local change for the answer to overwrite.
    platform().deliverStoreResponse(-136, R"({"identifier":")" + id + R"("})");
    ASSERT_EQ(cm->getCoins(), coins + packCoins);
    ASSERT_TRUE(platform().respondSigned("_user_data_sync_silent", 0, body));

    EXPECT_EQ(cm->getCoins(), coins + packCoins);
    EXPECT_EQ(u->getIntForKey("version", 0), 4);
    EXPECT_EQ(u->getIntForKey("uid", 0), 5);
    EXPECT_TRUE(u->getLocalData().getIsDirty());
    // The coins go up with the next upload, under the backend's version.
    platform().clearCalls();
    u->sync(true);
    const testsupport::PlatformCall* next = platform().lastCall("request");
    ASSERT_NE(next, nullptr);
    // The address ends in uid 5 and version 4: the upload builds on the version just taken from
    // the backend, not on the old 3.
    EXPECT_NE(next->texts.at(1).find("/user/data/set/5/4"), std::string::npos) << next->texts.at(1);
    rapidjson::Document again;
    again.Parse(next->texts.at(4).c_str());
    ASSERT_TRUE(again.IsObject());
    EXPECT_EQ(again["_user_progress_values"][21].GetInt(), coins + packCoins);

    // An answer to an upload with nothing changed since is taken over whole and clears the mark.
    // The backend stores what left and answers with it under the next version.
    again["version"].SetInt(5);
    const std::string clean = okBody(ZUNLocalData::serialize(again));
    ASSERT_TRUE(platform().respondSigned("_user_data_sync_silent", 0, clean));
    EXPECT_EQ(u->getIntForKey("version", 0), 5);
    EXPECT_FALSE(u->getLocalData().getIsDirty());
}

// The flag "_gs_id_was_changed" decides whether a bind has work to do. It is set to 0 by hand
// before each sign-in, so the 1 after the first one comes from the new id.
TEST_F(RoutingTest, ASignInStoresTheIdentityAndBindsANewId) {
    givePlayer();
    Pref::getInstance()->setIntegerForKey("_gs_id_was_changed", 0);
    recorder.clear();
    platform().deliverSignIn(-141, "player-1", "Ann");
    EXPECT_EQ(recorder.list(), std::vector<std::string>{"X:-141"});
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_EQ(recorder.seen[0].data, "player-1");
    ZUNUserData* u = ZUNUserData::getInstance();
    EXPECT_EQ(u->getStringForKey("_gs_id", false), "player-1");
    EXPECT_EQ(u->getStringForKey("_gs_name", false), "Ann");
    EXPECT_EQ(Pref::getInstance()->getIntegerForKey("_gs_id_was_changed", 0), 1);
    // The bind starts with the backend's nonce for the game service's proof.
    EXPECT_EQ(platform().pendingRequestTags(), std::vector<std::string>{"_user_bind_nonce"});

    // The same id again: nothing to bind, the bind ends at once.
    Pref::getInstance()->setIntegerForKey("_gs_id_was_changed", 0);
    // With the flag at 0 and the same id there is nothing to send, yet "_user_bind:2" still comes,
    // so whoever waits for the bind is released.
    recorder.clear();
    platform().deliverSignIn(-141, "player-1", "Ann");
    EXPECT_EQ(recorder.list(), (std::vector<std::string>{"X:-141", "_user_bind:2"}));

    recorder.clear();
    platform().deliverGameServiceResponse(-142);
    // Code -140 means something to the store routing, but as a game service answer it sends
    // nothing; the list holds just the -142 before it.
    platform().deliverGameServiceResponse(-140);
    EXPECT_EQ(recorder.list(), std::vector<std::string>{"X:-142"});
}

// A player id is the game service's text, not a notification name: ids that read like the
// program's own names set no clock, restart nothing and show no alert.
TEST_F(RoutingTest, APlayerIdThatLooksLikeANotificationNameIsOnlyData) {
    givePlayer();
    HelloWorld* scene = mainLayer();
    for (const char* id : {"_server_time", "_app_need_restart", "_rate_app"}) {
        // Set to -1 on each pass, so any other value afterwards would mean that the id was handled
        // as a server time answer.
        GameData::runningTime = -1;
        recorder.clear();
        platform().deliverSignIn(-141, id, "Ann");
        // Some frames run before the checks, since a restart or an alert could come later than the
        // delivery itself. A restart would show as a main layer other than the one remembered
        // above.
        advance(0.1f);
        EXPECT_EQ(GameData::runningTime, -1) << id;
        EXPECT_EQ(mainLayer(), scene) << id;
        EXPECT_TRUE(platform().pendingDialogTags().empty()) << id;
        ASSERT_FALSE(recorder.seen.empty()) << id;
        EXPECT_EQ(recorder.seen[0].name, "X") << id;
        EXPECT_EQ(recorder.seen[0].data, id);
    }
}

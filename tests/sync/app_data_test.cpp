/*
 * Hands backend answers straight to the application record, with no scene and no hash check in
 * between, and compares the notifications, the values read back and the file on disk. A test
 * usually puts a known record in place with store(), passes an answer in with answerSync(), then
 * reads the record again. The record is one shared object backed by one file, so the cases inside
 * a test build on each other unless they store anew. A finished sync carries code 2 whether it
 * worked or not, so only the record's contents tell success from failure.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/ZunUtils.h"
#include "tests/sync/SyncSupport.h"

using synctest::okBody;

namespace {

class AppDataTest : public synctest::RecordFixture {
protected:
    // Stores a record as if an earlier sync had brought it.
    void store(const std::string& json) {
        // Saving and then reloading makes the test start from what the file gives back, not from
        // the document just parsed in memory.
        ASSERT_TRUE(app()->getLocalData().loadFromString(json));
        ASSERT_TRUE(app()->save());
        app()->reload();
    }
    // Reads the raw bytes without going through the record, so a rewrite that the record's getters
    // would hide still shows. A file that cannot be opened gives an empty text.
    std::string fileText() const {
        std::ifstream in(writableDir() + "mydir/ZUNApplicationData.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Answers a sync and gives the notifications it caused.
    std::vector<std::string> answerSync(int code, const std::string& body) {
        // Clearing first limits the list to this one answer. The list is read as soon as the call
        // returns, so the notification has to be sent during the call.
        recorder.clear();
        app()->onNetworkRequestResponse("_app_data_sync", code, body);
        return recorder.list();
    }
};

}  // namespace

TEST_F(AppDataTest, SyncAsksWithTheAppVersionAndTheStoredVersionSigned) {
    store(R"({"version":4})");
    app()->sync();
    const testsupport::PlatformCall& call = lastRequest();
    EXPECT_EQ(call.texts[0], "_app_data_sync");
    const std::string& url = call.texts[1];
    // Only the end of the URL is compared, which keeps the host out of the test. The last number,
    // 4, is the version stored above.
    EXPECT_TRUE(ZunUtils::stringEndWith(url, "/3/application/data/get/1/4")) << url;
    // The hash covers the complete URL, so the expected value is computed from the URL that was
    // really sent.
    EXPECT_EQ(call.texts[2], "X-Zun-hash@" + ZUNApiService::getInstance()->getZunHashForData(url));
    EXPECT_EQ(call.texts[4], "");
    EXPECT_EQ(call.numbers[0], 0);

    // The references above belong to the sync's request, so lastRequest() is asked again for this
    // one.
    app()->getTime();
    EXPECT_TRUE(ZunUtils::stringEndWith(lastRequest().texts[1], "/application/time/get"));
    EXPECT_EQ(lastRequest().texts[0], "_server_time");
}

TEST_F(AppDataTest, ANewVersionReplacesTheWholeRecordInAPlainFile) {
    store(R"({"version":1,"old":5,"options":{"themeId":2}})");
    const std::string record =
        R"({"version":2,"options":{"themeId":3},"messages":[{"id":1}],"maintenance":0})";
    EXPECT_EQ(answerSync(0, okBody(record)), std::vector<std::string>{"_app_data_sync:2"});
    EXPECT_EQ(app()->getOption("themeId"), 3);
    EXPECT_EQ(app()->getIntForKey("old", -7), -7);  // every old member is gone
    EXPECT_TRUE(app()->checkMessages());
    EXPECT_TRUE(app()->getMessages().IsArray());

    // Data format 0: the file is the JSON text itself, and survives a restart.
    rapidjson::Document onDisk;
    // Parsing the file with a plain JSON parser proves that it needs no decoding step.
    onDisk.Parse(fileText().c_str());
    ASSERT_TRUE(onDisk.IsObject()) << fileText();
    EXPECT_EQ(onDisk["version"].GetInt(), 2);
    EXPECT_FALSE(onDisk.HasMember("old"));
    app()->reload();
    EXPECT_EQ(app()->getOption("themeId"), 3);
}

TEST_F(AppDataTest, TheSameVersionLeavesTheFileAsItWas) {
    store(R"({"version":2,"options":{"themeId":2}})");
    const std::string before = fileText();
    // The answer offers themeId 9 under the version already held. Reading 2 afterwards shows that
    // the version alone decides, not a difference in content.
    EXPECT_EQ(answerSync(0, okBody(R"({"version":2,"options":{"themeId":9}})")),
              std::vector<std::string>{"_app_data_sync:2"});
    EXPECT_EQ(fileText(), before);
    EXPECT_EQ(app()->getOption("themeId"), 2);
    EXPECT_FALSE(app()->checkMessages());
}

TEST_F(AppDataTest, FailedOrInvalidAnswersChangeNothingButStillEndTheSync) {
    store(R"({"version":2,"options":{"themeId":2}})");
    const std::string before = fileText();
    const struct {
        int code;
        std::string body;
    } cases[] = {
        {-117, okBody(R"({"version":3})")},             // the request failed
        {-1, okBody(R"({"version":3})")},               // a hash that did not match
        {0, "not json"},                                // not a body
        {0, R"({"error":5,"data":{"version":3}})"},     // the backend refused
        {0, R"({"error":0})"},                          // no data
        {0, R"({"error":0,"data":[1,2]})"},             // data that is no record
        {0, R"({"message":"x","data":{"version":3}})"}  // no "error"
    };
    // The cases share one stored record because none may change it. Where an answer has a version
    // it is 3, so one accepted by mistake would be seen as 3 instead of 2.
    for (const auto& c : cases) {
        EXPECT_EQ(answerSync(c.code, c.body), std::vector<std::string>{"_app_data_sync:2"})
            << c.code << " " << c.body;
        EXPECT_EQ(fileText(), before) << c.body;
        EXPECT_EQ(app()->getIntForKey("version", 0), 2);
    }
}

TEST_F(AppDataTest, ANewerReleaseForThisStoreIsAnnouncedOnlyWhenStrictlyGreater) {
    // The running release is "1.2" on store type 1.
    const struct {
        std::string newRelease;
        std::string expected;
    } cases[] = {
        {R"({"1":1.2})", "_app_data_sync:2"},
        {R"({"1":1.3})", "_new_release_is_available:2"},
        {R"({"1":2})", "_new_release_is_available:2"},
        {R"({"1":1.1})", "_app_data_sync:2"},
        {R"({"1":"1.3"})", "_app_data_sync:2"},  // not a number: nothing
        {R"({"2":9.0})", "_app_data_sync:2"},    // another store's release
        {R"({})", "_app_data_sync:2"},
        {R"([1.3])", "_app_data_sync:2"},
    };
    // Every case gets a higher version, starting at 11. With a repeated version the record would
    // keep the previous case's "new_release" and the case would test nothing.
    int version = 10;
    for (const auto& c : cases) {
        const std::string record = R"({"version":)" + std::to_string(++version) +
                                   R"(,"new_release":)" + c.newRelease + "}";
        // The announcement takes the place of the usual end of the sync, so exactly one
        // notification is expected: 1.3 is above 1.2 and is announced, while 1.2 itself is not.
        EXPECT_EQ(answerSync(0, okBody(record)), std::vector<std::string>{c.expected})
            << c.newRelease;
    }
}

TEST_F(AppDataTest, MaintenanceEndsEverySyncUntilARecordWithoutItArrives) {
    EXPECT_EQ(answerSync(0, okBody(R"({"version":5,"maintenance":1,"new_release":{"1":9}})")),
              std::vector<std::string>{"_server_maintenance:2"});
    // The maintenance mark is read from the stored record, so even a failed request reports it. It
    // also goes before the release 9 that the first answer brought.
    EXPECT_EQ(answerSync(-117, ""), std::vector<std::string>{"_server_maintenance:2"});
    EXPECT_EQ(answerSync(0, okBody(R"({"version":5})")),  // same version: still stored
              std::vector<std::string>{"_server_maintenance:2"});
    // Version 6 is newer than the stored 5, so the whole record is replaced and the mark goes with
    // it.
    EXPECT_EQ(answerSync(0, okBody(R"({"version":6,"maintenance":0})")),
              std::vector<std::string>{"_app_data_sync:2"});
}

TEST_F(AppDataTest, OptionsReadInTheirFourForms) {
    store(R"({"version":1,"options":{"s7":"7","abc":"abc","f":2.5,"i":5,"b":true,"o":{},
              "list":["3",4,true,5.5],"one":12}})");
    const struct {
        const char* name;
        int asInt;
        const char* asString;
    } scalars[] = {
        {"s7", 7, "7"}, {"abc", 0, "abc"}, {"f", -1, ""},       {"i", 5, "5"},
        {"b", -1, ""},  {"o", -1, ""},     {"missing", -1, ""}, {"list", -1, ""},
    };
    // An unset or unusable option reads as -1 or as an empty text. Text that is not a number is
    // different: "abc" gives 0 as an int.
    for (const auto& c : scalars) {
        EXPECT_EQ(app()->getOption(c.name), c.asInt) << c.name;
        // The old content proves that the call overwrites its output even when the option is
        // missing.
        std::string text = "stale";
        app()->getOption(c.name, text);
        EXPECT_EQ(text, c.asString) << c.name;
    }
    std::vector<int> ints{99};
    app()->getOption("list", ints);
    // Text and whole numbers are converted, while true and 5.5 are dropped without leaving a gap,
    // so four elements become two.
    EXPECT_EQ(ints, (std::vector<int>{3, 4}));
    std::vector<std::string> texts{"stale"};
    app()->getOption("list", texts);
    EXPECT_EQ(texts, (std::vector<std::string>{"3", "4"}));
    // The vector still holds 3 and 4 here, so ending up empty shows that it is cleared for a value
    // of the wrong kind.
    app()->getOption("one", ints);  // not an array
    EXPECT_TRUE(ints.empty());

    store(R"({"version":2,"options":[1]})");  // options that are no object read as unset
    EXPECT_EQ(app()->getOption("themeId"), -1);
    store(R"({"version":3})");
    EXPECT_EQ(app()->getOption("themeId"), -1);
    app()->getOption("enabledSets", ints);
    EXPECT_TRUE(ints.empty());
}

TEST_F(AppDataTest, TimeAnswers) {
    const struct {
        int code;
        std::string body;
        std::vector<std::string> expected;
    } cases[] = {
        {0, okBody(R"({"time":1700000000})"), {"_server_time:1700000000"}},
        {-117, okBody(R"({"time":1700000000})"), {"_server_time:-1"}},
        {0, "garbage", {"_server_time:-1"}},
        {0, R"({"error":3,"data":{"time":5}})", {"_server_time:-1"}},
        {0, okBody(R"({"other":5})"), {}},  // valid, but no clock: nothing at all
        {0, R"({"error":0})", {}},
        {0, okBody(R"({"time":"soon"})"), {"_server_time:-1"}},
        {0, okBody(R"({"time":0})"), {"_server_time:-1"}},  // no clock runs at 0 or before
        {0, okBody(R"({"time":-7})"), {"_server_time:-1"}},
    };
    // The notification's code is the time itself, with -1 for a failure. A valid answer without a
    // "time" member sends nothing, but a "time" of the wrong type counts as a failure.
    for (const auto& c : cases) {
        recorder.clear();
        app()->onNetworkRequestResponse("_server_time", c.code, c.body);
        EXPECT_EQ(recorder.list(), c.expected) << c.code << " " << c.body;
    }
    recorder.clear();
    // This tag belongs to the user record, so the application record must ignore it although the
    // body holds a usable time.
    app()->onNetworkRequestResponse("_user_data_get", 0, okBody(R"({"time":1})"));
    EXPECT_TRUE(recorder.seen.empty());
}

TEST_F(AppDataTest, ViewedContentEvent) {
    app()->logEventViewedContent("messages");
    const testsupport::PlatformCall* call = platform->lastCall("logEvent");
    ASSERT_NE(call, nullptr);
    // The parameters are compared as text, so member order and spacing count. The record adds
    // "_page" to the name it was given.
    EXPECT_EQ(call->texts,
              (std::vector<std::string>{"NameViewedContent",
                                        R"({"ParameterNameContentType":"messages_page"})"}));
}

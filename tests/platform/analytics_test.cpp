/*
 * Tests the analytics log of the desktop platform side by sending events through
 * ZUNInterface::logEvent and reading the written files back, with each line parsed as a JSON
 * document of its own. They cover the shape of a record, the removal of secrets and the rotation
 * to a second file. make() installs the platform side that receives the events, so it comes before
 * the first one, and options are set before make().
 */
#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>

#include "platform/desktop/AnalyticsLog.h"
#include "tests/platform/PlatformTestSupport.h"

using platformtest::DesktopFixture;

namespace {

// A file that cannot be opened gives an empty list, so callers check the size before they index.
// The newline ending the last record adds no extra empty line.
std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

using AnalyticsTest = DesktopFixture;

TEST_F(AnalyticsTest, EveryFormWritesOneJsonLine) {
    DesktopPlatformSide& platform = make();
    ZUNInterface::logEvent("NameViewedContent");
    ZUNInterface::logEvent("NameAchievedLevel", 2.5f);
    ZUNInterface::logEvent("NameCompletedRegistration", "{\"method\":\"gs\"}");
    ZUNInterface::logEvent("NameSpentCredits", "{\"setId\":4,\"from\":\"shop\"}", 800.f);
    // Parameters that do not parse as JSON are replaced by an empty object, while the name and the
    // value are kept.
    ZUNInterface::logEvent("NameGiftReward", "not json", 1.f);

    auto lines = readLines(platform.analyticsPath());
    ASSERT_EQ(lines.size(), 5u);
    struct Expect {
        const char* name;
        const char* parameters;
        bool hasValue;
        double value;
    };
    // The rows follow the order of the calls above, because line i is compared with row i.
    const Expect expected[] = {
        {"NameViewedContent", "{}", false, 0},
        {"NameAchievedLevel", "{}", true, 2.5},
        {"NameCompletedRegistration", "{\"method\":\"gs\"}", false, 0},
        {"NameSpentCredits", "{\"setId\":4,\"from\":\"shop\"}", true, 800},
        {"NameGiftReward", "{}", true, 1},
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        rapidjson::Document doc;
        doc.Parse(lines[i].c_str());
        ASSERT_TRUE(doc.IsObject()) << lines[i];
        EXPECT_TRUE(doc["time"].IsString());
        EXPECT_EQ(std::string(doc["time"].GetString()).size(), 24u) << doc["time"].GetString();
        EXPECT_STREQ(doc["name"].GetString(), expected[i].name);
        rapidjson::Document params;
        params.Parse(expected[i].parameters);
        // Comparing parsed values makes the order of members and the spacing irrelevant.
        EXPECT_TRUE(doc["parameters"] == params) << lines[i];
        // The value member is present in each record and is null when the event was logged without
        // one.
        if (expected[i].hasValue)
            EXPECT_EQ(doc["value"].GetDouble(), expected[i].value);
        else
            EXPECT_TRUE(doc["value"].IsNull());
    }
}

TEST_F(AnalyticsTest, SecretsNeverReachTheFile) {
    const std::string apiKey = "0123456789abcdef0123456789abcdef";
    // Two kinds of secret are tried: members recognised by their name, also inside a nested
    // object, and this configured text, which sits within a longer string under the harmless name
    // "note".
    options.secretTexts = {apiKey};
    DesktopPlatformSide& platform = make();
    ZUNInterface::logEvent(
        "NameViewedContent",
        ("{\"apiKey\":\"x1\",\"nested\":{\"session_token\":\"x2\"},\"note\":\"k=" + apiKey + "\"}")
            .c_str());
    auto lines = readLines(platform.analyticsPath());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].find(apiKey), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("x1"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("x2"), std::string::npos) << lines[0];
    rapidjson::Document doc;
    doc.Parse(lines[0].c_str());
    ASSERT_TRUE(doc.IsObject());
    // Only the value is replaced; the member itself stays in the record.
    EXPECT_STREQ(doc["parameters"]["apiKey"].GetString(), "[redacted]");
}

TEST_F(AnalyticsTest, FileRotatesBeforeItPassesOneMebibyte) {
    DesktopPlatformSide& platform = make();
    // Each record takes a little over 1000 bytes, so about a thousand fill one mebibyte. The limit
    // of 5000 ends the loop if no rotation happens.
    const std::string params = "{\"pad\":\"" + std::string(1000, 'p') + "\"}";
    int written = 0;
    while (!std::filesystem::exists(platform.analyticsRotatedPath()) && written < 5000) {
        ZUNInterface::logEvent("E", params.c_str());
        ++written;
    }
    ASSERT_TRUE(std::filesystem::exists(platform.analyticsRotatedPath()));
    EXPECT_LE(std::filesystem::file_size(platform.analyticsRotatedPath()),
              AnalyticsLog::kRotateBytes);
    auto rotated = readLines(platform.analyticsRotatedPath());
    auto current = readLines(platform.analyticsPath());
    // No record is lost or written twice by the rotation.
    EXPECT_EQ(rotated.size() + current.size(), static_cast<std::size_t>(written));
    // The size is checked before writing, so the event that no longer fitted is the single line of
    // the new file.
    EXPECT_EQ(current.size(), 1u);
    for (const std::string& line : rotated) {
        rapidjson::Document doc;
        doc.Parse(line.c_str());
        ASSERT_TRUE(doc.IsObject());
    }
    // A second rotation replaces the older file.
    for (int i = 0; i < written; ++i)
        ZUNInterface::logEvent("F", params.c_str());
    EXPECT_LE(std::filesystem::file_size(platform.analyticsPath()), AnalyticsLog::kRotateBytes);
    auto older = readLines(platform.analyticsRotatedPath());
    ASSERT_FALSE(older.empty());
    // The current file still began with the last "E" record, so the file rotated this time starts
    // with "E" and only its end shows that it is the newer one.
    EXPECT_NE(older.back().find("\"name\":\"F\""), std::string::npos);
}

}  // namespace

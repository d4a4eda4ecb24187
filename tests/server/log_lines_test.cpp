// The backend's log lines: JSON objects by default (time, level, event, the request's id while
// one is handled, the event's fields), the plain text form by setting, and nothing secret in
// the lines a real request writes.

#include <fcntl.h>
#include <unistd.h>

#include <sstream>

#include "ServerFixture.h"
#include "ServerProcess.h"
#include "server/core/ServerSettings.h"

#include <set>

namespace servertest {
namespace {

// Calls format directly with a fixed time, so the returned string can be compared exactly.
TEST(LogLines, JsonLinesCarryTimeLevelEventRequestAndFields) {
    server::Logger log(server::LogLevel::Info);
    // 2027-01-01T00:00:00.250Z
    const int64_t now = 1798761600250;
    // The event holds quotes and a line break on purpose: parsed back it must be unchanged, while
    // the raw text must hold no newline, since a reader takes one line as one entry.
    std::string plain = log.format(server::LogLevel::Warn, "a \"quoted\"\nevent", {}, now);
    rapidjson::Document doc;
    doc.Parse(plain.c_str());
    ASSERT_TRUE(doc.IsObject()) << plain;
    EXPECT_STREQ(doc["time"].GetString(), "2027-01-01T00:00:00.250Z");
    EXPECT_STREQ(doc["level"].GetString(), "warn");
    EXPECT_STREQ(doc["event"].GetString(), "a \"quoted\"\nevent");
    EXPECT_FALSE(doc.HasMember("request"));
    EXPECT_EQ(plain.find('\n'), std::string::npos);

    std::string inRequest;
    {
        // The inner scope ends before the line is formatted, so the request must be r1 again: a
        // scope that cleared the id on exit, rather than restoring the one before it, would fail
        // here.
        server::Logger::RequestScope scope("r1");
        { server::Logger::RequestScope inner("r2"); }
        inRequest = log.format(server::LogLevel::Info, "request",
                               {{"endpoint", "user/data/set"}, {"status", 200}, {"uid", 42}}, now);
    }
    doc.Parse(inRequest.c_str());
    ASSERT_TRUE(doc.IsObject()) << inRequest;
    EXPECT_STREQ(doc["request"].GetString(), "r1");
    EXPECT_STREQ(doc["endpoint"].GetString(), "user/data/set");
    EXPECT_EQ(doc["status"].GetInt(), 200);
    EXPECT_EQ(doc["uid"].GetInt(), 42);
    // Outside the scope again: no request.
    doc.Parse(log.format(server::LogLevel::Info, "x", {}, now).c_str());
    EXPECT_FALSE(doc.HasMember("request"));

    // In text form the fields follow the event as key=value, and with no scope open no request id
    // appears.
    server::Logger text(server::LogLevel::Info, server::LogFormat::Text);
    EXPECT_EQ(text.format(server::LogLevel::Error, "request", {{"status", 500}}, now),
              "2027-01-01T00:00:00.250Z error request status=500");
}

TEST(LogLines, SettingChoosesTheFormat) {
    server::ServerSettings settings;
    std::string error;
    ASSERT_TRUE(server::parseServerSettings("{}", settings, error)) << error;
    EXPECT_EQ(settings.logFormat, server::LogFormat::Json);
    ASSERT_TRUE(server::parseServerSettings(R"({"logFormat":"text"})", settings, error));
    EXPECT_EQ(settings.logFormat, server::LogFormat::Text);
    // An unknown format fails the whole parse, and the error must name the setting so that an
    // operator can find it.
    EXPECT_FALSE(server::parseServerSettings(R"({"logFormat":"xml"})", settings, error));
    EXPECT_NE(error.find("logFormat"), std::string::npos);
}

// Requests through the real HTTP front with the log on: every line is JSON, the request's
// lines carry one id each, and neither the player's secret, the hashes nor the record appear.
class RequestLogTest : public ServerTest {};

TEST_F(RequestLogTest, EveryLineIsJsonWithTheRequestIdAndNoSecrets) {
    std::string file = _dir.path() + "/stderr.log";
    // A copy of the real stderr, kept so that descriptor 2 can be pointed back at it after the
    // three calls.
    int saved = dup(2);
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // Flushed before the switch so that earlier output does not end up in the file, where it would
    // be parsed as a log line.
    fflush(stderr);
    dup2(fd, 2);
    _log.setLevel(server::LogLevel::Info);
    int uid = createUser();
    Reply upload1 = upload(uid, 1, recordJson(5, 1, "Maple"));
    Reply stale = upload(uid, 1, recordJson(6, 1, "Maple"));
    _log.setLevel(server::LogLevel::Off);
    // Stderr is put back before the next ASSERT, because a failed one leaves the test at once and
    // later output would still go to the file.
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(fd);
    ASSERT_GT(uid, 0);
    ASSERT_EQ(upload1.error, 0);

    std::string all = readWholeFile(file);
    std::istringstream lines(all);
    int requests = 0;
    std::set<std::string> ids;
    for (std::string line; std::getline(lines, line);) {
        rapidjson::Document doc;
        doc.Parse(line.c_str());
        ASSERT_TRUE(doc.IsObject()) << line;
        ASSERT_TRUE(doc.HasMember("time") && doc.HasMember("level") && doc.HasMember("event"));
        if (std::string(doc["event"].GetString()) == "request") {
            ++requests;
            ASSERT_TRUE(doc.HasMember("request")) << line;
            ids.insert(doc["request"].GetString());
        }
    }
    // One creation and two uploads make three request lines. The second upload repeats version 1
    // and is logged like the others; three distinct ids show that none is reused.
    EXPECT_EQ(requests, 3);
    EXPECT_EQ(ids.size(), 3u);
    // Checked first because operator[] would insert an empty secret for a missing uid, and an
    // empty string is found in any text.
    ASSERT_EQ(_secrets.count(uid), 1u);
    for (const std::string& secret :
         {_secrets[uid], upload1.requestHash, stale.requestHash,
          std::string("_user_progress_values"), std::string("Maple"), _keys.apiKey}) {
        EXPECT_EQ(all.find(secret), std::string::npos) << secret << " in the log:\n" << all;
    }
}

}  // namespace
}  // namespace servertest

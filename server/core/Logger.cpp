/*
 * Turns an event into one line of JSON or plain text and writes it to standard error. log() drops
 * disabled levels, stamps the time and passes the rest to format(), which also reads a
 * thread-local request id. RequestScope sets that id and puts back the one before it, so scopes on
 * a thread must end in reverse order of their start.
 */
#include "server/core/Logger.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace server {

namespace {

// The request the calling thread handles; empty outside requests.
thread_local std::string currentRequest;

// Indexed by the numeric value of LogLevel, so the order must match the enum.
constexpr const char* kNames[] = {"debug", "info", "warn", "error"};

// UTC with milliseconds: 1500 gives 1970-01-01T00:00:01.500Z. strftime has no milliseconds, so
// they are appended at the offset it returned.
std::string timeText(int64_t millis) {
    std::time_t seconds = static_cast<std::time_t>(millis / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[40];
    size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(stamp + n, sizeof stamp - n, ".%03dZ", static_cast<int>(millis % 1000));
    return stamp;
}

}  // namespace

bool parseLogLevel(std::string_view text, LogLevel& out) {
    if (text == "debug")
        out = LogLevel::Debug;
    else if (text == "info")
        out = LogLevel::Info;
    else if (text == "warn")
        out = LogLevel::Warn;
    else if (text == "error")
        out = LogLevel::Error;
    else if (text == "off")
        out = LogLevel::Off;
    else
        return false;
    return true;
}

bool parseLogFormat(std::string_view text, LogFormat& out) {
    if (text == "json")
        out = LogFormat::Json;
    else if (text == "text")
        out = LogFormat::Text;
    else
        return false;
    return true;
}

std::string Logger::format(LogLevel level, std::string_view event,
                           const std::vector<LogField>& fields, int64_t now) const {
    // Off is 4, past the end of kNames, and is shown as error.
    const char* name = kNames[static_cast<int>(level) < 4 ? static_cast<int>(level) : 3];
    if (_format == LogFormat::Text) {
        std::string line = timeText(now) + " " + name + " " + std::string(event);
        if (!currentRequest.empty())
            line += " request=" + currentRequest;
        for (const LogField& field : fields)
            line += " " + field.name + "=" +
                    (field.isNumber ? std::to_string(field.number) : field.text);
        return line;
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    auto string = [&w](std::string_view text) {
        w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
    };
    w.StartObject();
    w.Key("time");
    string(timeText(now));
    w.Key("level");
    string(name);
    w.Key("event");
    string(event);
    if (!currentRequest.empty()) {
        w.Key("request");
        string(currentRequest);
    }
    for (const LogField& field : fields) {
        // The writer takes a string in this position as the member's key, so string() serves for
        // names too.
        string(field.name);
        if (field.isNumber)
            w.Int64(field.number);
        else
            string(field.text);
    }
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

void Logger::log(LogLevel level, std::string_view event, const std::vector<LogField>& fields) {
    if (!enabled(level))
        return;
    int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
    // The newline is joined here so that one fwrite under the lock carries the complete line;
    // formatting stays outside the lock.
    std::string line = format(level, event, fields, now) + "\n";
    std::lock_guard<std::mutex> lock(_mutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// The outer id moves into _previous before the new one takes its place.
Logger::RequestScope::RequestScope(std::string id) : _previous(std::move(currentRequest)) {
    currentRequest = std::move(id);
}

Logger::RequestScope::~RequestScope() {
    currentRequest = std::move(_previous);
}

}  // namespace server

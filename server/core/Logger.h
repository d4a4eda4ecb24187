#pragma once

// A small leveled log to standard error, one line per event: by default a JSON object
// {"time", "level", "event", "request" (while a request is handled), then the event's fields},
// or with LogFormat::Text the plain form "time level event name=value ...". Callers pass only
// what is safe to show: endpoint names, user ids, status codes; never keys, hashes, request
// targets or bodies.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace server {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3, Off = 4 };
enum class LogFormat { Json, Text };

// "debug", "info", "warn", "error" or "off"; false for any other text.
bool parseLogLevel(std::string_view text, LogLevel& out);
// "json" or "text"; false for any other text.
bool parseLogFormat(std::string_view text, LogFormat& out);

// One named value of an event: text, or a number written as a JSON number.
struct LogField {
    LogField(std::string n, std::string v) : name(std::move(n)), text(std::move(v)) {}
    LogField(std::string n, const char* v) : name(std::move(n)), text(v) {}
    LogField(std::string n, int64_t v) : name(std::move(n)), number(v), isNumber(true) {}
    LogField(std::string n, int v) : LogField(std::move(n), static_cast<int64_t>(v)) {}
    std::string name;
    std::string text;
    int64_t number = 0;
    bool isNumber = false;
};

class Logger {
public:
    explicit Logger(LogLevel level = LogLevel::Info, LogFormat format = LogFormat::Json)
        : _level(level), _format(format) {}

    void setLevel(LogLevel level) { _level = level; }
    void setFormat(LogFormat format) { _format = format; }
    LogLevel level() const { return _level; }
    bool enabled(LogLevel level) const { return level >= _level && _level != LogLevel::Off; }

    void log(LogLevel level, std::string_view event, const std::vector<LogField>& fields = {});
    void debug(std::string_view event, const std::vector<LogField>& fields = {}) {
        log(LogLevel::Debug, event, fields);
    }
    void info(std::string_view event, const std::vector<LogField>& fields = {}) {
        log(LogLevel::Info, event, fields);
    }
    void warn(std::string_view event, const std::vector<LogField>& fields = {}) {
        log(LogLevel::Warn, event, fields);
    }
    void error(std::string_view event, const std::vector<LogField>& fields = {}) {
        log(LogLevel::Error, event, fields);
    }

    // The line log() writes, without its newline (tests; `now` in milliseconds since the epoch).
    std::string format(LogLevel level, std::string_view event, const std::vector<LogField>& fields,
                       int64_t now) const;

    // Marks every line the calling thread logs while it lives with a request id: a request is
    // handled on one thread from start to end.
    class RequestScope {
    public:
        explicit RequestScope(std::string id);
        ~RequestScope();
        RequestScope(const RequestScope&) = delete;
        RequestScope& operator=(const RequestScope&) = delete;

    private:
        std::string _previous;
    };

private:
    LogLevel _level;
    LogFormat _format;
    std::mutex _mutex;
};

}  // namespace server

#pragma once

// A small leveled log to standard error. Callers pass only what is safe to show: endpoint
// names, user ids, status codes; never keys, hashes, request targets or bodies.

#include <mutex>
#include <string>
#include <string_view>

namespace server {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3, Off = 4 };

// "debug", "info", "warn", "error" or "off"; false for any other text.
bool parseLogLevel(std::string_view text, LogLevel& out);

class Logger {
public:
    explicit Logger(LogLevel level = LogLevel::Info) : _level(level) {}

    void setLevel(LogLevel level) { _level = level; }
    LogLevel level() const { return _level; }
    bool enabled(LogLevel level) const { return level >= _level && _level != LogLevel::Off; }

    void log(LogLevel level, std::string_view message);
    void debug(std::string_view message) { log(LogLevel::Debug, message); }
    void info(std::string_view message) { log(LogLevel::Info, message); }
    void warn(std::string_view message) { log(LogLevel::Warn, message); }
    void error(std::string_view message) { log(LogLevel::Error, message); }

private:
    LogLevel _level;
    std::mutex _mutex;
};

}  // namespace server

/*
 * Reads level names and writes each enabled message as one line on standard error: UTC time,
 * level, text.
 */
#include "server/core/Logger.h"

#include <cstdio>
#include <ctime>

namespace server {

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
    // Unknown text returned earlier, leaving out untouched.
    return true;
}

void Logger::log(LogLevel level, std::string_view message) {
    if (!enabled(level))
        return;
    // Indexed by the enum's value, so the order must follow LogLevel.
    static constexpr const char* kNames[] = {"debug", "info", "warn", "error"};
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::lock_guard<std::mutex> lock(_mutex);
    // The precision bounds the read, since a string_view need not end in a zero byte.
    std::fprintf(stderr, "%s %s %.*s\n", stamp, kNames[static_cast<int>(level)],
                 static_cast<int>(message.size()), message.data());
}

}  // namespace server

#pragma once

// Analytics events as JSON lines in "analytics.jsonl" of the writable directory: one object per
// event with "time" (UTC, ISO 8601 with milliseconds), "name", "parameters" (the event's JSON
// object, {} when there is none or it is not an object) and "value" (a number, or null). When a
// line would take the file past 1 MiB it is first renamed to "analytics.1.jsonl" (replacing the
// older one). Parameters whose names suggest a secret and every configured secret text are
// written as "[redacted]".

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class AnalyticsLog {
public:
    using Log = std::function<void(const std::string&)>;
    static constexpr std::size_t kRotateBytes = 1024 * 1024;

    AnalyticsLog(std::string directory, std::vector<std::string> secretTexts, Log log);

    void record(const std::string& name, const std::string& params, std::optional<double> value);

    std::string path() const { return _directory + "analytics.jsonl"; }
    std::string rotatedPath() const { return _directory + "analytics.1.jsonl"; }
    // The line that record() writes, without its newline (for tests).
    std::string lineFor(const std::string& name, const std::string& params,
                        std::optional<double> value, const std::string& time) const;

private:
    std::string redactText(std::string text) const;

    std::string _directory;
    std::vector<std::string> _secretTexts;
    Log _log;
};

/*
 * Turns an analytics event into one JSON line and appends it to a file that is rotated by size.
 * record() takes the time, has lineFor() build the text and then does the file work. lineFor()
 * removes secrets in two passes: by member name in the parsed parameters, then by configured text
 * in the finished line. The file is opened and closed for each event, so the object holds only its
 * directory, the secret texts and the log callback.
 */
#include "platform/desktop/AnalyticsLog.h"
#include "framework/ZunJson.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace {

constexpr const char* kRedacted = "[redacted]";

// Looks for the words anywhere in the lowered name, so "apiKey" and "AuthCode" match, and so does
// "author".
bool secretLikeName(const std::string& name) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* word : {"key", "secret", "token", "password", "passwd", "hash", "auth"}) {
        if (lower.find(word) != std::string::npos)
            return true;
    }
    return false;
}

// Replaces secret-like members anywhere in the document.
void redactMembers(rapidjson::Value& v, rapidjson::Document::AllocatorType& alloc) {
    if (v.IsObject()) {
        for (auto& m : v.GetObject()) {
            // A matching member loses its whole value, objects and arrays included, so there is no
            // descent into it.
            if (secretLikeName(std::string(m.name.GetString(), m.name.GetStringLength())))
                m.value.SetString(kRedacted, alloc);
            else
                redactMembers(m.value, alloc);
        }
    } else if (v.IsArray()) {
        for (auto& e : v.GetArray())
            redactMembers(e, alloc);
    }
}

std::string utcNow() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    long ms = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03ldZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
    return buf;
}

}  // namespace

AnalyticsLog::AnalyticsLog(std::string directory, std::vector<std::string> secretTexts, Log log)
    : _directory(std::move(directory)), _log(std::move(log)) {
    if (!_directory.empty() && _directory.back() != '/')
        _directory += '/';
    for (std::string& s : secretTexts) {
        // An empty text must stay out: redactText() would find it at each position and insert the
        // mark without end.
        if (!s.empty())
            _secretTexts.push_back(std::move(s));
    }
}

std::string AnalyticsLog::redactText(std::string text) const {
    for (const std::string& secret : _secretTexts) {
        std::size_t at = 0;
        while ((at = text.find(secret, at)) != std::string::npos) {
            text.replace(at, secret.size(), kRedacted);
            // Goes on behind the mark, or a secret such as "act" would be found inside the mark
            // itself again and again.
            at += std::char_traits<char>::length(kRedacted);
        }
    }
    return text;
}

std::string AnalyticsLog::lineFor(const std::string& name, const std::string& params,
                                  std::optional<double> value, const std::string& time) const {
    rapidjson::Document parameters;
    if (!parseJson(params, parameters) || !parameters.IsObject())
        parameters.SetObject();
    redactMembers(parameters, parameters.GetAllocator());

    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("time");
    writer.String(time.c_str());
    writer.Key("name");
    writer.String(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
    writer.Key("parameters");
    parameters.Accept(writer);
    writer.Key("value");
    // JSON has no NaN or infinity; the writer would refuse them and leave the key without a value.
    if (value && std::isfinite(*value))
        writer.Double(*value);
    else
        writer.Null();
    writer.EndObject();
    return redactText(buffer.GetString());
}

void AnalyticsLog::record(const std::string& name, const std::string& params,
                          std::optional<double> value) {
    std::string line = lineFor(name, params, value, utcNow()) + "\n";
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(path(), ec);
    // A missing file sets ec and needs no rotation. With 1048500 bytes on disk a line of 76 still
    // fits exactly (1048576), one of 77 rotates first. If renaming fails, the line still goes to
    // the old file.
    if (!ec && size + line.size() > kRotateBytes) {
        std::filesystem::rename(path(), rotatedPath(), ec);
        if (ec)
            _log("analytics: cannot rotate the event log (" + ec.message() + ")");
    }
    std::FILE* f = std::fopen(path().c_str(), "ab");
    if (!f) {
        _log("analytics: cannot open the event log");
        return;
    }
    bool ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
    // fclose() flushes, so a full disk may show only here; it stands first so that it runs after a
    // short write too.
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        _log("analytics: cannot write the event log");
}

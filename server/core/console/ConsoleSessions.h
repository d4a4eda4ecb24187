#pragma once

// Signed-in operators of the console. A session is named by a random token sent only in an
// HttpOnly cookie; each has its own random CSRF token that every change must carry. Sessions end
// after an hour without use, after twelve hours in any case, or when the operator signs out.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace server {

constexpr int64_t kSessionIdleSeconds = 3600;
constexpr int64_t kSessionLifeSeconds = 12 * 3600;

struct ConsoleSession {
    std::string operatorName;
    std::string csrfToken;
    int64_t created = 0;
    int64_t lastSeen = 0;
};

class ConsoleSessions {
public:
    // A new session's token; empty when the random source fails.
    std::string create(const std::string& operatorName, int64_t now);
    // The live session of the token (and marks it used); none when unknown or expired.
    std::optional<ConsoleSession> find(const std::string& token, int64_t now);
    void remove(const std::string& token);

private:
    std::mutex _mutex;
    std::map<std::string, ConsoleSession> _sessions;
};

}  // namespace server

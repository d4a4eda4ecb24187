/*
 * Keeps signed-in sessions in memory, keyed by token and guarded by one mutex. Expired sessions
 * are dropped when their own token is next looked up, or in a sweep each time a session is
 * created, so no timer is needed.
 */
#include "server/core/console/ConsoleSessions.h"

#include "server/core/Random.h"

namespace server {

namespace {

bool expired(const ConsoleSession& s, int64_t now) {
    // Exactly 3600 idle seconds still pass, 3601 do not. Use moves lastSeen but not created, so
    // even a busy session ends.
    return now - s.lastSeen > kSessionIdleSeconds || now - s.created > kSessionLifeSeconds;
}

}  // namespace

std::string ConsoleSessions::create(const std::string& operatorName, int64_t now) {
    std::string token = randomHexToken();
    std::string csrf = randomHexToken();
    if (token.empty() || csrf.empty())
        return {};
    std::lock_guard<std::mutex> lock(_mutex);
    for (auto it = _sessions.begin(); it != _sessions.end();)
        it = expired(it->second, now) ? _sessions.erase(it) : std::next(it);
    _sessions[token] = ConsoleSession{operatorName, csrf, now, now};
    return token;
}

std::optional<ConsoleSession> ConsoleSessions::find(const std::string& token, int64_t now) {
    if (token.empty())
        return std::nullopt;
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _sessions.find(token);
    if (it == _sessions.end())
        return std::nullopt;
    if (expired(it->second, now)) {
        _sessions.erase(it);
        return std::nullopt;
    }
    it->second.lastSeen = now;
    // A copy, still valid if another thread removes the session.
    return it->second;
}

void ConsoleSessions::remove(const std::string& token) {
    std::lock_guard<std::mutex> lock(_mutex);
    _sessions.erase(token);
}

}  // namespace server

/*
 * Counts wrong passwords per client address and works out how long each address must wait. Callers
 * ask for the wait before checking a password, then record the outcome. The counts live in memory
 * under one mutex, and old entries are swept on each query or failure.
 */
#include "server/core/console/SignInThrottle.h"

#include <algorithm>

namespace server {

namespace {

// Longer than the longest wait of 900 seconds, so a count outlives its own block and the doubling
// continues.
constexpr int64_t kForgetAfterSeconds = 3600;

}  // namespace

void SignInThrottle::forgetOld(int64_t now) {
    for (auto it = _failures.begin(); it != _failures.end();) {
        bool old = now - it->second.last > kForgetAfterSeconds && now >= it->second.blockedUntil;
        it = old ? _failures.erase(it) : std::next(it);
    }
}

int SignInThrottle::waitSeconds(const std::string& peer, int64_t now) {
    std::lock_guard<std::mutex> lock(_mutex);
    forgetOld(now);
    auto it = _failures.find(peer);
    if (it == _failures.end() || it->second.blockedUntil <= now)
        return 0;
    return static_cast<int>(it->second.blockedUntil - now);
}

void SignInThrottle::recordFailure(const std::string& peer, int64_t now) {
    std::lock_guard<std::mutex> lock(_mutex);
    forgetOld(now);
    Failures& f = _failures[peer];
    f.count += 1;
    f.last = now;
    if (f.count >= kFreeSignInAttempts) {
        // The fifth failure waits 30 seconds, the sixth 60, the ninth 480; the tenth would be 960
        // and is cut to 900. The limit of 16 keeps the shift small however high the count goes.
        int doublings = std::min(f.count - kFreeSignInAttempts, 16);
        int64_t wait = std::min<int64_t>(static_cast<int64_t>(kFirstSignInWaitSeconds) << doublings,
                                         kMaxSignInWaitSeconds);
        f.blockedUntil = now + wait;
    }
}

void SignInThrottle::recordSuccess(const std::string& peer) {
    std::lock_guard<std::mutex> lock(_mutex);
    _failures.erase(peer);
}

}  // namespace server

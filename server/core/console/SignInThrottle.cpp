/*
 * Keeps a failure count and last failure time per address and name, and derives the remaining wait
 * from them. The caller asks waitSeconds before checking a password, then reports the result with
 * recordFailure or recordSuccess. One mutex guards the map across threads.
 */
#include "server/core/console/SignInThrottle.h"

namespace server {

namespace {

constexpr int64_t kForgetAfterSeconds = 3600;

std::string keyOf(const std::string& name, const std::string& peer) {
    return peer + "\n" + name;
}

}  // namespace

// Callers already hold _mutex, which is not recursive, so this must not lock it.
void SignInThrottle::forgetOld(int64_t now) {
    for (auto it = _failures.begin(); it != _failures.end();) {
        bool old = now - it->second.last > kForgetAfterSeconds;
        it = old ? _failures.erase(it) : std::next(it);
    }
}

int SignInThrottle::waitSeconds(const std::string& name, const std::string& peer, int64_t now) {
    std::lock_guard<std::mutex> lock(_mutex);
    forgetOld(now);
    auto it = _failures.find(keyOf(name, peer));
    if (it == _failures.end() || it->second.count < kFreeSignInAttempts)
        return 0;
    // With a fifth failure at 1000, a call at 1010 returns 20 and one at 1030 returns 0.
    int64_t until = it->second.last + kSignInWaitSeconds;
    return until > now ? static_cast<int>(until - now) : 0;
}

void SignInThrottle::recordFailure(const std::string& name, const std::string& peer, int64_t now) {
    std::lock_guard<std::mutex> lock(_mutex);
    forgetOld(now);
    Failures& f = _failures[keyOf(name, peer)];
    f.count += 1;
    f.last = now;
}

void SignInThrottle::recordSuccess(const std::string& name, const std::string& peer) {
    std::lock_guard<std::mutex> lock(_mutex);
    _failures.erase(keyOf(name, peer));
}

}  // namespace server

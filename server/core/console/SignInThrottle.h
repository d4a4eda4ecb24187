#pragma once

// Slows down guessing of the operator password: after kFreeSignInAttempts wrong passwords in a
// row from one address, that address must wait before its next attempt, twice as long after
// each further failure (up to kMaxSignInWaitSeconds). A right password clears the count; a
// failure forgotten after an hour without attempts.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace server {

constexpr int kFreeSignInAttempts = 5;
constexpr int kFirstSignInWaitSeconds = 30;
constexpr int kMaxSignInWaitSeconds = 900;

class SignInThrottle {
public:
    // Seconds `peer` must still wait before it may try; 0 when it may try now.
    int waitSeconds(const std::string& peer, int64_t now);
    void recordFailure(const std::string& peer, int64_t now);
    void recordSuccess(const std::string& peer);

private:
    struct Failures {
        int count = 0;
        int64_t last = 0;
        int64_t blockedUntil = 0;
    };
    void forgetOld(int64_t now);

    std::mutex _mutex;
    std::map<std::string, Failures> _failures;
};

}  // namespace server

#pragma once

// Slows down guessing of the operator password, per operator name and client address: after
// kFreeSignInAttempts wrong passwords in a row for a name from an address, that pair's next
// password is checked only kSignInWaitSeconds after its last wrong one. A right password then
// passes and clears the count; failures are forgotten after an hour without attempts. So
// guessing runs at two passwords a minute per pair, while no operator waits longer than
// kSignInWaitSeconds for a right password, whatever others try under any name.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace server {

constexpr int kFreeSignInAttempts = 5;
constexpr int kSignInWaitSeconds = 30;

class SignInThrottle {
public:
    // Seconds the pair must still wait before its password is checked; 0 when it may be now.
    int waitSeconds(const std::string& name, const std::string& peer, int64_t now);
    void recordFailure(const std::string& name, const std::string& peer, int64_t now);
    void recordSuccess(const std::string& name, const std::string& peer);

private:
    struct Failures {
        int count = 0;
        int64_t last = 0;
    };
    void forgetOld(int64_t now);

    std::mutex _mutex;
    // Keyed by address, a newline and the name (names hold no control characters).
    std::map<std::string, Failures> _failures;
};

}  // namespace server

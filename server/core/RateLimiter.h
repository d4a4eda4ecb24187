#pragma once

// Counts events per key (a sender's address) in fixed time windows and refuses those beyond the
// limit. Memory stays bounded: keys whose window has ended are dropped, and when too many keys
// are still counting, new keys are refused until windows end.

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    RateLimiter(int limit, Clock::duration window, size_t maxKeys = 100000)
        : _limit(limit), _window(window), _maxKeys(maxKeys) {}

    void setLimit(int limit) {
        std::lock_guard<std::mutex> lock(_mutex);
        _limit = limit;
    }

    // Counts one event for key; false when the key is over its limit in the current window.
    bool allow(const std::string& key, Clock::time_point now = Clock::now());

private:
    struct Window {
        Clock::time_point start;
        int count = 0;
    };

    int _limit;
    Clock::duration _window;
    size_t _maxKeys;
    std::mutex _mutex;
    std::unordered_map<std::string, Window> _windows;
};

}  // namespace server

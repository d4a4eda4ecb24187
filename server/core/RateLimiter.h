#pragma once

// Counts events per key (a sender's address) in fixed time windows and refuses those beyond the
// limit. The table has a fixed number of slots: a key takes a free or expired slot near its
// hash, and when all of those are still counting, the one counting longest is taken over. So
// memory never grows, and a flood of new keys can only make single keys start counting again
// (fail open for them), never refuse keys it has not counted.

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace server {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    RateLimiter(int limit, Clock::duration window, size_t slots = 65536);

    void setLimit(int limit) {
        std::lock_guard<std::mutex> lock(_mutex);
        _limit = limit;
    }

    // Counts one event for key; false when the key is over its limit in the current window.
    bool allow(const std::string& key, Clock::time_point now = Clock::now());

private:
    struct Slot {
        std::string key;
        Clock::time_point start;
        int count = 0;  // 0: free
    };

    int _limit;
    Clock::duration _window;
    std::mutex _mutex;
    std::vector<Slot> _slots;
};

}  // namespace server

/*
 * Keeps one counting window per key under a mutex: a key's first event opens its window, later
 * ones raise the count, and the first event after its end starts a new one.
 */
#include "server/core/RateLimiter.h"

namespace server {

bool RateLimiter::allow(const std::string& key, Clock::time_point now) {
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _windows.find(key);
    if (it == _windows.end()) {
        // The sweep over all keys runs only for a new key when the map is full.
        if (_windows.size() >= _maxKeys) {
            for (auto w = _windows.begin(); w != _windows.end();) {
                if (now - w->second.start >= _window)
                    w = _windows.erase(w);
                else
                    ++w;
            }
            if (_windows.size() >= _maxKeys)
                return false;
        }
        it = _windows.emplace(key, Window{now, 0}).first;
    } else if (now - it->second.start >= _window) {
        it->second = Window{now, 0};
    }
    // Refused events are not counted and do not prolong the window.
    if (it->second.count >= _limit)
        return false;
    ++it->second.count;
    return true;
}

}  // namespace server

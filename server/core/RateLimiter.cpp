/*
 * Finds or claims a slot for the key within a short probe run, restarts its window if that has run
 * out, then counts the event, all under one mutex.
 */
#include "server/core/RateLimiter.h"

#include <algorithm>
#include <functional>

namespace server {

namespace {

// Slots a key may take, starting at its hash.
constexpr size_t kProbeSlots = 8;

}  // namespace

RateLimiter::RateLimiter(int limit, Clock::duration window, size_t slots)
    : _limit(limit), _window(window), _slots(std::max<size_t>(1, slots)) {}

bool RateLimiter::allow(const std::string& key, Clock::time_point now) {
    std::lock_guard<std::mutex> lock(_mutex);
    const size_t first = std::hash<std::string>{}(key) % _slots.size();
    const size_t probes = std::min(kProbeSlots, _slots.size());
    Slot* found = nullptr;
    Slot* reusable = nullptr;  // free or expired
    Slot* oldest = nullptr;
    // An expired slot does not end the search, because the key's own slot may lie further along.
    for (size_t i = 0; i < probes && found == nullptr; ++i) {
        Slot& slot = _slots[(first + i) % _slots.size()];
        bool expired = slot.count == 0 || now - slot.start >= _window;
        if (slot.count != 0 && slot.key == key)
            found = &slot;
        else if (expired && reusable == nullptr)
            reusable = &slot;
        else if (!expired && (oldest == nullptr || slot.start < oldest->start))
            oldest = &slot;
    }
    if (found != nullptr && now - found->start >= _window) {
        found->start = now;
        found->count = 0;
    }
    if (found == nullptr) {
        // At least one slot is probed, so one of the two pointers is set here.
        found = reusable != nullptr ? reusable : oldest;
        found->key = key;
        found->start = now;
        found->count = 0;
    }
    // Refused events are not counted: with a limit of 3, the fourth leaves the count at 3.
    if (found->count >= _limit)
        return false;
    ++found->count;
    return true;
}

}  // namespace server

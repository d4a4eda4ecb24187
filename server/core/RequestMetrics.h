#pragma once

// Counts of the game's requests over the last minute, one slot a second: requests, error
// answers (any status other than 200) and a histogram of handling times from which the 99th
// percentile is read. Safe to record from several request threads.

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

namespace server {

class RequestMetrics {
public:
    static constexpr int kSeconds = 60;
    // Handling times fall into buckets of a quarter of a power of two of microseconds.
    static constexpr int kBuckets = 96;

    struct Second {
        int64_t time = 0;  // seconds since the epoch
        int requests = 0;
        int errors = 0;
        double p99Ms = 0;  // 0 without requests
    };
    struct Minute {
        std::vector<Second> seconds;  // the kSeconds full seconds before `now`, oldest first
        int requests = 0;
        int errors = 0;
        double requestsPerSecond = 0;
        double p99Ms = 0;
    };

    // One answered request: its HTTP status and how long it took, at wall-clock second `second`.
    void record(int64_t second, int status, int64_t micros);
    // Records at the current wall-clock second.
    void record(int status, int64_t micros);

    Minute lastMinute(int64_t now) const;

private:
    struct Slot {
        int64_t time = -1;
        int requests = 0;
        int errors = 0;
        std::array<uint32_t, kBuckets> buckets{};
    };

    mutable std::mutex _mutex;
    std::array<Slot, kSeconds> _slots{};
};

}  // namespace server

#pragma once

// Running totals of the game's requests since the start, for the metrics page: answers by
// endpoint and status, handling times by endpoint, answers that a storage failure caused, and
// accepted daily-board submissions. Safe to record from several request threads.

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "server/core/MetricsHistogram.h"
#include "server/core/MetricsText.h"
#include "server/core/RequestTarget.h"

namespace server {

class ApiCounters {
public:
    ApiCounters();

    // One answered request.
    void record(Endpoint endpoint, int status, double seconds);

    // The families of the counts above.
    void write(MetricsText& out) const;

private:
    static constexpr size_t kEndpoints = static_cast<size_t>(Endpoint::DailyLeaderboard) + 1;

    mutable std::mutex _mutex;
    std::map<std::pair<int, int>, uint64_t> _answers;  // (endpoint, status) -> count
    std::array<std::unique_ptr<MetricsHistogram>, kEndpoints> _durations;
    std::atomic<uint64_t> _storageErrors{0};
    std::atomic<uint64_t> _dailySubmissions{0};
};

}  // namespace server

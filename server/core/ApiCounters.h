#pragma once

// Running totals of the game's requests since the start, for the metrics page: answers by
// endpoint and status, handling times by endpoint, answers that a storage failure caused, and
// accepted daily-board submissions. Safe to record from several request threads.

#include <array>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <memory>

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
    static constexpr size_t kEndpoints = static_cast<size_t>(Endpoint::ChallengeSubmit) + 1;
    // The statuses the API answers with; any other is counted under the last slot's "other".
    static constexpr int kStatuses[] = {200, 400, 403, 404, 409, 410, 413, 429, 500, 503};
    static constexpr size_t kStatusSlots = std::size(kStatuses) + 1;

    // One counter per (endpoint, status): an answer is one atomic addition.
    std::array<std::array<std::atomic<uint64_t>, kStatusSlots>, kEndpoints> _answers{};
    std::array<std::unique_ptr<MetricsHistogram>, kEndpoints> _durations;
    std::atomic<uint64_t> _storageErrors{0};
    std::atomic<uint64_t> _dailySubmissions{0};
};

}  // namespace server

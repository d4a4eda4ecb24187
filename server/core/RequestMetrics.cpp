/*
 * Spreads requests over a ring of one-second slots, indexed by the second modulo kSeconds, and
 * adds them up on demand. Recording resets a slot whose stamp is of another second, and reading
 * passes over slots with a foreign stamp, so no timer has to clear old counts. Both work under the
 * same mutex.
 */
#include "server/core/RequestMetrics.h"

#include <cmath>
#include <ctime>

namespace server {

namespace {

// Four buckets per doubling: for 1000 microseconds log2 is about 9.97, times 4 about 39.9, so
// bucket 39. The early return keeps zero and negative times away from the logarithm; very long
// times gather in the last bucket.
int bucketOf(int64_t micros) {
    if (micros <= 1)
        return 0;
    int bucket = static_cast<int>(std::floor(std::log2(static_cast<double>(micros)) * 4.0));
    return bucket < RequestMetrics::kBuckets ? bucket : RequestMetrics::kBuckets - 1;
}

// The upper edge of a bucket, in milliseconds.
double bucketMs(int bucket) {
    // Bucket 39 ends at 2^(40/4) = 1024 microseconds, so it reads as 1.024 ms.
    return std::exp2((bucket + 1) / 4.0) / 1000.0;
}

template <typename Buckets>
double percentile99(const Buckets& buckets, int count) {
    if (count == 0)
        return 0;
    // The rank is rounded up in whole numbers: 200 requests give 19899 / 100 = 198, and a single
    // one gives 1.
    int64_t wanted = (static_cast<int64_t>(count) * 99 + 99) / 100;
    int64_t seen = 0;
    for (int i = 0; i < RequestMetrics::kBuckets; ++i) {
        seen += buckets[i];
        if (seen >= wanted)
            return bucketMs(i);
    }
    return bucketMs(RequestMetrics::kBuckets - 1);
}

}  // namespace

void RequestMetrics::record(int64_t second, int status, int64_t micros) {
    std::lock_guard<std::mutex> lock(_mutex);
    Slot& slot = _slots[static_cast<size_t>(second % kSeconds)];
    if (slot.time != second)
        slot = Slot{second, 0, 0, {}};
    slot.requests += 1;
    if (status != 200)
        slot.errors += 1;
    slot.buckets[static_cast<size_t>(bucketOf(micros))] += 1;
}

void RequestMetrics::record(int status, int64_t micros) {
    record(static_cast<int64_t>(std::time(nullptr)), status, micros);
}

RequestMetrics::Minute RequestMetrics::lastMinute(int64_t now) const {
    Minute minute;
    std::array<uint64_t, kBuckets> total{};
    std::lock_guard<std::mutex> lock(_mutex);
    // The second `now` is left out because it is still filling.
    for (int64_t t = now - kSeconds; t < now; ++t) {
        Second second;
        second.time = t;
        const Slot& slot = _slots[static_cast<size_t>(t % kSeconds)];
        if (slot.time == t) {
            second.requests = slot.requests;
            second.errors = slot.errors;
            second.p99Ms = percentile99(slot.buckets, slot.requests);
            for (int i = 0; i < kBuckets; ++i)
                total[i] += slot.buckets[i];
        }
        minute.requests += second.requests;
        minute.errors += second.errors;
        minute.seconds.push_back(second);
    }
    minute.requestsPerSecond = static_cast<double>(minute.requests) / kSeconds;
    // Taken from the summed histograms, since the percentiles of single seconds cannot be combined
    // into one.
    minute.p99Ms = percentile99(total, minute.requests);
    return minute;
}

}  // namespace server

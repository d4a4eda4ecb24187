#pragma once

// A histogram of observed values over fixed bucket bounds, as Prometheus reads one: a count per
// bucket, the number of observations and their sum. Safe to observe from several threads; each
// observation is a few atomic additions.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace server {

class MetricsHistogram {
public:
    // bounds: the buckets' upper edges, rising; values above the last fall in +Inf only. The
    // sum is kept as a whole number of `unit`s (one integer addition per observation): 1e-9
    // for seconds, 1 for counts.
    MetricsHistogram(std::vector<double> bounds, double unit);

    void observe(double value);

    struct Snapshot {
        std::vector<double> bounds;
        std::vector<uint64_t> cumulative;  // observations <= each bound
        uint64_t count = 0;
        double sum = 0;
    };
    Snapshot snapshot() const;

    // Request and wait times in seconds, from 0.5 ms to 10 s.
    static std::vector<double> secondsBounds();

private:
    std::vector<double> _bounds;
    std::unique_ptr<std::atomic<uint64_t>[]> _buckets;  // one per bound, then +Inf
    std::atomic<uint64_t> _count{0};
    double _unit;
    std::atomic<uint64_t> _sum{0};  // in units
};

}  // namespace server

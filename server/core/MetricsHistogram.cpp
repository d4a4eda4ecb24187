/*
 * Counts observations per bucket in relaxed atomics and adds the buckets up only when a snapshot
 * is taken, so observing takes no lock.
 */
#include "server/core/MetricsHistogram.h"

#include <algorithm>
#include <cmath>

namespace server {

MetricsHistogram::MetricsHistogram(std::vector<double> bounds, double unit)
    : _bounds(std::move(bounds)),
      _buckets(new std::atomic<uint64_t>[_bounds.size() + 1]),
      _unit(unit) {
    // Inclusive, since the slot after the last bound is +Inf.
    for (size_t i = 0; i <= _bounds.size(); ++i)
        _buckets[i].store(0);
}

// lower_bound finds the first bound not below the value: with secondsBounds, 0.001 lands in the
// 0.001 bucket and 11 in +Inf. With unit 1e-9, 0.0025 adds 2500000 to the sum.
void MetricsHistogram::observe(double value) {
    size_t bucket = static_cast<size_t>(std::lower_bound(_bounds.begin(), _bounds.end(), value) -
                                        _bounds.begin());
    _buckets[bucket].fetch_add(1, std::memory_order_relaxed);
    if (value > 0)
        _sum.fetch_add(static_cast<uint64_t>(std::llround(value / _unit)),
                       std::memory_order_relaxed);
    _count.fetch_add(1, std::memory_order_relaxed);
}

MetricsHistogram::Snapshot MetricsHistogram::snapshot() const {
    Snapshot out;
    out.bounds = _bounds;
    // Buckets holding 2, 3 and 1 give cumulative 2, 5 and count 6.
    uint64_t running = 0;
    for (size_t i = 0; i < _bounds.size(); ++i) {
        running += _buckets[i].load(std::memory_order_relaxed);
        out.cumulative.push_back(running);
    }
    // The total is the buckets' own sum, so that +Inf is never below the last bound's count.
    out.count = running + _buckets[_bounds.size()].load(std::memory_order_relaxed);
    out.sum = static_cast<double>(_sum.load(std::memory_order_relaxed)) * _unit;
    return out;
}

std::vector<double> MetricsHistogram::secondsBounds() {
    return {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10};
}

}  // namespace server

/*
 * Counts answered requests and prints the totals as metric families. record files one answer under
 * its endpoint and status and notes its handling time; write turns the same arrays into labelled
 * samples. Both go by the slot order of kStatuses, so a count keeps its label. Additions use
 * relaxed order, so a page written during traffic may mix totals from slightly different moments.
 */
#include "server/core/ApiCounters.h"

#include <string>

namespace server {

ApiCounters::ApiCounters() {
    for (auto& histogram : _durations)
        histogram = std::make_unique<MetricsHistogram>(MetricsHistogram::secondsBounds(), 1e-9);
}

void ApiCounters::record(Endpoint endpoint, int status, double seconds) {
    size_t index = static_cast<size_t>(endpoint);
    // A value outside the array is counted under index 0 instead of being written past the end.
    if (index >= kEndpoints)
        index = 0;
    _durations[index]->observe(seconds);
    // A 500 answer of the API is always a storage failure: every other error has its own code.
    if (status == 500)
        _storageErrors.fetch_add(1, std::memory_order_relaxed);
    if (endpoint == Endpoint::DailySubmit && status == 200)
        _dailySubmissions.fetch_add(1, std::memory_order_relaxed);
    // Ends at the length of kStatuses when nothing matches, which is the extra slot: 404 stops at
    // 3, while 418 runs on to 10.
    size_t slot = 0;
    while (slot < std::size(kStatuses) && kStatuses[slot] != status)
        ++slot;
    _answers[index][slot].fetch_add(1, std::memory_order_relaxed);
}

void ApiCounters::write(MetricsText& out) const {
    out.family("pawpairs_http_requests_total", "counter",
               "Requests of the game's API answered, by endpoint and HTTP status.");
    for (size_t e = 0; e < kEndpoints; ++e) {
        for (size_t slot = 0; slot < kStatusSlots; ++slot) {
            uint64_t count = _answers[e][slot].load(std::memory_order_relaxed);
            // Pairs without an answer are left out, so a series appears with its first request and
            // the page is not filled with zeros.
            if (count == 0)
                continue;
            out.sample("pawpairs_http_requests_total",
                       {{"endpoint", endpointName(static_cast<Endpoint>(e))},
                        {"code", slot < std::size(kStatuses) ? std::to_string(kStatuses[slot])
                                                             : std::string("other")}},
                       static_cast<double>(count));
        }
    }
    out.family("pawpairs_http_request_duration_seconds", "histogram",
               "Time the backend took to handle a request of the game's API, by endpoint.");
    for (size_t i = 0; i < kEndpoints; ++i) {
        MetricsHistogram::Snapshot values = _durations[i]->snapshot();
        if (values.count > 0)
            out.histogram("pawpairs_http_request_duration_seconds",
                          {{"endpoint", endpointName(static_cast<Endpoint>(i))}}, values);
    }
    out.family("pawpairs_storage_errors_total", "counter",
               "Requests answered with a failure because the storage failed.");
    out.sample("pawpairs_storage_errors_total", static_cast<double>(_storageErrors.load()));
    out.family("pawpairs_daily_submissions_total", "counter",
               "Daily-board results accepted (answered with success).");
    out.sample("pawpairs_daily_submissions_total", static_cast<double>(_dailySubmissions.load()));
}

}  // namespace server

#pragma once

// Writes metrics in the Prometheus text exposition format (version 0.0.4): each family's HELP
// and TYPE lines, then its samples, label values escaped.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "server/core/MetricsHistogram.h"

namespace server {

// The content type of the text format.
constexpr const char* kMetricsContentType = "text/plain; version=0.0.4; charset=utf-8";

class MetricsText {
public:
    using Labels = std::vector<std::pair<std::string, std::string>>;

    // Starts a family: type is "counter", "gauge" or "histogram".
    void family(const std::string& name, const char* type, const char* help);
    void sample(const std::string& name, const Labels& labels, double value);
    void sample(const std::string& name, double value) { sample(name, {}, value); }
    // A histogram's _bucket, _sum and _count samples.
    void histogram(const std::string& name, const Labels& labels,
                   const MetricsHistogram::Snapshot& values);

    const std::string& text() const { return _text; }

private:
    std::string _text;
};

}  // namespace server

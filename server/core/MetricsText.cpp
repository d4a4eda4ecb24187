/*
 * Appends metrics as text lines to one growing string. family() must come before its samples, and
 * histogram() expands a snapshot into plain sample() calls.
 */
#include "server/core/MetricsText.h"

#include <charconv>
#include <cmath>

namespace server {

namespace {

std::string number(double value) {
    if (std::isinf(value))
        return value > 0 ? "+Inf" : "-Inf";
    if (std::isnan(value))
        return "NaN";
    // The shortest text that reads back as the same number: 0.1, not 0.10000000000000001.
    char text[32];
    // to_chars writes no terminator; the returned end gives the length. The longest double takes
    // 24 characters, so 32 suffice.
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

// Left raw, these three characters would break the quoted value or its line.
std::string escaped(const std::string& value) {
    std::string out;
    for (char c : value) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// Labels a=1 and b=2 become {a="1",b="2"}; no labels give no braces.
std::string labelText(const MetricsText::Labels& labels) {
    if (labels.empty())
        return {};
    std::string out = "{";
    for (size_t i = 0; i < labels.size(); ++i)
        out += (i ? "," : "") + labels[i].first + "=\"" + escaped(labels[i].second) + "\"";
    return out + "}";
}

}  // namespace

void MetricsText::family(const std::string& name, const char* type, const char* help) {
    _text += "# HELP " + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

void MetricsText::sample(const std::string& name, const Labels& labels, double value) {
    _text += name + labelText(labels) + " " + number(value) + "\n";
}

// Bucket counts are already cumulative in the snapshot, so they are copied as they are; the +Inf
// bucket and _count carry the same total.
void MetricsText::histogram(const std::string& name, const Labels& labels,
                            const MetricsHistogram::Snapshot& values) {
    for (size_t i = 0; i < values.bounds.size(); ++i) {
        Labels withBound = labels;
        withBound.emplace_back("le", number(values.bounds[i]));
        sample(name + "_bucket", withBound, static_cast<double>(values.cumulative[i]));
    }
    Labels all = labels;
    all.emplace_back("le", "+Inf");
    sample(name + "_bucket", all, static_cast<double>(values.count));
    sample(name + "_sum", labels, values.sum);
    sample(name + "_count", labels, static_cast<double>(values.count));
}

}  // namespace server

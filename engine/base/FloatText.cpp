/*
 * Gives the shortest text for a number in its own type, which is why float has its own overload:
 * 0.1f becomes "0.1", while the same value as a double needs "0.10000000149011612".
 */
#include "engine/base/FloatText.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

#ifdef __EMSCRIPTEN__

namespace {
template <typename T>
std::string shortest(T value, int maxDigits) {
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buffer[64];
    // Tries one more digit each time until the text reads back equal. The limits, 9 for float and
    // 17 for double, are always enough for that.
    for (int digits = 1; digits <= maxDigits; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
        if (static_cast<T>(std::strtod(buffer, nullptr)) == value)
            break;
    }
    std::string text = buffer;
    // Like to_chars, whole numbers are written without an exponent when that is not longer.
    if (std::trunc(value) == value && std::fabs(static_cast<double>(value)) < 1e16) {
        // 1000 first comes out as "1e+03" and is replaced by the shorter "1000", while 100000
        // stays "1e+05".
        std::snprintf(buffer, sizeof buffer, "%.0f", static_cast<double>(value));
        if (std::strlen(buffer) <= text.size())
            text = buffer;
    }
    return text;
}
}  // namespace

std::string shortestFloatText(double value) {
    return shortest(value, 17);
}

std::string shortestFloatText(float value) {
    return shortest(value, 9);
}

#else

namespace {
template <typename T>
std::string shortest(T value) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    if (error != std::errc())
        return std::string();
    return std::string(buffer, end);
}
}  // namespace

std::string shortestFloatText(double value) {
    return shortest(value);
}

std::string shortestFloatText(float value) {
    return shortest(value);
}

#endif

}  // namespace engine

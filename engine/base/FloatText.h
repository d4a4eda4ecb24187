#pragma once

// Floating-point numbers to text independent of the C locale: std::to_chars where the standard
// library has it for floating point, and the C library's conversion (in the "C" locale, which is
// the only one there) in the browser build, whose library lacks it. Reading: DecimalText.h.

#include <charconv>
#include <string>
#include <system_error>

namespace engine {

// The shortest text that reads back as the same value; empty on failure.
std::string shortestFloatText(double value);
std::string shortestFloatText(float value);

}  // namespace engine

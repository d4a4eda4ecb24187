#pragma once

// Floating-point numbers to and from text independent of the C locale: std::from_chars and
// std::to_chars where the standard library has them for floating point, and the C library's
// conversions (in the "C" locale, which is the only one there) in the browser build, whose
// library lacks them.

#include <charconv>
#include <string>
#include <system_error>

namespace engine {

// Reads a number as std::from_chars does (no leading "+", no hexadecimal without "0x" form).
std::from_chars_result floatFromChars(const char* first, const char* last, double& value);

// The shortest text that reads back as the same value; empty on failure.
std::string shortestFloatText(double value);
std::string shortestFloatText(float value);

}  // namespace engine

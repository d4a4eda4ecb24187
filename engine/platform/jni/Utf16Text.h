#pragma once

// Conversions between standard UTF-8 and UTF-16, for platforms whose strings are UTF-16 (Java).
// JNI's own UTF-8 functions speak modified UTF-8, which writes characters outside the Basic
// Multilingual Plane as two three-byte surrogates and the zero character as two bytes, so text
// crosses as UTF-16 instead. Malformed input never fails: a bad byte or a lone surrogate becomes
// U+FFFD.

#include <string>

namespace engine {

std::u16string utf16FromUtf8(const std::string& text);
std::string utf8FromUtf16(const char16_t* text, std::size_t length);

}  // namespace engine

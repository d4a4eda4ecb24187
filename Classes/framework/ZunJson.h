#pragma once

// Reading JSON text that may come from outside the program. Parsing is iterative, but copying
// and writing a document back are recursive, so a text nested deeper than a fixed limit is
// refused before it is parsed: nothing later can then run out of stack on it.
//
// Numbers read exactly as their text says: integers that fit 64 bits as integers, every other
// number as the nearest double, one too small to be told from zero as zero. A number too large
// for a double fails the parse, so no infinity or NaN ever enters a document.

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int kMaxJsonDepth = 64;

// Whether no array or object in text is nested deeper than limit (brackets inside strings do not
// count; a malformed text passes here and fails the parse).
bool jsonNestingWithin(const std::string& text, int limit = kMaxJsonDepth);

// Parses one JSON value followed by nothing but whitespace into out. False, with out null, when
// the text is nested too deeply or does not parse.
bool parseJson(const std::string& text, rapidjson::Document& out);

// The value of one JSON number's text (already known to follow the JSON number grammar).
struct JsonNumber {
    enum class Kind { Signed, Unsigned, Double };
    Kind kind = Kind::Double;
    std::int64_t signedValue = 0;
    std::uint64_t unsignedValue = 0;
    double doubleValue = 0.0;
};
// False when the text names a number too large for a double (or is not a number).
bool jsonNumberValue(const char* text, std::size_t length, JsonNumber& out);

// The compact JSON text of value. A double is written in the shortest form that reads back as
// the same double (and keeps a fraction or exponent, so it reads back as a double); NaN and
// infinities cannot be written, which gives an empty text.
std::string writeJson(const rapidjson::Value& value);

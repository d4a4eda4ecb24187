#pragma once

// Reading JSON text that may come from outside the program. Parsing is iterative, but copying
// and writing a document back are recursive, so a text nested deeper than a fixed limit is
// refused before it is parsed: nothing later can then run out of stack on it.

#include <rapidjson/document.h>

#include <string>

constexpr int kMaxJsonDepth = 64;

// Whether no array or object in text is nested deeper than limit (brackets inside strings do not
// count; a malformed text passes here and fails the parse).
bool jsonNestingWithin(const std::string& text, int limit = kMaxJsonDepth);

// Parses one JSON value followed by nothing but whitespace into out, numbers with full
// precision. False, with out null, when the text is nested too deeply or does not parse.
bool parseJson(const std::string& text, rapidjson::Document& out);

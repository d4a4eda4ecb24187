#pragma once

#include <string>
#include <string_view>

#include "engine/base/Value.h"

namespace engine {

// Reads an XML property list whose root is a dict into a ValueMap in the file's key order.
// Elements: dict, array, key, string, integer, real, true, false, date (kept as its text) and
// data (its base64 text without blanks). An integer beyond the int range is kept as a double.
// Text that is not XML, is truncated, has another root or holds an element of an unknown or
// malformed kind reads as an empty map; error (when given) then receives a short reason and is
// cleared on success.
ValueMap readPlist(std::string_view xml, std::string* error = nullptr);

// Writes a map as a property-list document readable by readPlist. Ints become integer, floats
// and doubles real (shortest round-trip text), bools true/false, text string, lists array and maps
// dict; a none value is written as an empty string. Text is escaped so that it reads back
// unchanged, carriage returns included; a zero byte ends a text when it is read back.
std::string writePlist(const ValueMap& map);

}  // namespace engine

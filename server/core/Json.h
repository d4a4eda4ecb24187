#pragma once

// JSON reading and writing shared by the backend's handlers.

#include <rapidjson/document.h>

#include <string>
#include <string_view>

#include "framework/JsonNesting.h"

namespace server {

// Compact JSON text of a value.
std::string writeJson(const rapidjson::Value& value);

// Parses text that must be a JSON object. Refuses text holding a zero byte (the parser would
// stop there and ignore the rest), text nested deeper than maxDepth (writing is recursive) and,
// with validateUtf8, byte sequences that are not UTF-8.
bool parseJsonObject(std::string_view text, rapidjson::Document& doc, bool validateUtf8,
                     int maxDepth = 32);

}  // namespace server

/*
 * Converts between rapidjson values and text, checking input for zero bytes and nesting before the
 * parser sees it.
 */
#include "server/core/Json.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace server {

std::string writeJson(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

bool parseJsonObject(std::string_view text, rapidjson::Document& doc, bool validateUtf8,
                     int maxDepth) {
    // Cleared first, so an early refusal leaves null instead of an earlier call's content.
    doc.SetNull();
    if (text.find('\0') != std::string_view::npos || jsonNestingDepth(text) > maxDepth)
        return false;
    if (validateUtf8) {
        // Iterative parsing keeps its state on the heap, so nesting costs no call stack.
        doc.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(
            text.data(), text.size());
    } else {
        doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    }
    if (doc.HasParseError() || !doc.IsObject()) {
        doc.SetNull();
        return false;
    }
    return true;
}

}  // namespace server

/*
 * Converts between JSON text and RapidJSON documents. parseJsonObject scans the nesting depth
 * before it parses, so a document it accepts stays shallow enough for the recursive writer, and a
 * refused one is left null.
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

int jsonNestingDepth(std::string_view text) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            // An escaped quote does not end the string: {"a":"\"["} has depth 1, as the bracket is
            // still text.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            ++depth;
            if (depth > deepest)
                deepest = depth;
        } else if (c == ']' || c == '}') {
            // Stray closers can push this below zero and hide later openers, but the parser
            // refuses such text anyway.
            --depth;
        }
    }
    return deepest;
}

bool parseJsonObject(std::string_view text, rapidjson::Document& doc, bool validateUtf8,
                     int maxDepth) {
    doc.SetNull();
    // A depth equal to maxDepth passes: {"a":[1]} has depth 2.
    if (text.find('\0') != std::string_view::npos || jsonNestingDepth(text) > maxDepth)
        return false;
    if (validateUtf8) {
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

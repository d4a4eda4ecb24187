/*
 * Puts a bracket count in front of the JSON parser: parseJson runs jsonNestingWithin over the raw
 * text first, then parses. A refusal by either step leaves the document null, so a caller finds no
 * half-built tree.
 */
#include "framework/ZunJson.h"

bool jsonNestingWithin(const std::string& text, int limit) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is skipped unseen, so an escaped quote does not end
            // the string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With limit 2, "[[1]]" passes and "[[[" stops at its third bracket.
            if (++depth > limit)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

bool parseJson(const std::string& text, rapidjson::Document& out) {
    if (!jsonNestingWithin(text)) {
        out.SetNull();
        return false;
    }
    // Full precision: a number read and written back keeps its exact value and text.
    out.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag>(text.data(),
                                                                                   text.size());
    if (out.HasParseError()) {
        out.SetNull();
        return false;
    }
    return true;
}

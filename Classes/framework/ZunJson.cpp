#include "framework/ZunJson.h"

#include "framework/JsonNesting.h"

bool jsonNestingWithin(const std::string& text, int limit) {
    return jsonNestingDepth(text) <= limit;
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

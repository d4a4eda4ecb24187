// Mutates JSON texts and feeds them to the game's bounded JSON reader. Rules checked on every
// input: the reader never crashes or reads out of bounds (run it under the sanitizers), a text
// nested deeper than the limit is refused, no NaN or infinity enters a document, every number
// holds the value its text names, and a document written back reads back the same.
//
// Usage: zun_json_fuzz [runs] [seed]. Prints the counts at the end.

#include <rapidjson/document.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "framework/ZunJson.h"

namespace {

const std::vector<std::string> kSeeds = {
    R"({"uid":77,"version":3,"_user_progress_values":[0,1,2,3],"_user_progress_bits":"0101"})",
    R"([0e300,117e-326,1.2e24,5e-324,-0,1.7976931348623157e308,18446744073709551616])",
    R"({"error":0,"message":"ok","data":{"list":[{"n":"a\u00e9\"","v":[1,0,5,7]}]}})",
    R"([[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]])",
    R"({"d":0.30000000000000004,"e":-2.2250738585072014e-308,"f":123456.789e3,"g":true})",
    R"(["\ud83d\udc3e",null,false,"",{}])",
};

// Pieces that mutations splice in: the corners of the number grammar and of the structure.
const std::vector<std::string> kPieces = {
    "0",
    "-",
    "e",
    "E",
    "+",
    ".",
    "9",
    "e-400",
    "e400",
    "e308",
    "1e-324",
    "00",
    "[",
    "]",
    "{",
    "}",
    ",",
    ":",
    "\"",
    "\\",
    "\\u",
    "null",
    "true",
    "0e",
    "1.5",
    " ",
    "\x00",
    "\xff",
    "9999999999999999999999",
    "e-9999999999",
    "-0.0",
    "2e-308",
};

struct Counts {
    long runs = 0;
    long parsed = 0;
    long refusedDeep = 0;
    long numbersChecked = 0;
    long roundTrips = 0;
};

bool fail(const char* rule, const std::string& input) {
    std::fprintf(stderr, "broken rule: %s\ninput (%zu bytes): ", rule, input.size());
    for (unsigned char c : input)
        std::fprintf(stderr, c >= 32 && c < 127 ? "%c" : "\\x%02x", c);
    std::fprintf(stderr, "\n");
    return false;
}

int deepestNesting(const rapidjson::Value& v, int depth) {
    int deepest = depth;
    if (v.IsArray()) {
        for (const auto& e : v.GetArray())
            deepest = std::max(deepest, deepestNesting(e, depth + 1));
    } else if (v.IsObject()) {
        for (const auto& m : v.GetObject())
            deepest = std::max(deepest, deepestNesting(m.value, depth + 1));
    }
    return deepest;
}

bool numbersFinite(const rapidjson::Value& v, Counts& counts) {
    if (v.IsDouble()) {
        ++counts.numbersChecked;
        return std::isfinite(v.GetDouble());
    }
    if (v.IsArray()) {
        for (const auto& e : v.GetArray()) {
            if (!numbersFinite(e, counts))
                return false;
        }
    } else if (v.IsObject()) {
        for (const auto& m : v.GetObject()) {
            if (!numbersFinite(m.value, counts))
                return false;
        }
    }
    return true;
}

// A lone number's text: its value must be what the C++ library's exact reader says.
bool loneNumberExact(const std::string& input, const rapidjson::Document& doc) {
    if (!doc.IsNumber() || input.empty())
        return true;
    size_t first = input.find_first_not_of(" \t\r\n");
    size_t last = input.find_last_not_of(" \t\r\n");
    const std::string text = input.substr(first, last - first + 1);
    double expected = 0.0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), expected);
    if (end != text.data() + text.size())
        return false;
    if (ec == std::errc::result_out_of_range)
        return doc.GetDouble() == 0.0;
    return doc.GetDouble() == expected;
}

bool check(const std::string& input, Counts& counts) {
    ++counts.runs;
    rapidjson::Document doc;
    const bool parsed = parseJson(input, doc);
    if (!jsonNestingWithin(input)) {
        ++counts.refusedDeep;
        return parsed ? fail("a text nested too deeply was read", input) : true;
    }
    if (!parsed)
        return doc.IsNull() ? true : fail("a failed parse left a value", input);
    ++counts.parsed;
    if (deepestNesting(doc, 0) > kMaxJsonDepth)
        return fail("a document deeper than the limit", input);
    if (!numbersFinite(doc, counts))
        return fail("NaN or infinity in a document", input);
    if (!loneNumberExact(input, doc))
        return fail("a number read other than its text says", input);
    const std::string written = writeJson(doc);
    rapidjson::Document back;
    // Compared as text: members keep their order, and duplicate names (which JSON allows)
    // stay as they were.
    if (written.empty() || !parseJson(written, back) || writeJson(back) != written)
        return fail("a document written back reads back different", input);
    ++counts.roundTrips;
    return true;
}

std::string mutate(std::string text, std::mt19937& random) {
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < edits; ++i) {
        const size_t at = text.empty() ? 0 : random() % (text.size() + 1);
        switch (random() % 5) {
            case 0:
                if (!text.empty() && at < text.size())
                    text.erase(at, 1 + random() % 3);
                break;
            case 1:
                text.insert(at, kPieces[random() % kPieces.size()]);
                break;
            case 2:
                if (at < text.size())
                    text[at] = static_cast<char>(random() % 256);
                break;
            case 3: {
                const std::string& other = kSeeds[random() % kSeeds.size()];
                const size_t from = random() % other.size();
                text.insert(at, other.substr(from, random() % 24));
                break;
            }
            default:
                text.insert(at, std::to_string(static_cast<int>(random() % 2000) - 1000) + "e" +
                                    std::to_string(static_cast<int>(random() % 800) - 400));
                break;
        }
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const long runs = argc > 1 ? std::atol(argv[1]) : 100000;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atol(argv[2])) : 2027u;
    std::mt19937 random(seed);
    Counts counts;
    for (const std::string& s : kSeeds) {
        if (!check(s, counts))
            return 1;
    }
    // Deep texts at and just past the limit.
    for (int depth : {kMaxJsonDepth, kMaxJsonDepth + 1, 100000}) {
        if (!check(std::string(depth, '[') + std::string(depth, ']'), counts))
            return 1;
    }
    std::vector<std::string> pool = kSeeds;
    while (counts.runs < runs) {
        std::string input = mutate(pool[random() % pool.size()], random);
        if (!check(input, counts))
            return 1;
        // Inputs that still parse become seeds of their own, in a bounded pool.
        rapidjson::Document doc;
        if (input.size() < 4096 && parseJson(input, doc)) {
            if (pool.size() < 512)
                pool.push_back(input);
            else
                pool[random() % pool.size()] = input;
        }
    }
    std::printf(
        "runs %ld, parsed %ld, refused as too deep %ld, doubles checked %ld, "
        "round trips %ld (seed %u)\n",
        counts.runs, counts.parsed, counts.refusedDeep, counts.numbersChecked, counts.roundTrips,
        seed);
    return 0;
}

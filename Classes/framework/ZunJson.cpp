/*
 * Reads JSON text into a document and writes a value back, keeping numbers exact in both
 * directions. On the way in, the nesting check comes first, then the reader sends events to a
 * handler that builds the document and converts each number's text itself. On the way out, a
 * writer with its own treatment of doubles produces text that reads back as the same double.
 * Failure is reported by a false result with a null document when reading, and by an empty text
 * when writing.
 */
#include "framework/ZunJson.h"

#include "engine/base/DecimalText.h"
#include "engine/base/FloatText.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "framework/JsonNesting.h"

// The limit itself is allowed: with 64, a depth of 64 passes and 65 is refused.
bool jsonNestingWithin(const std::string& text, int limit) {
    return jsonNestingDepth(text) <= limit;
}

namespace {

// For a number's text whose significand is not zero: the power of ten m with the value
// 0.d... x 10^m (d its first non-zero digit). Positive means at least 1.
long long decimalMagnitude(const char* text, const char* end) {
    // Worked example: 0.0012e5 has one integer digit, its first non-zero digit at index 3 and
    // exponent 5, giving 1 - 3 + 5 = 3, and indeed 120 is 0.12 x 10^3.
    long long integerDigits = 0;
    long long firstNonZero = -1;  // index among all significand digits
    long long digits = 0;
    bool fraction = false;
    const char* c = text;
    if (c != end && *c == '-')
        ++c;
    for (; c != end && *c != 'e' && *c != 'E'; ++c) {
        if (*c == '.') {
            fraction = true;
            continue;
        }
        if (*c != '0' && firstNonZero < 0)
            firstNonZero = digits;
        ++digits;
        if (!fraction)
            ++integerDigits;
    }
    long long exponent = 0;
    if (c != end) {
        ++c;
        const bool negative = c != end && *c == '-';
        if (c != end && (*c == '-' || *c == '+'))
            ++c;
        // The cap keeps a very long exponent from overflowing long long, while leaving it large
        // enough to decide the sign of the result.
        for (; c != end; ++c)
            exponent = std::min(exponent * 10 + (*c - '0'), 1000000000000LL);
        if (negative)
            exponent = -exponent;
    }
    return integerDigits - firstNonZero + exponent;
}

}  // namespace

bool jsonNumberValue(const char* text, std::size_t length, JsonNumber& out) {
    const char* end = text + length;
    bool integral = true;
    for (const char* c = text; c != end; ++c) {
        if (*c == '.' || *c == 'e' || *c == 'E')
            integral = false;
    }
    // The sign picks the type: -5 becomes Signed and 5 Unsigned. 18446744073709551616 is one past
    // the unsigned range, so from_chars fails and the text goes on to the double branch.
    if (integral) {
        if (length > 0 && text[0] == '-') {
            std::int64_t value = 0;
            auto [ptr, ec] = std::from_chars(text, end, value);
            if (ec == std::errc() && ptr == end) {
                out = {JsonNumber::Kind::Signed, value, 0, 0.0};
                return true;
            }
        } else {
            std::uint64_t value = 0;
            auto [ptr, ec] = std::from_chars(text, end, value);
            if (ec == std::errc() && ptr == end) {
                out = {JsonNumber::Kind::Unsigned, 0, value, 0.0};
                return true;
            }
        }
        // An integer beyond 64 bits reads as the nearest double, as any other number.
    }
    double value = 0.0;
    auto [ptr, ec] = engine::readDecimal(text, end, value);
    // Out of range is let through here because it covers both ends of the scale; the next step
    // tells them apart.
    if (ptr != end || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return false;
    // 1e400 has magnitude 401 and is refused; 1e-400 has magnitude -399 and becomes zero, with the
    // sign of the text kept.
    if (ec == std::errc::result_out_of_range) {
        // Too small to be told from zero reads as zero; too large has no double at all.
        if (decimalMagnitude(text, end) > 0)
            return false;
        value = text[0] == '-' ? -0.0 : 0.0;
    }
    if (!std::isfinite(value))
        return false;
    out = {JsonNumber::Kind::Double, 0, 0, value};
    return true;
}

namespace {

// Builds the document from the reader's events; numbers arrive as their text and are converted
// by jsonNumberValue, so each holds exactly the value its text names.
struct ExactNumbers {
    // The document being filled. Its own event methods push values on its internal stack, from
    // which Populate takes the finished root.
    rapidjson::Document& doc;

    bool Null() { return doc.Null(); }
    bool Bool(bool b) { return doc.Bool(b); }
    // Numbers are requested as text and so arrive at RawNumber; these typed events complete the
    // interface that the reader template is compiled against.
    bool Int(int i) { return doc.Int(i); }
    bool Uint(unsigned u) { return doc.Uint(u); }
    bool Int64(int64_t i) { return doc.Int64(i); }
    bool Uint64(uint64_t u) { return doc.Uint64(u); }
    bool Double(double d) { return std::isfinite(d) && doc.Double(d); }
    // The text is converted at once, so it need not outlive the call. Returning false makes the
    // reader stop with an error, which is how a number too large fails the whole parse.
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        JsonNumber number;
        if (!jsonNumberValue(text, length, number))
            return false;
        switch (number.kind) {
            case JsonNumber::Kind::Signed:
                // A value stored this way still answers IsInt when it fits an int, so callers need
                // not care which width was used.
                return doc.Int64(number.signedValue);
            case JsonNumber::Kind::Unsigned:
                return doc.Uint64(number.unsignedValue);
            case JsonNumber::Kind::Double:
                return doc.Double(number.doubleValue);
        }
        return false;
    }
    bool String(const char* s, rapidjson::SizeType length, bool copy) {
        return doc.String(s, length, copy);
    }
    bool StartObject() { return doc.StartObject(); }
    bool Key(const char* s, rapidjson::SizeType length, bool copy) {
        return doc.Key(s, length, copy);
    }
    bool EndObject(rapidjson::SizeType members) { return doc.EndObject(members); }
    bool StartArray() { return doc.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) { return doc.EndArray(elements); }
};

}  // namespace

bool parseJson(const std::string& text, rapidjson::Document& out) {
    // Clearing first gives the early return its null document and drops any earlier content.
    out.SetNull();
    if (!jsonNestingWithin(text))
        return false;
    bool parsed = false;
    // Populate returns the document, not a success flag, so the outcome is carried out through the
    // captured variable. A false return keeps Populate from taking a half-built value off the
    // stack.
    auto generate = [&text, &parsed](rapidjson::Document& doc) {
        rapidjson::MemoryStream bytes(text.data(), text.size());
        // This stream skips a UTF-8 byte order mark at the start of the text.
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(bytes);
        rapidjson::Reader reader;
        ExactNumbers handler{doc};
        parsed =
            !reader
                 .Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag>(
                     input, handler)
                 .IsError();
        return parsed;
    };
    out.Populate(generate);
    if (!parsed) {
        out.SetNull();
        return false;
    }
    return true;
}

namespace {

// Double hides the base method instead of overriding it. That suffices because Accept is a
// template and calls the method of the exact writer type it is given.
class ShortestDoubleWriter : public rapidjson::Writer<rapidjson::StringBuffer> {
public:
    using Writer::Writer;
    bool Double(double d) {
        if (!std::isfinite(d))
            return false;
        char text[32];
        const std::string shortest = engine::shortestFloatText(d);
        // Two places of the buffer stay reserved for the ".0" that may be appended below.
        if (shortest.empty() || shortest.size() > sizeof(text) - 2)
            return false;
        std::copy(shortest.begin(), shortest.end(), text);
        char* end = text + shortest.size();
        // The exponent is written without "+", as before (1.2e24).
        bool marked = false;
        // The text is compacted in place: out never gets ahead of c, so no character is
        // overwritten before it is read.
        char* out = text;
        for (const char* c = text; c != end; ++c) {
            if (*c == '.' || *c == 'e')
                marked = true;
            if (*c == '+')
                continue;
            *out++ = *c;
        }
        end = out;
        // 5 becomes 5.0, since a bare 5 would read back as an integer; 1e24 already carries its
        // mark.
        if (!marked) {
            *end++ = '.';
            *end++ = '0';
        }
        return RawValue(text, static_cast<std::size_t>(end - text), rapidjson::kNumberType);
    }
};

}  // namespace

std::string writeJson(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    ShortestDoubleWriter writer(buffer);
    // Accept stops at the first value that cannot be written; the partial buffer is then dropped.
    if (!value.Accept(writer))
        return {};
    return std::string(buffer.GetString(), buffer.GetSize());
}

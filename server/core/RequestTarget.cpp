/*
 * Turns the text after the base path into a ParsedCall and reads integers from its parameters.
 * parseCall cuts at raw slashes, matches the name segments against kForms and only then decodes
 * the remaining segments. Text that matches no form keeps Endpoint::Unknown, while a matched call
 * with a malformed escape or a wrong parameter count is still returned, so callers must check both
 * flags as well as the endpoint.
 */
#include "server/core/RequestTarget.h"

#include <cstdint>
#include <limits>

#include "framework/ZunCipher.h"

namespace server {

namespace {

struct EndpointForm {
    Endpoint endpoint;
    const char* name;
    size_t nameSegments;
    size_t params;
};

// The first matching row wins, so user/bind/nonce must stand before user/bind; otherwise its path
// would match the shorter name and "nonce" would become a parameter. nameSegments must equal the
// number of segments in the name.
constexpr EndpointForm kForms[] = {
    {Endpoint::ApplicationTime, "application/time/get", 3, 0},
    {Endpoint::ApplicationData, "application/data/get", 3, 2},
    {Endpoint::UserDataGet, "user/data/get", 3, 2},
    {Endpoint::UserDataSet, "user/data/set", 3, 2},
    {Endpoint::DailyLeaderboard, "daily/leaderboard/get", 3, 2},
    {Endpoint::UserBindNonce, "user/bind/nonce", 3, 3},
    {Endpoint::UserCreate, "user/create", 2, 1},
    {Endpoint::UserBind, "user/bind", 2, 3},
    {Endpoint::Leaderboard, "leaderboard/get", 2, 3},
    {Endpoint::DailyGet, "daily/get", 2, 0},
    {Endpoint::DailySubmit, "daily/submit", 2, 8},
    {Endpoint::ChallengeCreate, "challenge/create", 2, 11},
    {Endpoint::ChallengeGet, "challenge/get", 2, 2},
    {Endpoint::ChallengeSubmit, "challenge/submit", 2, 8},
};

// Empty pieces are kept, so "a//b" gives "a", "" and "b" and an empty parameter still holds its
// position. The views point into text, which must outlive them.
std::vector<std::string_view> splitSegments(std::string_view text) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        size_t slash = text.find('/', start);
        if (slash == std::string_view::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, slash - start));
        start = slash + 1;
    }
}

}  // namespace

const char* endpointName(Endpoint endpoint) {
    if (endpoint == Endpoint::Hello)
        return "hello";
    for (const auto& form : kForms) {
        if (form.endpoint == endpoint)
            return form.name;
    }
    return "unknown";
}

bool percentDecode(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // An escape cut off by the end of the text counts as malformed. "%2F" gives 2 * 16 + 15 =
        // 47, a slash.
        int high = i + 1 < text.size() ? hexDigitValue(text[i + 1]) : -1;
        int low = i + 2 < text.size() ? hexDigitValue(text[i + 2]) : -1;
        if (high < 0 || low < 0)
            return false;
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return true;
}

ParsedCall parseCall(std::string_view afterBase) {
    ParsedCall call;
    if (afterBase.empty() || afterBase.front() != '/')
        return call;
    std::vector<std::string_view> segments = splitSegments(afterBase.substr(1));
    // The shortest form needs the key, the app id and a name of two segments.
    if (segments.size() < 4)
        return call;
    call.apiKey = std::string(segments[0]);
    call.appId = std::string(segments[1]);
    for (const auto& form : kForms) {
        if (segments.size() < 2 + form.nameSegments)
            continue;
        std::string name;
        for (size_t i = 0; i < form.nameSegments; ++i) {
            if (i > 0)
                name.push_back('/');
            name.append(segments[2 + i]);
        }
        if (name != form.name)
            continue;
        call.endpoint = form.endpoint;
        for (size_t i = 2 + form.nameSegments; i < segments.size(); ++i) {
            std::string decoded;
            if (!percentDecode(segments[i], decoded))
                call.badEncoding = true;
            // A parameter that failed to decode is added too, holding what came before the bad
            // escape, so the count and positions stay right.
            call.params.push_back(std::move(decoded));
        }
        call.wrongParamCount = call.params.size() != form.params;
        return call;
    }
    return call;
}

bool parseDecimalInt(std::string_view text, int& out) {
    size_t i = 0;
    bool negative = false;
    if (!text.empty() && text[0] == '-') {
        negative = true;
        i = 1;
    }
    // Refuses "" and a lone "-". Ten digits are enough for any int and cannot overflow the 64-bit
    // value; longer text is refused even when it is only leading zeros.
    if (i == text.size() || text.size() - i > 10)
        return false;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return false;
    out = static_cast<int>(value);
    return true;
}

// On failure out keeps the integers read before the bad one; when first is past the end, the
// result is true with out empty.
bool parseDecimalInts(const std::vector<std::string>& params, size_t first, std::vector<int>& out) {
    out.clear();
    for (size_t i = first; i < params.size(); ++i) {
        int value = 0;
        if (!parseDecimalInt(params[i], value))
            return false;
        out.push_back(value);
    }
    return true;
}

}  // namespace server

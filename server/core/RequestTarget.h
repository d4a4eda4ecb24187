#pragma once

// Splitting a raw request target into the backend call and its parameters. The target is taken
// as sent (not percent-decoded), because the request hash covers it byte for byte and because a
// decoded "/" inside a parameter must not become a path separator.

#include <string>
#include <string_view>
#include <vector>

namespace server {

enum class Endpoint {
    Unknown,
    Hello,
    ApplicationTime,
    ApplicationData,
    UserCreate,
    UserBind,
    UserBindNonce,
    UserDataGet,
    UserDataSet,
    Leaderboard,
    DailyGet,
    DailySubmit,
    DailyLeaderboard,
    ChallengeCreate,
    ChallengeGet,
    ChallengeSubmit,
};

// The path name of an endpoint ("user/data/set"); "unknown" for Unknown.
const char* endpointName(Endpoint endpoint);

struct ParsedCall {
    Endpoint endpoint = Endpoint::Unknown;
    std::string apiKey;               // first segment after the base path
    std::string appId;                // second segment
    std::vector<std::string> params;  // percent-decoded
    bool badEncoding = false;         // a parameter held a malformed "%" escape
    bool wrongParamCount = false;
};

// Decodes "%" followed by two hex digits (either case); false for a "%" without them.
bool percentDecode(std::string_view text, std::string& out);

// Parses the part of a target after the base path: "/<apiKey>/<appId>/<path>/<param>...".
ParsedCall parseCall(std::string_view afterBase);

// Strict decimal integer in the int range ("-" allowed, no sign "+", no spaces).
bool parseDecimalInt(std::string_view text, int& out);
// Every parameter from `first` on as such an integer; false at the first that is not one.
bool parseDecimalInts(const std::vector<std::string>& params, size_t first, std::vector<int>& out);

}  // namespace server

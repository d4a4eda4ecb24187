#pragma once

// Signing a backend call as a pure function of the settings and the call: no state is kept or
// changed, so a call can be signed anywhere (the request builder, tests, the backend's checks)
// and signing one never disturbs another.

#include <cstdint>
#include <string>
#include <vector>

// The backend's address and the keys of the build's settings that a call is signed with.
struct BackendKeys {
    std::string apiUrl;
    std::string apiKey;
    int appId = 0;
    std::string appSecretKey;
};

// One signed call: its URL, the request hash and, for a call about a player who holds a
// secret, the player's own hash (otherwise empty). Hashes are 40 lower-case hex digits.
struct SignedCall {
    std::string url;
    std::string hash;
    std::string playerHash;
};

// The URL of a call: api URL + "/" + api key + "/" + app id + "/" + path, then "/" + each
// parameter percent-encoded (letters and digits kept, so no parameter can add a segment).
std::string backendUrl(const BackendKeys& keys, const std::string& path,
                       const std::vector<std::string>& params);

// HMAC-SHA1 under key of url followed immediately by postData.
std::string signedHash(const std::string& key, const std::string& url, const std::string& postData);

// A player's timed signature of a call: time (Unix seconds), ":" and the HMAC-SHA1 under the
// player's secret of "t=" + time + "\n" + url + postData. The backend refuses a time far from
// its own clock, so a captured call cannot be replayed later.
std::string timedPlayerHash(const std::string& secret, const std::string& url,
                            const std::string& postData, int64_t time);

// The URL and the hashes of a call: the request hash under the app secret key over URL and
// post data, and the player's hash under playerSecret, timed at `time` (untimed, over the
// same text as the request hash, when time is 0, as older games sign).
SignedCall signBackendCall(const BackendKeys& keys, const std::string& path,
                           const std::vector<std::string>& params, const std::string& postData,
                           const std::string& playerSecret, int64_t time = 0);

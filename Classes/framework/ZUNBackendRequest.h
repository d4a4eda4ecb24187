#pragma once

// One signed backend call, the way every record sends it: path, parameters and post data go to
// ZUNApiService, the URL is built, the request hash (over URL and post data) is computed, and
// the request leaves through the platform side with the hash header. A call for a player who
// holds a secret carries the player's own timed hash as a second header. The answer comes back
// under the same tag and is checked with checkBackendAnswer. Returns the hash prefix the backend
// signs the answer with (the request hash, then ":" and the time for a timed call), so an answer
// can be told from another one of the same tag.

#include <string>
#include <vector>

std::string sendBackendRequest(const std::string& tag, const std::string& path,
                               const std::vector<std::string>& params,
                               const std::string& postData = {},
                               const std::string& playerSecret = {});

// What to do with a backend answer.
enum class ZUNAnswer {
    Accepted,       // an answer to a call of ours with this tag (a failure keeps its code)
    Rejected,       // a successful answer whose hash does not prove it answers such a call
    Resent,         // the backend's clock differs from the device's: the clock is corrected
                    // and the call sent once more; this answer is dropped
    PlayerRefused,  // the backend refused the player's signature (another device holds the
                    // player's secret)
    UnknownPlayer,  // the backend holds no player of this id (its data were reset or restored
                    // from before the player was made)
};

// Matches an answer with the call it answers (the hash prefix the backend signed with) and
// checks its hash, forgetting the call. An answer with code 0 must match and verify; a failed
// one (no answer, or an HTTP error status) forgets the oldest call of the tag when it does not
// match.
ZUNAnswer checkBackendAnswer(const std::string& tag, int code, const std::string& body,
                             const std::string& headers, const std::string& hashPrefix);

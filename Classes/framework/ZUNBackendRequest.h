#pragma once

// One signed backend call, the way every record sends it: path, parameters and post data go to
// ZUNApiService, the URL is built, the request hash (over URL and post data) is computed, and
// the request leaves through the platform side with the hash header. A call for a player who
// holds a secret carries the player's own hash as a second header. The answer comes back under
// the same tag. Returns the request hash, which the backend hands back as the answer's hash
// prefix, so an answer can be told from another one of the same tag.

#include <string>
#include <vector>

std::string sendBackendRequest(const std::string& tag, const std::string& path,
                               const std::vector<std::string>& params,
                               const std::string& postData = {},
                               const std::string& playerSecret = {});

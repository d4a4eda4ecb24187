#pragma once

// Comparison of secret texts (request and response hashes) whose running time does not depend on
// where the texts differ.

#include <string_view>

namespace server {

// True when both texts are equal. Every byte of `expected` is visited whatever `given` holds, so
// the time taken depends only on the length of `expected`.
bool constantTimeEquals(std::string_view expected, std::string_view given);

}  // namespace server

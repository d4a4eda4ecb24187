#pragma once

// Unpredictable values from the operating system: response hash prefixes and user ids.

#include <string>

namespace server {

// n bytes from the kernel's random source; empty when it fails.
std::string randomBytes(size_t n);

// 40 lower-case hex digits (20 random bytes); empty when the random source fails.
std::string randomHexToken();

// A user id in 1 .. 2^31-1 that does not reveal how many users exist; 0 when the random source
// fails.
int randomUserId();

}  // namespace server

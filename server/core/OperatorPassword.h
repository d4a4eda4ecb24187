#pragma once

// The console's operator password, kept only as a salted slow hash: PBKDF2 with HMAC-SHA-256
// (OpenSSL), a random 16-byte salt and many iterations, written as
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".

#include <string>
#include <string_view>

namespace server {

constexpr int kPasswordIterations = 600000;
// Shortest password set-password accepts.
constexpr size_t kMinPasswordLength = 10;

// The stored form of a password; empty when the random source or the hash fails.
std::string hashPassword(std::string_view password, int iterations = kPasswordIterations);

// True when `password` matches the stored form. A stored text that is not in the form above
// (or asks for an absurd number of iterations) matches nothing. The comparison of the hashes
// takes the same time wherever they differ.
bool verifyPassword(std::string_view password, std::string_view stored);

}  // namespace server

/*
 * Derives a slow hash from a password and checks a password against a stored one. hashPassword
 * draws a fresh salt and writes scheme, iterations, salt and hash joined by dollar signs;
 * verifyPassword splits that text, repeats the derivation with the stored salt and iterations, and
 * compares.
 */
#include "server/core/OperatorPassword.h"

#include <openssl/evp.h>

#include <vector>

#include "framework/ZunCipher.h"
#include "server/core/ConstantTime.h"
#include "server/core/Random.h"
#include "server/core/RequestTarget.h"

namespace server {

namespace {

constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;
// Bounds the work a stored text can ask of verifyPassword, and keeps hashPassword from writing one
// that verification would refuse.
constexpr int kMaxIterations = 10000000;
constexpr const char* kScheme = "pbkdf2-sha256";

// Takes lowercase digits only, as hashPassword writes them; 4f gives byte 79. On a bad digit out
// may be partly filled.
bool fromHex(std::string_view hex, std::string& out) {
    auto digit = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    if (hex.size() % 2 != 0)
        return false;
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        int high = digit(hex[i]);
        int low = digit(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        out.push_back(static_cast<char>(high * 16 + low));
    }
    return true;
}

bool derive(std::string_view password, const std::string& salt, int iterations, std::string& out) {
    out.assign(kHashBytes, '\0');
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                             reinterpret_cast<const unsigned char*>(salt.data()),
                             static_cast<int>(salt.size()), iterations, EVP_sha256(),
                             static_cast<int>(out.size()),
                             reinterpret_cast<unsigned char*>(out.data())) == 1;
}

// Keeps empty parts, so a$$b gives three and a misplaced separator changes the count. The views
// point into text.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

}  // namespace

std::string hashPassword(std::string_view password, int iterations) {
    std::string salt = randomBytes(kSaltBytes);
    std::string hash;
    // A short salt means the random source failed; the empty result stands for every failure.
    if (salt.size() != kSaltBytes || iterations < 1 || iterations > kMaxIterations ||
        !derive(password, salt, iterations, hash))
        return {};
    return std::string(kScheme) + "$" + std::to_string(iterations) + "$" + lowerHex(salt) + "$" +
           lowerHex(hash);
}

bool verifyPassword(std::string_view password, std::string_view stored) {
    std::vector<std::string_view> parts = split(stored, '$');
    int iterations = 0;
    std::string salt;
    std::string expected;
    // Each part is checked before the derivation runs, so a malformed text costs no hashing.
    if (parts.size() != 4 || parts[0] != kScheme || !parseDecimalInt(parts[1], iterations) ||
        iterations < 1 || iterations > kMaxIterations || !fromHex(parts[2], salt) || salt.empty() ||
        !fromHex(parts[3], expected) || expected.size() != kHashBytes)
        return false;
    std::string actual;
    if (!derive(password, salt, iterations, actual))
        return false;
    return constantTimeEquals(expected, actual);
}

}  // namespace server

#include "server/core/Hmac.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "framework/ZunCipher.h"

namespace server {

std::string hmacSha1Hex(std::string_view key, std::string_view message) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // The one-shot form takes no context and fails only when out of memory.
    if (HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
             reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest,
             &size) == nullptr)
        return {};
    return lowerHex(std::string_view(reinterpret_cast<const char*>(digest), size));
}

}  // namespace server

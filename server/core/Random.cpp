/*
 * Fills strings from the kernel's getrandom and shapes them into hex tokens and positive ids,
 * reporting failure as an empty string or 0 that callers must check.
 */
#include "server/core/Random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "framework/ZunCipher.h"

namespace server {

std::string randomBytes(size_t n) {
    std::string out(n, '\0');
    size_t filled = 0;
    while (filled < n) {
        // The kernel may deliver fewer bytes than asked, so each pass continues after those
        // already filled.
        ssize_t got = getrandom(out.data() + filled, n - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return {};
        }
        filled += static_cast<size_t>(got);
    }
    return out;
}

std::string randomHexToken() {
    std::string bytes = randomBytes(20);
    return bytes.empty() ? std::string() : lowerHex(bytes);
}

int randomUserId() {
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string bytes = randomBytes(4);
        if (bytes.size() != 4)
            return 0;
        uint32_t value = 0;
        std::memcpy(&value, bytes.data(), 4);
        // Clearing the top bit keeps the int from going negative: 0x80000005 becomes 5.
        value &= 0x7fffffffu;
        if (value != 0)
            return static_cast<int>(value);
    }
    return 0;
}

}  // namespace server

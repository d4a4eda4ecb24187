#include "server/core/ConstantTime.h"

#include <cstddef>

namespace server {

bool constantTimeEquals(std::string_view expected, std::string_view given) {
    // Differences are accumulated with OR, never branched on; a length difference is folded in
    // the same way and a shorter `given` is read as zero bytes.
    unsigned diff = expected.size() == given.size() ? 0u : 1u;
    for (size_t i = 0; i < expected.size(); ++i) {
        unsigned char g = i < given.size() ? static_cast<unsigned char>(given[i]) : 0u;
        diff |= static_cast<unsigned char>(expected[i]) ^ g;
    }
    return diff == 0;
}

}  // namespace server

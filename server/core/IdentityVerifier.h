#pragma once

// What proves a game-service id to the backend: a platform's check of an identity token. The
// desktop's sandbox game service signs tokens with Ed25519 (SandboxIdentityVerifier); a phone's
// game service is checked by another implementation of the same interface.

#include <cstdint>
#include <string>

#include "framework/IdentityToken.h"

namespace server {

// Longest a token may be valid for from the moment it is checked.
constexpr int64_t kMaxIdentityTokenSeconds = 600;

class IdentityVerifier {
public:
    virtual ~IdentityVerifier() = default;

    // True when the token is the game service's proof, for this game, of claim.playerId, and is
    // still valid at `now` (Unix seconds); claim then holds what it proves. False for anything
    // else, claim untouched.
    virtual bool verify(const std::string& token, int64_t now, IdentityClaim& claim) const = 0;
};

}  // namespace server

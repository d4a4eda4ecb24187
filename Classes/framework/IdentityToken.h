#pragma once

// The identity token a game service signs when the backend asks it to prove who is signed in:
// the game-service player id, the game's id at the service, the nonce the backend gave and the
// token's expiry (Unix seconds). The game passes the token from the platform side to "user/bind"
// unchanged; the backend verifies it against the service's public key. Shared as source by the
// desktop's sandbox game service (which signs) and the backend (which verifies).
//
// Form: a compact JSON object {"player":..,"game":..,"nonce":..,"expires":..,"signature":..},
// the signature being Ed25519 over identitySignedText, as 128 lower-case hex digits.

#include <cstdint>
#include <string>

struct IdentityClaim {
    std::string playerId;
    std::string gameId;
    std::string nonce;
    int64_t expires = 0;
};

// The exact bytes the signature covers: a fixed label and the four fields, one per line.
std::string identitySignedText(const IdentityClaim& claim);

// The token text of a claim and its signature (hex).
std::string writeIdentityToken(const IdentityClaim& claim, const std::string& signatureHex);

// Reads a token text; false when it is not an object with the five members of their types or is
// larger than any token (4 KB).
bool readIdentityToken(const std::string& text, IdentityClaim& claim, std::string& signatureHex);

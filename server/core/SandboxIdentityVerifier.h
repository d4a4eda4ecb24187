#pragma once

// Checks the identity tokens of the desktop's sandbox game service: Ed25519 signatures (OpenSSL)
// under the sandbox's public key, for one game id.

#include <memory>
#include <string>

#include "server/core/IdentityVerifier.h"

namespace server {

class SandboxIdentityVerifier : public IdentityVerifier {
public:
    // Null with a message (naming no key) when the key is not 64 hex digits of an Ed25519
    // public key or the game id is empty.
    static std::unique_ptr<SandboxIdentityVerifier> create(const std::string& publicKeyHex,
                                                           const std::string& gameId,
                                                           std::string& error);
    ~SandboxIdentityVerifier() override;

    bool verify(const std::string& token, int64_t now, IdentityClaim& claim) const override;

private:
    SandboxIdentityVerifier(void* key, std::string gameId)
        : _key(key), _gameId(std::move(gameId)) {}

    void* _key;  // EVP_PKEY
    std::string _gameId;
};

}  // namespace server

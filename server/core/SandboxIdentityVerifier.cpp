/*
 * Checks signed identity tokens against one public key and one game id. create validates both
 * before an object exists, so verify can rely on them. verify tests the token's fields first, then
 * the signature over the text that identitySignedText builds from those same fields, and writes
 * claim only when everything passed.
 */
#include "server/core/SandboxIdentityVerifier.h"

#include <openssl/evp.h>

#include "framework/ZunCipher.h"

namespace server {

namespace {

constexpr size_t kEd25519KeyBytes = 32;
constexpr size_t kEd25519SignatureBytes = 64;

}  // namespace

std::unique_ptr<SandboxIdentityVerifier> SandboxIdentityVerifier::create(
    const std::string& publicKeyHex, const std::string& gameId, std::string& error) {
    std::string raw;
    if (!decodeHex(publicKeyHex, raw) || raw.size() != kEd25519KeyBytes) {
        error = "the sandbox game service's public key must be 64 hex digits";
        return nullptr;
    }
    if (gameId.empty()) {
        error = "the sandbox game service's game id is empty";
        return nullptr;
    }
    EVP_PKEY* key = EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
    if (key == nullptr) {
        error = "the sandbox game service's public key is not an Ed25519 key";
        return nullptr;
    }
    // The new object takes over the key and frees it in its destructor.
    return std::unique_ptr<SandboxIdentityVerifier>(new SandboxIdentityVerifier(key, gameId));
}

SandboxIdentityVerifier::~SandboxIdentityVerifier() {
    EVP_PKEY_free(static_cast<EVP_PKEY*>(_key));
}

bool SandboxIdentityVerifier::verify(const std::string& token, int64_t now,
                                     IdentityClaim& claim) const {
    IdentityClaim read;
    std::string signatureHex;
    std::string signature;
    // A token expiring exactly at now is already refused: with now at 1000, 1001 is the earliest
    // accepted expiry. The upper bound is inclusive.
    if (!readIdentityToken(token, read, signatureHex) || read.gameId != _gameId ||
        read.playerId.empty() || read.nonce.empty() || read.expires <= now ||
        read.expires > now + kMaxIdentityTokenSeconds || !decodeHex(signatureHex, signature) ||
        signature.size() != kEd25519SignatureBytes)
        return false;
    const std::string text = identitySignedText(read);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    bool ok =
        context != nullptr &&
        EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, static_cast<EVP_PKEY*>(_key)) ==
            1 &&
        EVP_DigestVerify(context, reinterpret_cast<const unsigned char*>(signature.data()),
                         signature.size(), reinterpret_cast<const unsigned char*>(text.data()),
                         text.size()) == 1;
    EVP_MD_CTX_free(context);
    if (ok)
        claim = read;
    return ok;
}

}  // namespace server

#pragma once

// A local game service: signing in gives a player whose id is generated once and kept in the
// writable directory ("sandbox_player_id.txt"). The display name is the one the player chose
// (--gs-name NAME, kept in "sandbox_player_name.txt"), else "Player " and four hex digits of the
// id; the account's login name is never shown. The outcome can be forced for testing by hand
// (--gs-fail gives -142, --gs-cancel -143).
//
// Identity tokens: the service signs the signed-in player's id, the game's id, the backend's
// nonce and an expiry with Ed25519 (OpenSSL), under the private key of its settings file
// (config/gameservice-sandbox.json: "gameId", "privateKey" as 64 hex digits); the backend holds
// the public key.

#include <cstdint>
#include <functional>
#include <string>
#include "framework/ResultCodes.h"

#include "framework/IdentityToken.h"

namespace GameServiceCodes {
inline constexpr int kSignedIn = ResultCode::SignedIn;
inline constexpr int kFailed = ResultCode::SignInFailed;
inline constexpr int kCancelled = ResultCode::SignInCancelled;
}  // namespace GameServiceCodes

class SandboxGameService {
public:
    using Log = std::function<void(const std::string&)>;

    // chosenName, when not empty, becomes the player's kept display name.
    SandboxGameService(std::string directory, int forcedOutcome, Log log,
                       std::string settingsFile = {}, std::string chosenName = {});

    // The code to report: -141 when signed in (the player is then known), otherwise the forced
    // failure, or -142 when the player id cannot be kept.
    int signIn();
    int isSigned() const { return _signed ? 1 : 0; }
    std::string getPlayerId() const { return _signed ? _playerId : std::string(); }
    std::string getPlayerName() const { return _signed ? _playerName : std::string(); }

    // The signed-in player's token over nonce, valid for kTokenSeconds from now (Unix
    // seconds); empty (with a log line) when not signed in or the settings hold no usable key.
    std::string identityToken(const std::string& nonce, int64_t now) const;
    static constexpr int64_t kTokenSeconds = 300;
    // The token of a claim signed with an Ed25519 private key (64 hex digits); empty when the key
    // is unusable.
    static std::string signIdentityToken(const IdentityClaim& claim,
                                         const std::string& privateKeyHex);

private:
    bool loadOrCreatePlayerId();
    std::string loadPlayerName();

    std::string _directory;
    int _forcedOutcome;
    Log _log;
    std::string _settingsFile;
    std::string _chosenName;
    bool _signed = false;
    std::string _playerId;
    std::string _playerName;
};

#pragma once

// A local game service: signing in gives a player whose id is generated once and kept in the
// writable directory ("sandbox_player_id.txt") and whose display name is the account's user
// name. The outcome can be forced for testing by hand (--gs-fail gives -142, --gs-cancel -143).

#include <functional>
#include <string>
#include "framework/ResultCodes.h"

namespace GameServiceCodes {
inline constexpr int kSignedIn = ResultCode::SignedIn;
inline constexpr int kFailed = ResultCode::SignInFailed;
inline constexpr int kCancelled = ResultCode::SignInCancelled;
}  // namespace GameServiceCodes

class SandboxGameService {
public:
    using Log = std::function<void(const std::string&)>;

    SandboxGameService(std::string directory, int forcedOutcome, Log log);

    // The code to report: -141 when signed in (the player is then known), otherwise the forced
    // failure, or -142 when the player id cannot be kept.
    int signIn();
    int isSigned() const { return _signed ? 1 : 0; }
    std::string getPlayerId() const { return _signed ? _playerId : std::string(); }
    std::string getPlayerName() const { return _signed ? _playerName : std::string(); }

    // The account's user name ("player" when it cannot be found).
    static std::string accountUserName();

private:
    bool loadOrCreatePlayerId();

    std::string _directory;
    int _forcedOutcome;
    Log _log;
    bool _signed = false;
    std::string _playerId;
    std::string _playerName;
};

#pragma once

// The backend's calls, independent of the HTTP library: verifies the signed request, routes it,
// runs the handler against the storage and signs the answer.
//
// Request: target = base path + "/" + API key + "/" + app id + "/" + path + "/" + params, header
// "X-Zun-Hash" = HMAC-SHA1 (hex) under the secret key of the signed base URL + the target after
// the base path + the body. The reachability check (base path + "/hello") is not signed.
//
// Players: user/create hands out a per-player secret ("_user_secret" in its data); calls naming
// a uid whose stored user has a secret must carry "X-Zun-Player-Hash" made with that secret:
// "<unix seconds>:" + HMAC-SHA1 (hex) of "t=<unix seconds>\n" followed by the text "X-Zun-Hash"
// signs. A time more than kPlayerClockSkewSeconds off the server's clock is refused (-425, with
// the server's "time" in the data), so a captured call cannot be replayed later. The older form,
// the bare HMAC-SHA1 of the text "X-Zun-Hash" signs, is accepted until the server's setting turns
// it off. The answer to a timed call has the request hash followed by ":" and the time as its
// hash prefix, so the answer belongs to that one request.
//
// Binding a game-service id ("user/bind", POST) needs the game service's identity token over a
// nonce from "user/bind/nonce" (same parameters). The nonce is tied to the uid, the id and the
// id's binding as it stands, so it serves once. An id bound to another player hands that player
// to the caller with a new secret (the other device is then refused until it proves the id
// again). A user created before secrets existed gets one with its next upload when no id is
// bound to it, otherwise only with a proven bind.
//
// Response: a JSON object {"error": 0 or a negative code, "message": optional text, "data": ...}.
// It carries a hash prefix (the request's verified hash, or a random token when the request was
// not verified) and "X-Zun-Hash" = HMAC-SHA1 (hex) under the secret key of prefix + body.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "server/core/ApiCounters.h"
#include "server/core/ApplicationCache.h"
#include "server/core/BackendKeys.h"
#include "server/core/IdentityVerifier.h"
#include "server/core/Logger.h"
#include "server/core/Random.h"
#include "server/core/RateLimiter.h"
#include "server/core/RequestMetrics.h"
#include "server/core/RequestTarget.h"
#include "server/core/Storage.h"

namespace server {

// Error codes of the "error" member; the HTTP status is the same number without the sign.
constexpr int kErrorBadRequest = -400;
constexpr int kErrorIdentity = -401;  // a bind whose game-service id is not proven
constexpr int kErrorBadSignature = -403;
constexpr int kErrorNotFound = -404;
constexpr int kErrorAlreadySubmitted = -409;  // a daily result other than the day's first
constexpr int kErrorExpired = -410;           // a challenge older than its lifetime
constexpr int kErrorTooLarge = -413;
constexpr int kErrorClockSkew = -425;  // a player's call timed too far from the server's clock
constexpr int kErrorTooManyRequests = -429;
constexpr int kErrorStorage = -500;
constexpr int kErrorMaintenance = -503;

// New users one address may create per minute.
constexpr int kUserCreatesPerMinute = 10;
// Daily submissions (retries included) one player, and one address, may send per minute.
constexpr int kDailySubmitsPerPlayerPerMinute = 10;
constexpr int kDailySubmitsPerAddressPerMinute = 60;
// Challenge codes one player, and one address, may enter per minute: few enough that codes
// cannot be found by trying them.
constexpr int kChallengeEntriesPerPlayerPerMinute = 10;
constexpr int kChallengeEntriesPerAddressPerMinute = 30;
// Challenges made and results sent (retries included) per minute of one player and one address.
constexpr int kChallengeWritesPerPlayerPerMinute = 10;
constexpr int kChallengeWritesPerAddressPerMinute = 60;
// How far the time of a player's call may be from the server's clock.
constexpr int64_t kPlayerClockSkewSeconds = 300;
// How long a bind nonce serves.
constexpr int64_t kBindNonceSeconds = 300;

struct ApiRequest {
    std::string method;  // "GET" or "POST"
    std::string target;  // raw request target, not decoded
    std::string hash;    // value of the "X-Zun-Hash" header; empty when absent
    std::string body;
    std::string playerHash;     // value of the "X-Zun-Player-Hash" header; empty when absent
    std::string clientAddress;  // the sender's address, for the limit on new users
};

struct ApiResponse {
    int status = 200;
    std::string body;
    std::string hashPrefix;  // sent as "X-Zun-Hash-Prefix"
    std::string hash;        // sent as "X-Zun-Hash"
};

class BackendApi {
public:
    BackendApi(BackendKeys keys, Storage& storage, Logger& log)
        : _keys(std::move(keys)), _storage(storage), _log(log) {}

    // Answers one request and counts it in the metrics.
    ApiResponse handle(const ApiRequest& request);

    // A signed error answer, for failures found outside handle (oversized body, unknown method).
    ApiResponse errorResponse(int error, const std::string& message) const;

    const BackendKeys& keys() const { return _keys; }
    // The last minute's requests, errors and handling times, for the operator's live view.
    const RequestMetrics& metrics() const { return _metrics; }
    // Totals since the start, for the metrics page.
    const ApiCounters& counters() const { return _counters; }

    // The clock the daily board's days follow (Unix seconds); the system clock unless set.
    void setClock(std::function<int64_t()> now) { _now = std::move(now); }

    // New users one address may create per minute (kUserCreatesPerMinute unless set).
    void setUserCreateLimit(int perMinute) { _userCreates.setLimit(perMinute); }
    // Daily submissions per minute of one player and of one address (the constants above
    // unless set).
    void setDailySubmitLimits(int perPlayer, int perAddress) {
        _dailySubmitsByPlayer.setLimit(perPlayer);
        _dailySubmitsByAddress.setLimit(perAddress);
    }

    // Challenge codes entered, and challenges made or results sent, per minute of one player
    // and of one address (the constants above unless set).
    void setChallengeLimits(int entriesPerPlayer, int entriesPerAddress, int writesPerPlayer,
                            int writesPerAddress) {
        _challengeEntriesByPlayer.setLimit(entriesPerPlayer);
        _challengeEntriesByAddress.setLimit(entriesPerAddress);
        _challengeWritesByPlayer.setLimit(writesPerPlayer);
        _challengeWritesByAddress.setLimit(writesPerAddress);
    }

    // The check of game-service identity tokens; without one every bind is refused.
    void setIdentityVerifier(std::unique_ptr<IdentityVerifier> verifier) {
        _identity = std::move(verifier);
    }
    // Whether player calls signed without a time (older games) are still served (true unless
    // set).
    void setAcceptUntimedPlayerCalls(bool accept) { _acceptUntimed = accept; }

private:
    // A request's id for its log lines: this process's random prefix and a running count, so
    // that ids of several instances do not collide.
    std::string nextRequestId();
    // Sets endpoint once the call is known (Unknown before).
    ApiResponse route(const ApiRequest& request, Endpoint& endpoint);
    friend class DailyApi;
    friend class ChallengeApi;

    ApiResponse sign(int status, std::string body, std::string prefix) const;
    ApiResponse success(const std::string& dataJson, const std::string& prefix,
                        const std::string& message = {}) const;
    ApiResponse failure(int error, const std::string& message, const std::string& prefix) const;

    // What a call naming a player proves: the text "X-Zun-Hash" covers and the player's hash,
    // with its time when the call is timed.
    struct PlayerProof {
        std::string signedText;
        std::string hash;
        bool timed = false;
        int64_t time = 0;
    };
    static PlayerProof readPlayerProof(std::string signedText, const std::string& header);
    enum class PlayerCheck { Signed, Refused, ClockOff };
    // Signed when the user has no secret yet or the proof is made with it (in time, or in the
    // untimed form while that is accepted).
    PlayerCheck checkPlayer(const StoredUser& user, const PlayerProof& proof) const;
    // The answer to a call refused by checkPlayer.
    ApiResponse playerRefusal(PlayerCheck check, const std::string& prefix) const;
    // The stored user, Ok only when the call is signed by it; the failure to answer otherwise.
    bool readSignedUser(int uid, const PlayerProof& proof, const std::string& prefix,
                        StoredUser& user, ApiResponse& refusal);
    // Refused or ClockOff when a daily call names a stored player whose secret did not sign it.
    PlayerCheck dailyPlayerSigned(const ParsedCall& call, const PlayerProof& proof);
    // A challenge call: the player must be stored and must have signed it; within the limits.
    ApiResponse challenge(const ParsedCall& call, const PlayerProof& proof,
                          const std::string& clientAddress, const std::string& prefix);
    // A new secret for a user without one, stored; empty when it has one or on failure.
    std::string issueSecret(const StoredUser& user);

    // Who holds a game-service id now: the owner (uid 0 when the id is unbound).
    bool readBinding(const std::string& type, const std::string& id, StoredUser& owner,
                     StorageStatus& status);
    // The nonce's check value for a uid, an id and the id's binding as it stands.
    std::string bindNonceMac(int uid, const std::string& type, const std::string& id,
                             const std::string& random, int64_t expires,
                             const StoredUser& owner) const;
    bool bindNonceValid(const std::string& nonce, int uid, const std::string& type,
                        const std::string& id, const StoredUser& owner) const;
    int64_t now() const;

    bool inMaintenance();
    ApiResponse hello(const std::string& prefix);
    ApiResponse applicationTime(const std::string& prefix);
    ApiResponse applicationData(const std::string& prefix);
    ApiResponse userCreate(const std::string& prefix);
    ApiResponse userBindNonce(int uid, const std::string& type, const std::string& id,
                              const std::string& prefix);
    ApiResponse userBind(int uid, const std::string& type, const std::string& id,
                         const std::string& token, const PlayerProof& proof,
                         const std::string& prefix);
    ApiResponse userDataGet(int uid, const PlayerProof& proof, const std::string& prefix);
    ApiResponse userDataSet(int uid, int version, const std::string& body, const PlayerProof& proof,
                            const std::string& prefix);
    ApiResponse leaderboard(int uid, int trophies, int gamesPlayed, const PlayerProof& proof,
                            const std::string& prefix);

    // An unnamed player's leaderboard name: "Player " and four hex digits derived from the id
    // under the secret key, so that ids never appear in answers about other players.
    std::string anonymousName(int uid) const;

    BackendKeys _keys;
    Storage& _storage;
    Logger& _log;
    ApplicationCache _application{_storage};
    RateLimiter _userCreates{kUserCreatesPerMinute, std::chrono::minutes(1)};
    RateLimiter _dailySubmitsByPlayer{kDailySubmitsPerPlayerPerMinute, std::chrono::minutes(1)};
    RateLimiter _dailySubmitsByAddress{kDailySubmitsPerAddressPerMinute, std::chrono::minutes(1)};
    RateLimiter _challengeEntriesByPlayer{kChallengeEntriesPerPlayerPerMinute,
                                          std::chrono::minutes(1)};
    RateLimiter _challengeEntriesByAddress{kChallengeEntriesPerAddressPerMinute,
                                           std::chrono::minutes(1)};
    RateLimiter _challengeWritesByPlayer{kChallengeWritesPerPlayerPerMinute,
                                         std::chrono::minutes(1)};
    RateLimiter _challengeWritesByAddress{kChallengeWritesPerAddressPerMinute,
                                          std::chrono::minutes(1)};
    RequestMetrics _metrics;
    ApiCounters _counters;
    std::string _requestIdPrefix = randomHexToken().substr(0, 8);
    std::atomic<uint64_t> _requestCount{0};
    std::function<int64_t()> _now;
    std::unique_ptr<IdentityVerifier> _identity;
    bool _acceptUntimed = true;
};

}  // namespace server

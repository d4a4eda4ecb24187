#pragma once

// The backend's calls, independent of the HTTP library: verifies the signed request, routes it,
// runs the handler against the storage and signs the answer.
//
// Request: target = base path + "/" + API key + "/" + app id + "/" + path + "/" + params, header
// "X-Zun-Hash" = HMAC-SHA1 (hex) under the secret key of the signed base URL + the target after
// the base path + the body. The reachability check (base path + "/hello") is not signed.
//
// Players: user/create hands out a per-player secret ("_user_secret" in its data); calls naming
// a uid whose stored user has a secret must carry "X-Zun-Player-Hash" = HMAC-SHA1 (hex) under
// that secret of the same text as "X-Zun-Hash". A user created before secrets existed gets one
// in the answer to its next user/bind or user/data/set.
//
// Response: a JSON object {"error": 0 or a negative code, "message": optional text, "data": ...}.
// It carries a hash prefix (the request's verified hash, or a random token when the request was
// not verified) and "X-Zun-Hash" = HMAC-SHA1 (hex) under the secret key of prefix + body.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "server/core/ApiCounters.h"
#include "server/core/ApplicationCache.h"
#include "server/core/BackendKeys.h"
#include "server/core/Logger.h"
#include "server/core/Random.h"
#include "server/core/RateLimiter.h"
#include "server/core/RequestMetrics.h"
#include "server/core/RequestTarget.h"
#include "server/core/Storage.h"

namespace server {

// Error codes of the "error" member; the HTTP status is the same number without the sign.
constexpr int kErrorBadRequest = -400;
constexpr int kErrorBadSignature = -403;
constexpr int kErrorNotFound = -404;
constexpr int kErrorAlreadySubmitted = -409;  // a daily result other than the day's first
constexpr int kErrorTooLarge = -413;
constexpr int kErrorTooManyRequests = -429;
constexpr int kErrorStorage = -500;
constexpr int kErrorMaintenance = -503;

// New users one address may create per minute.
constexpr int kUserCreatesPerMinute = 10;
// Daily submissions (retries included) one player, and one address, may send per minute.
constexpr int kDailySubmitsPerPlayerPerMinute = 10;
constexpr int kDailySubmitsPerAddressPerMinute = 60;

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

private:
    // A request's id for its log lines: this process's random prefix and a running count, so
    // that ids of several instances do not collide.
    std::string nextRequestId();
    // Sets endpoint once the call is known (Unknown before).
    ApiResponse route(const ApiRequest& request, Endpoint& endpoint);
    friend class DailyApi;

    ApiResponse sign(int status, std::string body, std::string prefix) const;
    ApiResponse success(const std::string& dataJson, const std::string& prefix,
                        const std::string& message = {}) const;
    ApiResponse failure(int error, const std::string& message, const std::string& prefix) const;

    // What a call naming a player proves: the text both hashes cover and the player's hash.
    struct PlayerProof {
        std::string signedText;
        std::string hash;
    };
    // True when the user has no secret yet or the proof's hash is made with it.
    bool playerSigned(const StoredUser& user, const PlayerProof& proof) const;
    // The stored user, Ok only when the call is signed by it; the failure to answer otherwise.
    bool readSignedUser(int uid, const PlayerProof& proof, const std::string& prefix,
                        StoredUser& user, ApiResponse& refusal);
    // False when a daily call names a stored player whose secret did not sign it.
    bool dailyPlayerSigned(const ParsedCall& call, const PlayerProof& proof);
    // A new secret for a user without one, stored; empty when it has one or on failure.
    std::string issueSecret(const StoredUser& user);

    bool inMaintenance();
    ApiResponse hello(const std::string& prefix);
    ApiResponse applicationTime(const std::string& prefix);
    ApiResponse applicationData(const std::string& prefix);
    ApiResponse userCreate(const std::string& prefix);
    ApiResponse userBind(int uid, const std::string& type, const std::string& id,
                         const PlayerProof& proof, const std::string& prefix);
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
    RequestMetrics _metrics;
    ApiCounters _counters;
    std::string _requestIdPrefix = randomHexToken().substr(0, 8);
    std::atomic<uint64_t> _requestCount{0};
    std::function<int64_t()> _now;
};

}  // namespace server

#pragma once

// The backend's calls, independent of the HTTP library: verifies the signed request, routes it,
// runs the handler against the storage and signs the answer.
//
// Request: target = base path + "/" + API key + "/" + app id + "/" + path + "/" + params, header
// "X-Zun-Hash" = HMAC-SHA1 (hex) under the secret key of the signed base URL + the target after
// the base path + the body. The reachability check (base path + "/hello") is not signed.
//
// Response: a JSON object {"error": 0 or a negative code, "message": optional text, "data": ...}.
// It carries a hash prefix (the request's verified hash, or a random token when the request was
// not verified) and "X-Zun-Hash" = HMAC-SHA1 (hex) under the secret key of prefix + body.

#include <string>

#include "server/core/ApplicationCache.h"
#include "server/core/BackendKeys.h"
#include "server/core/Logger.h"
#include "server/core/Storage.h"

namespace server {

// Error codes of the "error" member; the HTTP status is the same number without the sign.
constexpr int kErrorBadRequest = -400;
constexpr int kErrorBadSignature = -403;
constexpr int kErrorNotFound = -404;
constexpr int kErrorTooLarge = -413;
constexpr int kErrorStorage = -500;
constexpr int kErrorMaintenance = -503;

struct ApiRequest {
    std::string method;  // "GET" or "POST"
    std::string target;  // raw request target, not decoded
    std::string hash;    // value of the "X-Zun-Hash" header; empty when absent
    std::string body;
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

    ApiResponse handle(const ApiRequest& request);

    // A signed error answer, for failures found outside handle (oversized body, unknown method).
    ApiResponse errorResponse(int error, const std::string& message) const;

    const BackendKeys& keys() const { return _keys; }

private:
    ApiResponse sign(int status, std::string body, std::string prefix) const;
    ApiResponse success(const std::string& dataJson, const std::string& prefix,
                        const std::string& message = {}) const;
    ApiResponse failure(int error, const std::string& message, const std::string& prefix) const;

    bool inMaintenance();
    ApiResponse hello(const std::string& prefix);
    ApiResponse applicationTime(const std::string& prefix);
    ApiResponse applicationData(const std::string& prefix);
    ApiResponse userCreate(const std::string& prefix);
    ApiResponse userBind(int uid, const std::string& type, const std::string& id,
                         const std::string& prefix);
    ApiResponse userDataGet(int uid, const std::string& prefix);
    ApiResponse userDataSet(int uid, int version, const std::string& body,
                            const std::string& prefix);
    ApiResponse leaderboard(int uid, int trophies, int gamesPlayed, const std::string& prefix);

    // An unnamed player's leaderboard name: "Player " and four hex digits derived from the id
    // under the secret key, so that ids never appear in answers about other players.
    std::string anonymousName(int uid) const;

    BackendKeys _keys;
    Storage& _storage;
    Logger& _log;
    ApplicationCache _application{_storage};
};

}  // namespace server

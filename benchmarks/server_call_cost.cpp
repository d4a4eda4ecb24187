// The backend's own work for one call, without HTTP: a signed record upload, a daily result
// submission (each by a player of its own) or a game-service bind (its nonce call and the bind
// with the game service's token), sent straight to BackendApi::handle against SQLite. Meant to
// run under callgrind, which counts the instructions of the measured calls only:
//
//   valgrind --tool=callgrind --toggle-collect='*measuredCall*'
//            build-rel/bin/server_call_cost upload|daily|bind COUNT
//
// and the total divided by COUNT is the instructions per call (storage threads included).
// Client-side signing is outside the measured calls.

#include <openssl/evp.h>
#include <stdlib.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchRecord.h"
#include "BenchSettings.h"
#include "framework/IdentityToken.h"
#include "framework/ZunCipher.h"
#include "game/DailyRules.h"
#include "server/core/ApplicationRecord.h"
#include "server/core/BackendApi.h"
#include "server/core/BackendKeys.h"
#include "server/core/Hmac.h"
#include "server/core/SandboxIdentityVerifier.h"
#include "server/core/SqliteStorage.h"

namespace {

constexpr const char* kGameId = "com.pawpairs.bench";
constexpr const char* kSecret = "0123456789abcdef0123456789abcdef01234567";
// An Ed25519 seed for the game service the bench plays.
constexpr unsigned char kServiceSeed[32] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                            12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                            23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

[[gnu::noinline]] server::ApiResponse measuredCall(server::BackendApi& api,
                                                   const server::ApiRequest& request) {
    return api.handle(request);
}

// A call signed as the game signs it: the app's hash and the player's timed hash.
server::ApiRequest signedCall(const server::BackendKeys& keys, const std::string& path,
                              const std::string& body, const std::string& address) {
    server::ApiRequest request;
    request.method = body.empty() ? "GET" : "POST";
    std::string rest = "/" + keys.apiKey + "/3/" + path;
    std::string text = keys.signedBaseUrl + rest + body;
    request.target = "/v3" + rest;
    request.hash = server::hmacSha1Hex(keys.secretKey, text);
    const std::string t = std::to_string(std::time(nullptr));
    request.playerHash = t + ":" + server::hmacSha1Hex(kSecret, "t=" + t + "\n" + text);
    request.body = body;
    request.clientAddress = address;
    return request;
}

std::string signToken(const IdentityClaim& claim) {
    EVP_PKEY* key =
        EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, kServiceSeed, sizeof kServiceSeed);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    const std::string text = identitySignedText(claim);
    unsigned char signature[64];
    size_t size = sizeof signature;
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key);
    EVP_DigestSign(context, signature, &size, reinterpret_cast<const unsigned char*>(text.data()),
                   text.size());
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(key);
    return writeIdentityToken(
        claim, lowerHex(std::string_view(reinterpret_cast<const char*>(signature), size)));
}

std::string servicePublicKey() {
    EVP_PKEY* key =
        EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, kServiceSeed, sizeof kServiceSeed);
    unsigned char raw[32];
    size_t size = sizeof raw;
    EVP_PKEY_get_raw_public_key(key, raw, &size);
    EVP_PKEY_free(key);
    return lowerHex(std::string_view(reinterpret_cast<const char*>(raw), size));
}

bool answered(const server::ApiResponse& response) {
    return response.status == 200 && response.body.find("\"error\":0") != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string kind = argc > 1 ? argv[1] : "";
    const int count = argc > 2 ? std::atoi(argv[2]) : 0;
    if ((kind != "upload" && kind != "daily" && kind != "bind") || count <= 0) {
        std::fprintf(stderr, "usage: server_call_cost upload|daily|bind COUNT\n");
        return 2;
    }
    std::string dir = (std::filesystem::temp_directory_path() / "pawpairs-cost-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr)
        return 1;
    std::string error;
    server::BackendKeys keys;
    server::makeBackendKeys(benchSettings(), keys, error);
    server::Logger log{server::LogLevel::Off};
    int failures = 0;
    {
        server::SqliteStorage storage(dir + "/cost.sqlite3", 4);
        if (!storage.open(error) || !server::ensureApplicationRecord(storage)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        server::BackendApi api(keys, storage, log);
        api.setIdentityVerifier(
            server::SandboxIdentityVerifier::create(servicePublicKey(), kGameId, error));
        // One player per call, each from an address of its own: the limits per player and per
        // address are not what is measured.
        const int warmUp = 20;
        const int players = kind == "upload" ? 1 : count + warmUp;
        for (int uid = 1; uid <= players; ++uid) {
            server::UserColumns columns;
            columns.record = benchRecord(uid);
            columns.hasProgress = true;
            columns.name = "P" + std::to_string(uid);
            columns.secret = kSecret;
            storage.insertUser(uid, 1, columns);
        }
        const int64_t day = utcDayOf(std::time(nullptr));
        int version = 1;
        for (int i = 0; i < count + warmUp; ++i) {
            const int uid = kind == "upload" ? 1 : i + 1;
            const std::string address =
                "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
            const std::string u = std::to_string(uid);
            auto call = [&](const server::ApiRequest& request) {
                // The warm-up calls run outside the measured function.
                return i < warmUp ? api.handle(request) : measuredCall(api, request);
            };
            bool ok = false;
            if (kind == "upload") {
                ok = answered(
                    call(signedCall(keys, "user/data/set/" + u + "/" + std::to_string(version),
                                    benchRecord(i), address)));
                version += ok ? 1 : 0;
            } else if (kind == "daily") {
                // A 5 x 6 game without a miss: 15 moves, one run of 15 good matches.
                ok = answered(call(signedCall(
                    keys, "daily/submit/" + u + "/" + std::to_string(day) + "/15/0/40/4/4/3", "",
                    address)));
            } else {
                const std::string id = "gs-" + u;
                const std::string params = u + "/gs/" + id;
                server::ApiResponse nonce =
                    call(signedCall(keys, "user/bind/nonce/" + params, "", address));
                size_t at = nonce.body.find("\"nonce\":\"");
                if (answered(nonce) && at != std::string::npos) {
                    std::string value = nonce.body.substr(at + 9);
                    value = value.substr(0, value.find('"'));
                    std::string token = signToken(
                        {id, kGameId, value, static_cast<int64_t>(std::time(nullptr)) + 300});
                    ok = answered(call(signedCall(keys, "user/bind/" + params, token, address)));
                }
            }
            failures += ok ? 0 : 1;
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    std::printf("%s: %d calls measured after %d warm-up calls, %d failed\n", kind.c_str(), count,
                20, failures);
    return failures == 0 ? 0 : 1;
}

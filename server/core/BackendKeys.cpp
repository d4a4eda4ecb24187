/*
 * Turns parsed build settings into the backend's key set, refusing settings whose derived secret
 * has the wrong length or whose URL cannot be split.
 */
#include "server/core/BackendKeys.h"

#include "framework/ZunCipher.h"

namespace server {

bool makeBackendKeys(const BuildSettings& settings, BackendKeys& out, std::string& error) {
    // Filled locally and copied to out only at the end, so a failed call leaves out untouched.
    BackendKeys keys;
    // The same derivation as the game's configuration: hex-decode, then the XOR scramble.
    keys.secretKey = xorString(hexToString(settings.appSecretKey), hexToString(settings.xorKey));
    if (keys.secretKey.size() != 16) {
        error = "settings: \"appSecretKey\" does not give a 16-byte key";
        return false;
    }
    keys.apiKey = settings.apiKey;
    keys.appId = settings.appId;
    keys.storeType = settings.storeType;
    keys.releaseVersion = settings.releaseVersion;
    keys.signedBaseUrl = settings.apiUrl;

    size_t scheme = settings.apiUrl.find("://");
    if (scheme == std::string::npos) {
        error = "settings: \"apiUrl\" has no scheme";
        return false;
    }
    size_t pathStart = settings.apiUrl.find('/', scheme + 3);
    keys.basePath = pathStart == std::string::npos ? "" : settings.apiUrl.substr(pathStart);
    if (keys.basePath.find_first_of("?#") != std::string::npos) {
        error = "settings: \"apiUrl\" must not hold a query or fragment";
        return false;
    }
    out = keys;
    error.clear();
    return true;
}

}  // namespace server

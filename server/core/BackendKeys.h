#pragma once

// What the backend needs from the build's settings file (the same file the game reads): the
// working secret key that signs requests and responses, the API key and application id that
// every request path carries, and the base URL the game signs its requests with.

#include <string>

#include "framework/BuildSettings.h"

namespace server {

struct BackendKeys {
    std::string secretKey;  // working key bytes (hex-decoded, unscrambled): never logged
    std::string apiKey;     // the API key segment of every request path
    int appId = 0;
    int storeType = -1;
    std::string releaseVersion;
    // The base URL exactly as the game builds request URLs from it ("http://host:port/v3")
    // and its path part ("/v3"), which request targets must start with.
    std::string signedBaseUrl;
    std::string basePath;
};

// Derives the keys from parsed settings. False with a message (naming no secret) when the
// settings cannot serve the backend.
bool makeBackendKeys(const BuildSettings& settings, BackendKeys& out, std::string& error);

}  // namespace server

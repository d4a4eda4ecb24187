#pragma once

// The build's settings, read from a JSON configuration file (config/dev.json for development; a
// production file is supplied at packaging time). The client, the content tools and the backend
// read the same format. Keys and the scramble are kept as hex text here; the working keys are
// derived from them by ZunConfig::setKeys.

#include <string>

struct BuildSettings {
    int features = 0;
    std::string localKey;      // 16 hex digits (8 bytes)
    std::string appSecretKey;  // 32 hex digits (16 bytes)
    std::string apiUrl;        // backend base URL, path ending in "/v3", no final "/"
    std::string apiKey;        // 32 lower-case hex digits
    std::string releaseVersion;
    std::string socialAppId;
    std::string workDir;  // one plain folder name under the writable path
    int storeType = -1;
    int appId = 0;
    int appVersion = 0;
    std::string conversionId;
    std::string conversionLabel;
    int conversionValue = 1;
    std::string xorKey;  // 16 hex digits: the 8 bytes of the XOR scramble
};

// Parses and checks the settings text. On failure returns false and sets error to a message
// naming the member at fault; messages never contain a member's value.
bool parseBuildSettings(const std::string& json, BuildSettings& out, std::string& error);

// Reads the file at path and parses it as above.
bool readBuildSettingsFile(const std::string& path, BuildSettings& out, std::string& error);

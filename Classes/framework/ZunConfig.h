#pragma once

// The application's configuration: the working keys derived from the build's settings, the
// backend address, the identifiers of the application and its store, and the in-app product
// table "docs/iap.json". One instance for the program's life.

#include <rapidjson/document.h>

#include <cstdint>
#include <string>

#include "framework/BuildSettings.h"

// One product of the in-app product table; members missing or of the wrong type read as 0 or
// empty text.
struct ZunIapProduct {
    std::string id;
    int coins = 0;
    int energy = 0;
    std::string image;
    std::string imageEnergy;
};

class ZunConfig {
public:
    static ZunConfig* getInstance();

    // Stores the configuration, derives the working keys (hex-decode, XOR scramble with the
    // scramble key given as 16 hex digits, then the DES key set-up for the local key) and loads
    // the product table. A key that does not decode to its length leaves that key unset.
    void setKeys(int features, const std::string& localKey, const std::string& appSecretKey,
                 const std::string& apiUrl, const std::string& apiKey,
                 const std::string& releaseVersion, const std::string& socialAppId,
                 const std::string& workDir, int storeType, int appId, int appVersion,
                 const std::string& conversionId, const std::string& conversionLabel,
                 int conversionValue, const std::string& scrambleKey);
    void setKeys(const BuildSettings& settings);
    // Reads a settings file and applies it with setKeys; false (and nothing changed) when the
    // file is missing or malformed, with a message that names no secret.
    bool loadSettingsFile(const std::string& path, std::string& error);

    // The working bytes of a key kept as hex text: hex-decoded, then XOR-scrambled with the
    // scramble key (16 hex digits). Empty when the hex text is malformed.
    static std::string workingKey(const std::string& hexKey, const std::string& scrambleKey);

    // The single-DES schedule of the local key (32 words), or nullptr before setKeys.
    const uint32_t* getLocalKey() const { return _hasLocalKey ? _localKey : nullptr; }
    std::string getAppSecretKey() const { return _appSecretKey; }
    std::string getApiKey() const { return _apiKey; }
    std::string getApiUrl() const { return _apiUrl; }
    std::string getAppReleaseVersion() const { return _releaseVersion; }
    std::string getWorkdir() const { return _workDir; }
    std::string getSocialAppId() const { return _socialAppId; }
    int getAppId() const { return _appId; }
    int getAppVersion() const { return _appVersion; }
    int getStoreType() const { return _storeType; }
    int getFeatures() const { return _features; }

    // The product of the current store type whose "id" equals identifier; an empty product
    // when there is none.
    ZunIapProduct getIapIdentifierInfo(const std::string& identifier) const;
    // The configuration for the platform side as compact JSON (no key appears in it).
    std::string getConfigAsJson() const;

    // The parsed product table: an object whose members are store types in decimal, each an
    // array of product objects. Always an object (empty when the table is missing or bad).
    static rapidjson::Document storeIap;

private:
    ZunConfig();
    ZunConfig(const ZunConfig&) = delete;
    ZunConfig& operator=(const ZunConfig&) = delete;

    void loadStoreTable();
    // The array of products of the current store type, or nullptr.
    const rapidjson::Value* currentStoreProducts() const;

    // The schedule lives in the object so the pointer handed out stays valid when setKeys runs
    // again.
    uint32_t _localKey[32] = {};
    bool _hasLocalKey = false;
    std::string _appSecretKey;
    std::string _apiUrl;
    std::string _apiKey;
    std::string _releaseVersion;
    std::string _socialAppId;
    std::string _workDir;
    std::string _conversionId;
    std::string _conversionLabel;
    int _conversionValue = 1;
    int _appId = 0;
    int _appVersion = 0;
    int _storeType = -1;
    int _features = 0;
};

/*
 * Turns the build's settings into the values the program works with and answers questions about
 * the in-app products. Data enters through setKeys, directly or from a settings file, which
 * derives the keys, copies the plain values and then reloads the product table. The table is
 * static and shared, while the store type that selects a part of it is kept in the single
 * instance, so product lookups give results only after setKeys has run. The lookups and the JSON
 * export read this state without changing it.
 */
#include "framework/ZunConfig.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstring>
#include <memory>

#include "content/ResourceReader.h"
#include "framework/SettingsFile.h"
#include "framework/ZunCipher.h"
#include "framework/ZunJson.h"

namespace {

constexpr const char* kStoreTableName = "docs/iap.json";

// The length is passed along with the pointer, so a string holding a zero byte is kept whole
// instead of ending there.
std::string memberString(const rapidjson::Value& object, const char* name) {
    auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsString())
        return {};
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

// IsInt accepts only whole numbers within int's range: 5 reads as 5, while 5.0 (a double) and
// 3000000000 read as 0.
int memberInt(const rapidjson::Value& object, const char* name) {
    auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsInt())
        return 0;
    return it->value.GetInt();
}

}  // namespace

// Starts as a JSON null, on which FindMember may not be called; the constructor turns it into an
// empty object.
rapidjson::Document ZunConfig::storeIap;

ZunConfig* ZunConfig::getInstance() {
    static ZunConfig instance;
    return &instance;
}

ZunConfig::ZunConfig() {
    if (!storeIap.IsObject())
        storeIap.SetObject();
}

std::string ZunConfig::workingKey(const std::string& hexKey, const std::string& scrambleKey) {
    return xorString(hexToString(hexKey), hexToString(scrambleKey));
}

void ZunConfig::setKeys(int features, const std::string& localKey, const std::string& appSecretKey,
                        const std::string& apiUrl, const std::string& apiKey,
                        const std::string& releaseVersion, const std::string& socialAppId,
                        const std::string& workDir, int storeType, int appId, int appVersion,
                        const std::string& conversionId, const std::string& conversionLabel,
                        int conversionValue, const std::string& scrambleKey) {
    // 1. The local key: hex-decode, unscramble, DES key set-up.
    int keyCount = 0;
    // The returned array is owned here and freed on return; only the copy made below outlives this
    // call.
    std::unique_ptr<uint32_t[]> schedule(
        des_createKeys(workingKey(localKey, scrambleKey), keyCount));
    // The word count is checked before the copy because memcpy takes the full size of _localKey,
    // whatever the length of the schedule.
    if (schedule && keyCount == kDesSingleKeyWords) {
        std::memcpy(_localKey, schedule.get(), sizeof _localKey);
        _hasLocalKey = true;
    } else {
        // A failed set-up also wipes the schedule of an earlier call, so getLocalKey returns
        // nullptr rather than an outdated key.
        std::memset(_localKey, 0, sizeof _localKey);
        _hasLocalKey = false;
    }

    // 2. The app secret key: hex-decode and unscramble; it must give 16 bytes.
    _appSecretKey = workingKey(appSecretKey, scrambleKey);
    // Sixteen bytes need 32 hex digits. Any other length, including the empty result of malformed
    // hex, leaves an empty string.
    if (_appSecretKey.size() != 16)
        _appSecretKey.clear();

    // 3. The plain values.
    _apiUrl = apiUrl;
    _apiKey = apiKey;
    _releaseVersion = releaseVersion;
    _socialAppId = socialAppId;
    _workDir = workDir;
    _storeType = storeType;
    _appId = appId;
    _appVersion = appVersion;
    _conversionId = conversionId;
    _conversionLabel = conversionLabel;
    _conversionValue = conversionValue;
    _features = features;

    // 4. The product table, read through the decrypting resource reader.
    loadStoreTable();
}

// The arguments are matched by position and many neighbours share a type, so a swapped pair would
// still compile. Keep this order in step with the long overload; xorKey goes last, as the scramble
// key.
void ZunConfig::setKeys(const BuildSettings& s) {
    setKeys(s.features, s.localKey, s.appSecretKey, s.apiUrl, s.apiKey, s.releaseVersion,
            s.socialAppId, s.workDir, s.storeType, s.appId, s.appVersion, s.conversionId,
            s.conversionLabel, s.conversionValue, s.xorKey);
}

bool ZunConfig::loadSettingsFile(const std::string& path, std::string& error) {
    // Reading into a local object keeps the current configuration intact when the file is refused.
    BuildSettings settings;
    if (!readSettingsFile(path, settings, error))
        return false;
    setKeys(settings);
    return true;
}

void ZunConfig::loadStoreTable() {
    std::unique_ptr<ResourceReader> reader(new ResourceReader());
    // The old table is replaced even when this load fails, so pointers previously taken from it
    // must not be kept across setKeys.
    std::string text = reader->readBinResource(kStoreTableName, true);
    // Unparsable text, or a document that is not an object, leaves an empty table.
    if (!parseJson(text, storeIap) || !storeIap.IsObject())
        storeIap.SetObject();
}

const rapidjson::Value* ZunConfig::currentStoreProducts() const {
    if (!storeIap.IsObject())
        return nullptr;
    // Store type 3 selects the member named "3". StringRef copies nothing, so this string has to
    // live until the lookup is done.
    std::string name = std::to_string(_storeType);
    auto it = storeIap.FindMember(rapidjson::StringRef(name.data(), name.size()));
    if (it == storeIap.MemberEnd() || !it->value.IsArray())
        return nullptr;
    return &it->value;
}

ZunIapProduct ZunConfig::getIapIdentifierInfo(const std::string& identifier) const {
    const rapidjson::Value* products = currentStoreProducts();
    if (products == nullptr)
        return {};
    // The first product with a matching id wins; entries that are not objects or have no text id
    // are passed over.
    for (const auto& product : products->GetArray()) {
        if (!product.IsObject())
            continue;
        auto id = product.FindMember("id");
        if (id == product.MemberEnd() || !id->value.IsString())
            continue;
        if (identifier != std::string(id->value.GetString(), id->value.GetStringLength())) {
            continue;
        }
        ZunIapProduct info;
        info.id = identifier;
        info.coins = memberInt(product, "coins");
        info.energy = memberInt(product, "energy");
        info.image = memberString(product, "image");
        info.imageEnergy = memberString(product, "imageEnergy");
        return info;
    }
    return {};
}

std::string ZunConfig::getConfigAsJson() const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    auto writeString = [&writer](const char* key, const std::string& value) {
        writer.Key(key);
        // An explicit size lets the writer escape a zero byte inside the value instead of stopping
        // at it.
        writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    };
    auto writeInt = [&writer](const char* key, int value) {
        writer.Key(key);
        writer.Int(value);
    };
    writer.StartObject();
    writeString("apiUrl", _apiUrl);
    writeString("appReleaseVersion", _releaseVersion);
    writeInt("storeType", _storeType);
    writeInt("appId", _appId);
    writeInt("appVersion", _appVersion);
    writeString("fbAppId", _socialAppId);
    writeString("workDir", _workDir);
    writeInt("features", _features);
    writeString("googleConversionId", _conversionId);
    writeString("googleConversionLabel", _conversionLabel);
    writeInt("googleConversionValue", _conversionValue);
    // The array is written even when the store type has no products, so a reader of this JSON
    // finds the member in either case. Ids keep the table's order and duplicates are not removed.
    writer.Key("identifiers");
    writer.StartArray();
    if (const rapidjson::Value* products = currentStoreProducts()) {
        for (const auto& product : products->GetArray()) {
            if (!product.IsObject())
                continue;
            auto id = product.FindMember("id");
            if (id == product.MemberEnd() || !id->value.IsString())
                continue;
            writer.String(id->value.GetString(), id->value.GetStringLength());
        }
    }
    writer.EndArray();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Build settings, key derivation, the product table and the configuration JSON.

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <regex>

#include "TestSettings.h"
#include "framework/BuildSettings.h"
#include "framework/ZunCipher.h"
#include "framework/ZunConfig.h"

namespace {

using testsettings::makeSettings;
using testsettings::ResourceRootTest;

// The products the tests read sit under "1", the store type of makeSettings; "2" stands first, so
// taking the first member would give the wrong list. The entry 7 is no object and {"coins": 9} has
// no id, and "bundle" comes after both to show that bad entries are skipped without ending the
// list.
const char* kProductTable = R"({
  "2": [{"id": "other.store", "coins": 5}],
  "1": [
    {"id": "coins.small", "coins": 500, "energy": 0, "image": "shop_coins1", "imageEnergy": ""},
    {"id": "energy.pack", "coins": 0, "energy": 25, "image": "shop_energy", "imageEnergy": "en_icon"},
    {"id": "mixed.pack", "coins": "lots", "energy": 3.5},
    7,
    {"coins": 9},
    {"id": "bundle", "coins": 2000, "energy": 10, "image": "shop_bundle", "imageEnergy": "en_big"}
  ]
})";

// Writes the members by plain joining, with no escaping, so a value holding a quote or a backslash
// would break the JSON. The tests below cut pieces out of this text by exact spelling, so spaces
// or other member names here would break them.
std::string settingsJson(const BuildSettings& s) {
    return std::string("{") + "\"features\":" + std::to_string(s.features) + ",\"localKey\":\"" +
           s.localKey + "\",\"appSecretKey\":\"" + s.appSecretKey + "\",\"apiUrl\":\"" + s.apiUrl +
           "\",\"apiKey\":\"" + s.apiKey + "\",\"releaseVersion\":\"" + s.releaseVersion +
           "\",\"socialAppId\":\"" + s.socialAppId + "\",\"workDir\":\"" + s.workDir +
           "\",\"storeType\":" + std::to_string(s.storeType) +
           ",\"appId\":" + std::to_string(s.appId) +
           ",\"appVersion\":" + std::to_string(s.appVersion) + ",\"conversionId\":\"" +
           s.conversionId + "\",\"conversionLabel\":\"" + s.conversionLabel +
           "\",\"conversionValue\":" + std::to_string(s.conversionValue) + ",\"xorKey\":\"" +
           s.xorKey + "\"}";
}

// regex_match has to cover the whole text, so the patterns need no anchors: "[0-9a-f]{16}" refuses
// 17 digits as well as 15.
bool matches(const std::string& text, const char* pattern) {
    return std::regex_match(text, std::regex(pattern));
}

TEST(BuildSettingsTest, DevelopmentFileHasTheShippedForms) {
    BuildSettings s;
    std::string error;
    ASSERT_TRUE(readBuildSettingsFile(PAWPAIRS_SOURCE_DIR "config/dev.json", s, error)) << error;
    EXPECT_EQ(s.features, 117760);
    // Keys are checked by their form alone, so a new development key needs no change here and a
    // failure prints the expression, not the key.
    EXPECT_TRUE(matches(s.localKey, "[0-9a-f]{16}"));
    EXPECT_TRUE(matches(s.appSecretKey, "[0-9a-f]{32}"));
    EXPECT_TRUE(matches(s.xorKey, "[0-9a-f]{16}"));
    EXPECT_TRUE(matches(s.apiKey, "[0-9a-f]{32}"));
    EXPECT_EQ(s.apiUrl, "http://127.0.0.1:8765/v3");
    EXPECT_EQ(s.releaseVersion, "1.2");
    EXPECT_TRUE(matches(s.socialAppId, "[0-9]{15}"));
    EXPECT_EQ(s.workDir, "mydir");
    EXPECT_EQ(s.storeType, 1);
    EXPECT_EQ(s.appId, 3);
    EXPECT_EQ(s.appVersion, 1);
    EXPECT_TRUE(matches(s.conversionId, "[0-9]{9}"));
    EXPECT_TRUE(matches(s.conversionLabel, "[A-Za-z0-9]{19}"));
    EXPECT_EQ(s.conversionValue, 1);
    // Two hex digits make one byte: the 16 digits of localKey give 8 bytes, the size of a single
    // DES key, and the 32 digits of appSecretKey give 16.
    EXPECT_EQ(ZunConfig::workingKey(s.localKey, s.xorKey).size(), 8u);
    EXPECT_EQ(ZunConfig::workingKey(s.appSecretKey, s.xorKey).size(), 16u);
}

TEST(BuildSettingsTest, RoundTripsAndRejectsMalformedMembers) {
    BuildSettings parsed;
    std::string error;
    ASSERT_TRUE(parseBuildSettings(settingsJson(makeSettings()), parsed, error)) << error;
    // Both sides go through settingsJson, so the comparison covers exactly the members it writes;
    // a new setting has to be added there to be checked here.
    EXPECT_EQ(settingsJson(parsed), settingsJson(makeSettings()));

    // Each case breaks one member of otherwise valid settings. The member name has to appear in
    // the error, and the lambdas capture nothing because spoil is a plain function pointer.
    struct Case {
        const char* member;
        void (*spoil)(BuildSettings&);
    };
    // The values miss one rule at a time: localKey has 15 digits, then 16 in upper case; xorKey
    // has the right length but ends in "zz"; apiKey is still 32 characters long, so just the check
    // of its characters can refuse the "/../" inside it. apiUrl fails on a closing slash and on a
    // scheme other than http.
    const Case cases[] = {
        {"localKey", [](BuildSettings& s) { s.localKey = "1f2e3d4c5b6a798"; }},
        {"localKey", [](BuildSettings& s) { s.localKey = "1F2E3D4C5B6A7980"; }},
        {"appSecretKey", [](BuildSettings& s) { s.appSecretKey += "00"; }},
        {"xorKey", [](BuildSettings& s) { s.xorKey = "01020304050607zz"; }},
        {"apiKey", [](BuildSettings& s) { s.apiKey = "0123456789abcdef/../456789abcdef"; }},
        {"apiUrl", [](BuildSettings& s) { s.apiUrl = "http://127.0.0.1:8765/v3/"; }},
        {"apiUrl", [](BuildSettings& s) { s.apiUrl = "file:///etc/v3"; }},
        {"workDir", [](BuildSettings& s) { s.workDir = "../elsewhere"; }},
        {"workDir", [](BuildSettings& s) { s.workDir = ".."; }},
        {"workDir", [](BuildSettings& s) { s.workDir = ""; }},
    };
    for (const auto& c : cases) {
        BuildSettings s = makeSettings();
        c.spoil(s);
        // The output starts out valid with an appId of 99, which differs from the 3 in the text,
        // so a parser that filled members before it met the bad one would be noticed.
        BuildSettings out = makeSettings();
        out.appId = 99;
        EXPECT_FALSE(parseBuildSettings(settingsJson(s), out, error)) << c.member;
        EXPECT_NE(error.find(c.member), std::string::npos) << error;
        EXPECT_EQ(out.appId, 99) << "a refused file changes nothing";
        // The message never repeats a value.
        for (const std::string& secret : {s.localKey, s.appSecretKey, s.xorKey, s.apiKey}) {
            // This works because none of the four values is empty in any case above; an empty
            // string is found at position 0 of every text and would fail the check.
            EXPECT_EQ(error.find(secret), std::string::npos) << c.member;
        }
    }

    EXPECT_FALSE(parseBuildSettings("not json", parsed, error));
    EXPECT_FALSE(parseBuildSettings("[1,2]", parsed, error));
    std::string missing = settingsJson(makeSettings());
    // Changes the case of one letter and keeps the length of 7, so the text stays valid JSON but
    // has no appId. The quotes in the search keep it to the whole member name.
    missing.replace(missing.find("\"appId\""), 7, "\"appID\"");
    EXPECT_FALSE(parseBuildSettings(missing, parsed, error));
    EXPECT_NE(error.find("appId"), std::string::npos);
    std::string wrongType = settingsJson(makeSettings());
    // Replaces the 13 characters of "storeType":1 by the same member with a string value; the
    // parser must not turn "1" into a number. The search depends on makeSettings using store type
    // 1: otherwise find gives npos and replace throws.
    wrongType.replace(wrongType.find("\"storeType\":1"), 13, "\"storeType\":\"1\"");
    EXPECT_FALSE(parseBuildSettings(wrongType, parsed, error));
    EXPECT_FALSE(readBuildSettingsFile("/nonexistent/settings.json", parsed, error));
}

class ZunConfigTest : public ResourceRootTest {};

TEST_F(ZunConfigTest, DerivesTheWorkingKeys) {
    // workingKey needs just its two arguments, so it is checked before any settings are applied.
    // stringToHex puts "0x" in front, hence the prefix on the expected side.
    EXPECT_EQ(stringToHex(ZunConfig::workingKey(makeSettings().localKey, makeSettings().xorKey)),
              std::string("0x") + testsettings::kWorkingLocalKeyHex);
    applySettings();
    ZunConfig* config = ZunConfig::getInstance();
    EXPECT_EQ(stringToHex(config->getAppSecretKey()),
              std::string("0x") + testsettings::kWorkingSecretHex);

    // getLocalKey hands out the expanded DES key schedule, not the key bytes, so the expected
    // words are made from the known working key with des_createKeys.
    const uint32_t* schedule = config->getLocalKey();
    ASSERT_NE(schedule, nullptr);
    int count = 0;
    std::unique_ptr<uint32_t[]> expected(
        des_createKeys(hexToString(testsettings::kWorkingLocalKeyHex), count));
    // The count has to be right before the loop, since it bounds the reads of both arrays.
    ASSERT_EQ(count, kDesSingleKeyWords);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(schedule[i], expected[i]) << i;

    EXPECT_EQ(config->getApiUrl(), "http://127.0.0.1:8765/v3");
    EXPECT_EQ(config->getApiKey(), makeSettings().apiKey);
    EXPECT_EQ(config->getAppReleaseVersion(), "1.2");
    EXPECT_EQ(config->getWorkdir(), "mydir");
    EXPECT_EQ(config->getAppId(), 3);
    EXPECT_EQ(config->getAppVersion(), 1);
    EXPECT_EQ(config->getStoreType(), 1);

    // A second identical setKeys keeps the schedule where callers already point.
    applySettings();
    EXPECT_EQ(config->getLocalKey(), schedule);
}

TEST_F(ZunConfigTest, MalformedKeysLeaveTheKeysUnset) {
    // Both values are proper hex digits and fail on length alone. Callers see the unset local key
    // as a null schedule and the unset secret as an empty string.
    BuildSettings s = makeSettings();
    s.localKey = "abc";
    s.appSecretKey = "0011";
    applySettings(s);
    EXPECT_EQ(ZunConfig::getInstance()->getLocalKey(), nullptr);
    EXPECT_EQ(ZunConfig::getInstance()->getAppSecretKey(), "");
    // Good settings after bad ones bring the key back, so a refusal does not stick.
    applySettings();
    EXPECT_NE(ZunConfig::getInstance()->getLocalKey(), nullptr);
}

TEST_F(ZunConfigTest, LoadSettingsFileAppliesOrRefuses) {
    std::string error;
    ZunConfig* config = ZunConfig::getInstance();
    applySettings();
    EXPECT_FALSE(config->loadSettingsFile((_root / "missing.json").string(), error));
    EXPECT_EQ(config->getApiKey(), makeSettings().apiKey) << "a refused file changes nothing";
    ASSERT_TRUE(config->loadSettingsFile(PAWPAIRS_SOURCE_DIR "config/dev.json", error)) << error;
    // The file is read a second time on its own, so the test holds no copy of the development
    // keys. apiKey is kept as written, while the secret is kept in its derived form.
    BuildSettings dev;
    ASSERT_TRUE(readBuildSettingsFile(PAWPAIRS_SOURCE_DIR "config/dev.json", dev, error));
    EXPECT_EQ(config->getApiKey(), dev.apiKey);
    EXPECT_EQ(config->getAppSecretKey(), ZunConfig::workingKey(dev.appSecretKey, dev.xorKey));
    // ZunConfig is one shared instance that outlives the test, so the development settings are
    // replaced by the test settings again.
    applySettings();
}

TEST_F(ZunConfigTest, ReadsProductsOfTheCurrentStore) {
    // The table is written before the settings are applied; the other table tests keep the same
    // order.
    writeResource("docs/iap.enc", testsettings::encryptForPackage(kProductTable));
    applySettings();
    ZunConfig* config = ZunConfig::getInstance();

    ZunIapProduct small = config->getIapIdentifierInfo("coins.small");
    EXPECT_EQ(small.id, "coins.small");
    EXPECT_EQ(small.coins, 500);
    EXPECT_EQ(small.energy, 0);
    EXPECT_EQ(small.image, "shop_coins1");
    ZunIapProduct bundle = config->getIapIdentifierInfo("bundle");
    EXPECT_EQ(bundle.coins, 2000);
    EXPECT_EQ(bundle.energy, 10);
    EXPECT_EQ(bundle.imageEnergy, "en_big");
    // Members of the wrong type read as 0 or empty.
    ZunIapProduct mixed = config->getIapIdentifierInfo("mixed.pack");
    EXPECT_EQ(mixed.coins, 0);
    // 3.5 gives 0 and not 3: a number that is no integer counts as the wrong type and is not cut
    // down.
    EXPECT_EQ(mixed.energy, 0);
    EXPECT_EQ(mixed.image, "");
    // "other.store" is in the table, but under store 2. The empty id must not match the entry
    // without an id, which would show up as 9 coins. An empty id in the result tells the caller
    // that nothing was found.
    for (const char* unknown : {"nothing", "other.store", ""}) {
        ZunIapProduct none = config->getIapIdentifierInfo(unknown);
        EXPECT_EQ(none.coins, 0) << unknown;
        EXPECT_EQ(none.energy, 0) << unknown;
        EXPECT_EQ(none.id, "") << unknown;
    }
}

TEST_F(ZunConfigTest, ConfigJsonHasTheMembersInOrderAndNoKeys) {
    writeResource("docs/iap.enc", testsettings::encryptForPackage(kProductTable));
    applySettings();
    std::string json = ZunConfig::getInstance()->getConfigAsJson();
    // Comparing the whole text fixes the member order and the number forms. "mixed.pack" is listed
    // although its amounts are unusable, because an id is enough for the list; the entry 7 and the
    // one without an id are left out.
    EXPECT_EQ(json,
              "{\"apiUrl\":\"http://127.0.0.1:8765/v3\",\"appReleaseVersion\":\"1.2\","
              "\"storeType\":1,\"appId\":3,\"appVersion\":1,\"fbAppId\":\"123456789012345\","
              "\"workDir\":\"mydir\",\"features\":117760,\"googleConversionId\":\"987654321\","
              "\"googleConversionLabel\":\"abcDEF0123456789xyz\",\"googleConversionValue\":1,"
              "\"identifiers\":[\"coins.small\",\"energy.pack\",\"mixed.pack\",\"bundle\"]}");
    BuildSettings s = makeSettings();
    // The derived secret is searched for along with the raw values, since either form would give
    // the key away.
    for (const std::string& secret : {s.localKey, s.appSecretKey, s.xorKey, s.apiKey,
                                      std::string(testsettings::kWorkingSecretHex)}) {
        EXPECT_EQ(json.find(secret), std::string::npos);
    }

    // The table has no member for store 5, so the list comes out empty but stays in the JSON.
    s.storeType = 5;
    applySettings(s);
    std::string other = ZunConfig::getInstance()->getConfigAsJson();
    EXPECT_NE(other.find("\"storeType\":5"), std::string::npos);
    EXPECT_NE(other.find("\"identifiers\":[]}"), std::string::npos) << other;
}

TEST_F(ZunConfigTest, MissingOrBadTableLeavesAnEmptyObject) {
    // Each pair is a label and the bytes of the file; empty bytes mean that no file is written.
    // Thirteen bytes cannot be whole 8-byte DES blocks, and the plain table would load if
    // decryption were skipped for text that is already JSON.
    const std::pair<const char*, std::string> cases[] = {
        {"missing", ""},
        {"not json", testsettings::encryptForPackage("{\"1\": [")},
        {"an array", testsettings::encryptForPackage("[{\"id\": \"x\"}]")},
        {"store member not an array", testsettings::encryptForPackage("{\"1\": {\"id\": \"x\"}}")},
        {"wrong length", std::string(13, 'x')},
        {"plain text under the .enc name", std::string(kProductTable)},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        // Takes away the file of the case before, so that "missing" and later cases do not read
        // old bytes. remove just returns false when there is no file, as in the first round.
        std::filesystem::remove(_root / "docs/iap.enc");
        if (!bytes.empty())
            writeResource("docs/iap.enc", bytes);
        applySettings();
        // The table has to stay an object even after a failed load, because RapidJSON asserts when
        // a member is looked up in any other kind of value.
        EXPECT_TRUE(ZunConfig::storeIap.IsObject());
        std::string json = ZunConfig::getInstance()->getConfigAsJson();
        EXPECT_NE(json.find("\"identifiers\":[]}"), std::string::npos) << json;
        EXPECT_EQ(ZunConfig::getInstance()->getIapIdentifierInfo("x").coins, 0);
    }
}

}  // namespace

// Backend URLs, request and response hashes, and response validation.

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <random>

#include "TestSettings.h"
#include "framework/ZUNApiService.h"
#include "framework/ZunCipher.h"

namespace {

using testsettings::makeSettings;

// HMAC-SHA1 from OpenSSL as lower-case hex.
std::string referenceHmac(const std::string& key, const std::string& data) {
    // EVP_MAX_MD_SIZE leaves room for the longest digest OpenSSL produces. SHA-1 fills 20 bytes of
    // it, and length reports how many to keep.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest, &length);
    // stringToHex puts "0x" in front, so the first two characters are cut to leave the bare 40
    // digits that getZunHash returns.
    return stringToHex(std::string(reinterpret_cast<char*>(digest), length)).substr(2);
}

// getInstance hands every test the same service object, so SetUp clears the path, parameters and
// post data that an earlier test may have left.
class ZUNApiServiceTest : public testsettings::ResourceRootTest {
protected:
    void SetUp() override {
        // The base SetUp has to come first: applySettings reloads the product table from the
        // resource root, which must already be the empty temporary one.
        ResourceRootTest::SetUp();
        applySettings();
        api = ZUNApiService::getInstance();
        api->setParams({});
        api->setPostData("");
        api->setPath("");
    }
    ZUNApiService* api = nullptr;
    // The 3 repeats appId from makeSettings, so a change there must be made here too.
    const std::string base = "http://127.0.0.1:8765/v3/" + makeSettings().apiKey + "/3/";
};

TEST_F(ZUNApiServiceTest, BuildsUrlFromPathAndEncodedParameters) {
    struct Case {
        const char* path;
        std::vector<std::string> params;
        std::string expectedTail;
    };
    // An empty parameter keeps its slash, which is why {"", "9"} ends in "//9". Dropping it would
    // shift later values into the wrong position.
    const Case cases[] = {
        {"user/data/get", {"42", "7"}, "user/data/get/42/7"},
        {"application/time/get", {}, "application/time/get"},
        {"user/bind", {"", "9"}, "user/bind//9"},
        {"user/data/get", {"5"}, "user/data/get/5"},
        // An outside id cannot add path segments or climb up the path.
        {"user/bind", {"a/../b", "G:1 2?x=%"}, "user/bind/a%2F%2E%2E%2Fb/G%3A1%202%3Fx%3D%25"},
    };
    for (const auto& c : cases) {
        api->setPath(c.path);
        api->setParams(c.params);
        std::string url = api->buildUrl();
        EXPECT_EQ(url, base + c.expectedTail);
        EXPECT_EQ(api->getUrl(), url);
    }
}

TEST_F(ZUNApiServiceTest, RequestHashCoversUrlAndPostDataThenEmptiesIt) {
    const std::string secret = hexToString(testsettings::kWorkingSecretHex);
    api->setPath("user/data/set");
    api->setParams({"42", "7"});
    std::string url = api->buildUrl();
    const std::string body = "{\"data\":\"abc\"}";
    api->setPostData(body);

    // getZunHash changes the service as well as reading it, so its result is stored once and
    // reused for both checks.
    std::string first = api->getZunHash();
    EXPECT_EQ(first, referenceHmac(secret, url + body));
    EXPECT_EQ(first.size(), 40u);
    // The first hash emptied the post data: the second covers the URL alone.
    EXPECT_EQ(api->getZunHash(), referenceHmac(secret, url));
}

TEST_F(ZUNApiServiceTest, ResponseHashIsTheKeyedHashOfTheText) {
    const std::string secret = hexToString(testsettings::kWorkingSecretHex);
    for (const std::string& data :
         {std::string(""), std::string("prefix{\"error\":0}"), std::string(300, '\x01')}) {
        EXPECT_EQ(api->getZunHashForData(data), referenceHmac(secret, data));
    }
}

TEST_F(ZUNApiServiceTest, ChecksResponseBodies) {
    // Only an object whose "error" is an integer that fits an int passes its value on; every other
    // body here gives 1. 99999999999 is above 2147483647, and the last body is 11 characters of
    // good JSON plus a zero byte, which counts as trailing text.
    const std::pair<std::string, int> cases[] = {
        {R"({"error":0,"data":{"time":5}})", 0},
        {R"({"error":5,"message":"bad"})", 5},
        {R"({"error":-503})", -503},
        {R"({"message":"no error member"})", 1},
        {"not json", 1},
        {"", 1},
        {"[0]", 1},
        {"0", 1},
        {R"({"error":"0"})", 1},
        {R"({"error":0.5})", 1},
        {R"({"error":false})", 1},
        {R"({"error":99999999999})", 1},
        {R"({"error":0} trailing)", 1},
        {std::string("{\"error\":0}\0", 12), 1},
    };
    for (const auto& [body, expected] : cases) {
        rapidjson::Document doc;
        EXPECT_EQ(api->checkResponseData(body, doc), expected) << body;
    }
    rapidjson::Document doc;
    ASSERT_EQ(api->checkResponseData(R"({"error":0,"data":{"time":5}})", doc), 0);
    EXPECT_EQ(doc["data"]["time"].GetInt(), 5);
}

TEST_F(ZUNApiServiceTest, HostileAndRandomBodiesNeverCrash) {
    rapidjson::Document doc;
    // Parsing that recurses once per bracket could exhaust the stack at this depth, so the nesting
    // must end as an ordinary failure.
    EXPECT_EQ(api->checkResponseData(std::string(200000, '['), doc), 1);
    EXPECT_EQ(api->checkResponseData("{\"a\":" + std::string(200000, '[') + "1", doc), 1);

    // The fixed seed repeats the same bodies on each run, so a failure can be reproduced.
    std::mt19937 rng(21);
    const std::string valid =
        R"({"error":0,"message":"ok","data":{"user":{"id":42,"name":"Ann \u00e9"},"list":[1,2.5,true,null]}})";
    const std::string symbols = "{}[]\":,0123456789.eE-+truefalsnul\\u ";
    for (int i = 0; i < 6000; ++i) {
        std::string body;
        switch (i % 3) {
            case 0:
                body = valid.substr(0, rng() % (valid.size() + 1));
                break;
            case 1:
                body = valid;
                body[rng() % body.size()] = static_cast<char>(rng() & 0xff);
                break;
            default:
                for (size_t n = rng() % 60; n > 0; --n)
                    body.push_back(symbols[rng() % symbols.size()]);
        }
        int result = api->checkResponseData(body, doc);
        // A prefix shorter than the whole object lacks its closing brace and must give 1. The cut
        // may also keep the full length, which is valid, and a changed byte may leave good JSON,
        // so those results are not checked.
        if (body.size() < valid.size() && i % 3 == 0) {
            EXPECT_EQ(result, 1) << body;
        }
    }
}

}  // namespace

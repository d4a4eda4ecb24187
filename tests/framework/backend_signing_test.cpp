// Signing a backend call as a pure function, checked against OpenSSL's HMAC and against the
// API service's step-by-step form.

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <string>

#include "framework/BackendSigning.h"
#include "framework/ZunCipher.h"

namespace {

// Computes HMAC-SHA1 with OpenSSL directly, as lower-case hex, so the expected hashes don't come
// from the signing code under test.
std::string referenceHmac(const std::string& key, const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest, &length);
    // The digest is raw bytes that may include zeros, so the string is built with the length HMAC
    // reported: 20 bytes for SHA-1, giving 40 hex digits.
    return lowerHex(std::string(reinterpret_cast<char*>(digest), length));
}

const BackendKeys kKeys = {"http://127.0.0.1:1/v3", "key", 3, "app-secret"};

TEST(BackendSigning, UrlsJoinThePathAndEncodedParameters) {
    struct Case {
        const char* path;
        std::vector<std::string> params;
        const char* url;
    };
    // Slashes in the path stay, but one inside a parameter becomes %2F, so "a/b c" remains a
    // single segment, "a%2Fb%20c".
    const Case cases[] = {
        {"hello", {}, "http://127.0.0.1:1/v3/key/3/hello"},
        {"user/data/get",
         {"12", "a/b c"},
         "http://127.0.0.1:1/v3/key/3/user/data/get/12/a%2Fb%20c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(backendUrl(kKeys, c.path, c.params), c.url) << c.path;
}

TEST(BackendSigning, HashesCoverUrlAndPostDataUnderTheirKeys) {
    const std::string post = R"({"uid":12})";
    const SignedCall call = signBackendCall(kKeys, "user/data/set", {"12"}, post, "player-secret");
    EXPECT_EQ(call.url, "http://127.0.0.1:1/v3/key/3/user/data/set/12");
    // The signed text is the full URL followed directly by the post data, with no separator.
    EXPECT_EQ(call.hash, referenceHmac("app-secret", call.url + post));
    EXPECT_EQ(call.playerHash, referenceHmac("player-secret", call.url + post));
    // Without a player's secret there is no player's hash; the same call signs the same way.
    const SignedCall plain = signBackendCall(kKeys, "user/data/set", {"12"}, post, "");
    EXPECT_TRUE(plain.playerHash.empty());
    // The player's secret affects only playerHash.
    EXPECT_EQ(plain.hash, call.hash);
    // Dropping just the post data must change the hash, which shows the body is signed too.
    EXPECT_NE(signBackendCall(kKeys, "user/data/set", {"12"}, "", "").hash, call.hash);
}

}  // namespace

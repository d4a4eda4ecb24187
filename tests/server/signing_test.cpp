// Request verification and response signing of the backend, over HTTP on loopback.

#include "ServerFixture.h"
#include "framework/ZunCipher.h"
#include "server/core/ConstantTime.h"
#include "server/core/Hmac.h"

namespace servertest {
namespace {

using SigningTest = ServerTest;

// The backend signs with OpenSSL and the game with its own cipher library: the same value for
// keys shorter than, as long as and longer than a block, and any bytes.
TEST(BackendHmac, EqualsTheGamesHmacForEveryKeyAndMessageLength) {
    // 37 is odd, so the products run through all 256 byte values before repeating. Zero bytes and
    // bytes above 127 are therefore included, which would expose code that treats the input as C
    // text.
    std::string bytes;
    for (int i = 0; i < 1000; ++i)
        bytes.push_back(static_cast<char>(i * 37));
    // The SHA-1 block is 64 bytes. HMAC pads shorter keys with zeros and hashes longer ones first,
    // so 63, 64 and 65 lie on both sides of that switch.
    for (size_t keyLength : {0, 1, 16, 63, 64, 65, 200}) {
        // SHA-1 adds one marker byte and an 8-byte length: 55 + 9 fills a block of 64 exactly,
        // while 56 needs another block. 119 is 64 + 55, the same edge one block later.
        for (size_t messageLength : {0, 1, 55, 56, 64, 119, 1000}) {
            // Starts at offset 7 so that the key is not simply the beginning of the message.
            std::string key = bytes.substr(7, keyLength);
            std::string message = bytes.substr(0, messageLength);
            EXPECT_EQ(server::hmacSha1Hex(key, message), hmac(key, message))
                << "key " << keyLength << ", message " << messageLength;
        }
    }
}

// The game's signing and the backend's checking agree on the key derived from the settings.
TEST_F(SigningTest, BackendDerivesTheSameSecretAsTheGame) {
    EXPECT_EQ(_keys.secretKey, ZunConfig::getInstance()->getAppSecretKey());
    EXPECT_EQ(_keys.basePath, "/v3");
    EXPECT_EQ(_keys.signedBaseUrl, "http://127.0.0.1:8765/v3");
}

TEST_F(SigningTest, SignedCallIsAcceptedAndItsAnswerVerifiesWithTheRequestHashAsPrefix) {
    Reply reply = call("application/time/get", {});
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.error, 0);
    EXPECT_TRUE(reply.hashVerifies());
    // The prefix ties the answer to the request that asked.
    EXPECT_EQ(reply.prefix, reply.requestHash);
    // SHA-1 gives 20 bytes, written as 40 hex digits.
    EXPECT_EQ(reply.hash.size(), 40u);
}

TEST_F(SigningTest, PostBodyIsPartOfTheSignedText) {
    int uid = createUser();
    ASSERT_GT(uid, 0);
    // The service is a singleton that holds path, parameters and body between calls. All three are
    // set before the URL is built and the hash is read, so no values from an earlier request get
    // into this one.
    ZUNApiService* api = ZUNApiService::getInstance();
    api->setPath("user/data/set");
    api->setParams({std::to_string(uid), "1"});
    api->setPostData(recordJson(5, 1));
    std::string url = api->buildUrl();
    // The player's hash covers the same record, using the secret kept for this user. It is sent
    // unchanged with both bodies below.
    std::string playerHash = api->getPlayerHash(_secrets[uid], recordJson(5, 1), clientTime());
    std::string hash = api->getZunHash();
    // The same hash with a changed body is refused; with the signed body it is accepted.
    Reply changed = send(targetOf(url), hash, recordJson(500, 1), playerHash);
    EXPECT_EQ(changed.status, 403);
    Reply original = send(targetOf(url), hash, recordJson(5, 1), playerHash);
    EXPECT_EQ(original.status, 200) << original.body;
}

// One way of getting the hash wrong. The function receives the correct hash and the signed URL and
// returns what to send instead; captureless lambdas convert to this plain function pointer.
struct BadHashCase {
    const char* name;
    std::string (*hashFor)(const std::string& goodHash, const std::string& url);
};

TEST_F(SigningTest, BadOrMissingHashIsRefusedWithTheErrorFormTheGameReads) {
    const BadHashCase cases[] = {
        {"missing", [](const std::string&, const std::string&) { return std::string(); }},
        {"last digit changed",
         [](const std::string& good, const std::string&) {
             std::string h = good;
             // Swaps 0 for 1 and anything else for 0, so the result differs whatever the digit
             // was.
             h.back() = h.back() == '0' ? '1' : '0';
             return h;
         }},
        {"first digit changed",
         [](const std::string& good, const std::string&) {
             std::string h = good;
             h[0] = h[0] == '0' ? '1' : '0';
             return h;
         }},
        {"upper case",
         [](const std::string& good, const std::string&) {
             std::string h = good;
             for (char& c : h)
                 c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             // The same number in capitals must be refused too: the hash is compared as text, not
             // as a value.
             return h;
         }},
        {"truncated",
         [](const std::string& good, const std::string&) { return good.substr(0, 39); }},
        {"extended", [](const std::string& good, const std::string&) { return good + "0"; }},
        {"other key", [](const std::string&,
                         const std::string& url) { return hmac(std::string(16, 'k'), url); }},
        // "class" names the cipher library's SHA1, not OpenSSL's function of that name.
        {"plain SHA-1 of the URL",
         [](const std::string&, const std::string& url) {
             class SHA1 sha;
             return sha(url);
         }},
    };
    ZUNApiService* api = ZUNApiService::getInstance();
    api->setPath("application/data/get");
    api->setParams({"1", "0"});
    std::string url = api->buildUrl();
    // One correct hash serves all the cases, each of which derives its own wrong one from it.
    std::string good = api->getZunHash();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string hash = c.hashFor(good, url);
        Reply reply = send(targetOf(url), hash);
        EXPECT_EQ(reply.status, 403);
        EXPECT_EQ(reply.error, server::kErrorBadSignature);
        EXPECT_FALSE(reply.hasData());
        ASSERT_TRUE(reply.doc->IsObject() && reply.doc->HasMember("message"));
        EXPECT_TRUE((*reply.doc)["message"].IsString());
        // Still signed, but never over a prefix the sender chose.
        EXPECT_TRUE(reply.hashVerifies());
        EXPECT_NE(reply.prefix, hash);
        // Full length even when the hash sent was empty or 39 characters long.
        EXPECT_EQ(reply.prefix.size(), 40u);
    }
}

TEST_F(SigningTest, AnswerToAnUnverifiedRequestGetsAFreshPrefixEachTime) {
    Reply first = send("/v3/x/3/application/time/get", "0123");
    Reply second = send("/v3/x/3/application/time/get", "0123");
    // Two identical requests get different prefixes, so the prefix cannot be computed from the
    // request alone.
    EXPECT_NE(first.prefix, second.prefix);
}

TEST_F(SigningTest, ChangedAnswerNoLongerVerifies) {
    Reply reply = call("application/time/get", {});
    ASSERT_TRUE(reply.hashVerifies());
    Reply tampered = reply;
    // Flips one bit near the end of the body. The length stays the same, so only the content can
    // give the change away.
    tampered.body[tampered.body.size() - 2] ^= 1;
    EXPECT_FALSE(tampered.hashVerifies());
    tampered = reply;
    // The copy above restored the body, so here the prefix alone is wrong. It must be part of the
    // signed text for this to fail.
    tampered.prefix = std::string(40, '0');
    EXPECT_FALSE(tampered.hashVerifies());
}

TEST_F(SigningTest, HelloNeedsNoHash) {
    Reply reply = send("/v3/hello", "");
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.error, 0);
    EXPECT_TRUE(reply.hashVerifies());
}

struct PathCase {
    const char* name;
    std::string path;
    std::vector<std::string> params;
    // The expected HTTP status; the error number in the answer must be its negative, for example
    // -404 for 404.
    int status;
};

TEST_F(SigningTest, SignedCallsToUnknownPathsOrWithWrongParametersAreRefused) {
    // An unknown path gives 404, and a known path with unusable parameters gives 400. 99999999999
    // is all digits but exceeds the 32-bit limit of 2147483647, so it is refused and not cut down
    // to some other id.
    const PathCase cases[] = {
        {"unknown path", "user/delete", {"1"}, 404},
        {"unknown deeper path", "application/data/put", {"1", "0"}, 404},
        {"path prefix only", "user", {"data"}, 404},
        {"missing parameter", "user/data/get", {"5"}, 400},
        {"extra parameter", "application/time/get", {"1"}, 400},
        {"text where a number belongs", "user/data/get", {"abc", "0"}, 400},
        {"number too large", "user/data/get", {"99999999999", "0"}, 400},
        {"empty parameter", "user/data/get", {"", "0"}, 400},
        {"user id zero", "user/data/get", {"0", "0"}, 400},
        {"negative version", "user/data/set", {"5", "-1"}, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // `call` signs each request properly, so none of these can be refused for its hash.
        Reply reply = call(c.path, c.params);
        EXPECT_EQ(reply.status, c.status) << reply.body;
        EXPECT_EQ(reply.error, -c.status);
        EXPECT_TRUE(reply.hashVerifies());
        // The request was verified, so its hash is the prefix.
        EXPECT_EQ(reply.prefix, reply.requestHash);
    }
}

TEST_F(SigningTest, WrongApiKeyOrApplicationIsRefusedEvenWhenSigned) {
    // The first path has a wrong API key; the second has the right key but application 4 where the
    // other calls use 3.
    for (const std::string& rest :
         {std::string("/00000000000000000000000000000000/3/application/time/get"),
          "/" + _keys.apiKey + "/4/application/time/get"}) {
        // The hash is taken over the full signed URL, while the request line below carries only
        // the path. Both must end in the same `rest`, or the request would fail on its signature
        // instead.
        std::string hash = hmac(_keys.secretKey, _keys.signedBaseUrl + rest);
        Reply reply = send("/v3" + rest, hash);
        EXPECT_EQ(reply.status, 404);
        EXPECT_EQ(reply.error, server::kErrorNotFound);
    }
}

TEST_F(SigningTest, TargetsOutsideTheBasePathOrWithQueriesAreRefused) {
    Reply outside = send("/v2/hello", "");
    EXPECT_EQ(outside.status, 404);
    EXPECT_EQ(outside.error, server::kErrorNotFound);
    Reply root = send("/", "");
    EXPECT_EQ(root.status, 404);
    // The same path without the query is answered with 200, so the query alone causes the refusal.
    Reply query = send("/v3/hello?x=1", "");
    EXPECT_EQ(query.status, 400);
    EXPECT_EQ(query.error, server::kErrorBadRequest);
    // A method other than GET and POST still gets the JSON error form.
    httplib::Result put = _client->Put("/v3/hello", "{}", "application/json");
    // Converts to true only if an answer arrived at all; it must hold before `put->status` is
    // read.
    ASSERT_TRUE(put);
    EXPECT_GE(put->status, 400);
    rapidjson::Document doc;
    // The game's own parser has to recognise this answer as an error, which it reports as a
    // negative number.
    EXPECT_LT(ZUNApiService::getInstance()->checkResponseData(put->body, doc), 0);
}

TEST_F(SigningTest, ReplayedUploadChangesNothing) {
    int uid = createUser();
    ASSERT_GT(uid, 0);
    ZUNApiService* api = ZUNApiService::getInstance();
    std::string body = recordJson(10, 2);
    api->setPath("user/data/set");
    api->setParams({std::to_string(uid), "1"});
    api->setPostData(body);
    std::string url = api->buildUrl();
    std::string playerHash = api->getPlayerHash(_secrets[uid], body, clientTime());
    std::string hash = api->getZunHash();
    // The upload is based on version 1 and stores version 2.
    Reply first = send(targetOf(url), hash, body, playerHash);
    ASSERT_EQ(first.error, 0);
    EXPECT_EQ(first.data()["version"].GetInt(), 2);
    // The same signed request again: its version is stale now, the stored copy comes back.
    Reply replay = send(targetOf(url), hash, body, playerHash);
    ASSERT_EQ(replay.error, 0);
    EXPECT_EQ(replay.data()["version"].GetInt(), 2);
    server::StoredUser stored;
    ASSERT_EQ(_storage->readUser(uid, stored), server::StorageStatus::Ok);
    // Had the replay been stored as well, the version would now be 3. The answer alone could not
    // prove this, so the storage is read directly.
    EXPECT_EQ(stored.version, 2);
}

TEST_F(SigningTest, OversizedOrMalformedUploadsAreRefused) {
    int uid = createUser();
    ASSERT_GT(uid, 0);
    // Forty nested arrays inside the object make 41 levels, properly closed, so the depth is the
    // only thing wrong.
    std::string deep(40, '[');
    // The zero-byte body gives its length, 10, explicitly: seven characters of valid JSON, the
    // zero byte and two more. Without the length the string would end at the zero byte and be
    // acceptable. The last two bodies are 70 KiB and 300 KiB of text, above two different limits
    // that give the same status.
    const struct {
        const char* name;
        std::string body;
        int status;
    } cases[] = {
        {"not JSON", "hello", 400},
        {"JSON array", "[1,2]", 400},
        {"nested too deep", "{\"a\":" + deep + std::string(40, ']') + "}", 400},
        {"invalid UTF-8", std::string("{\"_gs_name\":\"\xff\xfe\"}"), 400},
        {"zero byte", std::string("{\"a\":1}\0{}", 10), 400},
        {"over 64 KiB", "{\"a\":\"" + std::string(70 * 1024, 'x') + "\"}", 413},
        {"over the request limit", "{\"a\":\"" + std::string(300 * 1024, 'x') + "\"}", 413},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case may name version 1 again, because a refused upload leaves the stored version
        // where it was.
        Reply reply = upload(uid, 1, c.body);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_LT(reply.error, 0);
        EXPECT_TRUE(reply.hashVerifies());
    }
    server::StoredUser stored;
    ASSERT_EQ(_storage->readUser(uid, stored), server::StorageStatus::Ok);
    // Still the version from `createUser`: none of the bodies was stored, not even in part.
    EXPECT_EQ(stored.version, 1);
}

// The comparison itself: it must see every difference, wherever it lies. Its timing is a matter
// of the code (no early exit), checked by reading ConstantTime.cpp, not by a timed test.
TEST(ConstantTimeEquals, FindsEveryDifference) {
    const std::string hash = "00112233445566778899aabbccddeeff00112233";
    EXPECT_TRUE(server::constantTimeEquals(hash, hash));
    for (size_t i = 0; i < hash.size(); ++i) {
        std::string other = hash;
        // Flipping the lowest bit is the smallest possible change, for example `0` to `1`, and it
        // can never give back the same character.
        other[i] ^= 0x01;
        EXPECT_FALSE(server::constantTimeEquals(hash, other)) << "position " << i;
    }
    EXPECT_FALSE(server::constantTimeEquals(hash, ""));
    // All 39 characters agree with the start of the hash, so only the length tells the two apart.
    // The next line does the same with one character too many.
    EXPECT_FALSE(server::constantTimeEquals(hash, hash.substr(0, 39)));
    EXPECT_FALSE(server::constantTimeEquals(hash, hash + "0"));
    // Here the length is 40 on both sides and the last character is a zero byte against `3`. A
    // comparison that treated the zero byte as the end of the text would go wrong.
    EXPECT_FALSE(server::constantTimeEquals(hash, hash.substr(0, 39) + '\0'));
    EXPECT_TRUE(server::constantTimeEquals("", ""));
}

}  // namespace
}  // namespace servertest

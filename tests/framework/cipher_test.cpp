// Cipher and encoding primitives, cross-checked against OpenSSL and the published vectors.

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/provider.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "framework/ZunCipher.h"

// The low-level DES calls are deprecated in OpenSSL 3; they are only a fallback oracle when the
// legacy provider (which carries single DES for EVP) is missing.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <openssl/des.h>

namespace {

std::string fromHex(const std::string& hex) {
    return hexToString(hex);
}

std::string toHex(const std::string& bytes) {
    // Cuts the "0x" that stringToHex adds, so results compare directly with the bare hex in the
    // vectors.
    return stringToHex(bytes).substr(2);
}

std::string randomBytes(std::mt19937& rng, size_t n) {
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng() & 0xff);
    return s;
}

// A key whose bytes after the first of each 4-byte half are below 0x80: packed the standard way.
std::string randomStandardKey(std::mt19937& rng, size_t length) {
    std::string key = randomBytes(rng, length);
    // Position 0 of each half keeps its high bit, because sign extension only reaches bytes placed
    // before it and there are none. Clearing the bit at positions 1 to 3 makes effectiveKey(key)
    // equal to key, so OpenSSL can be given the same bytes.
    for (size_t i = 0; i < length; ++i) {
        if (i % 4 != 0)
            key[i] = static_cast<char>(key[i] & 0x7f);
    }
    return key;
}

// What the signed packing makes of a key, worked out byte by byte: a byte of 0x80 or more at
// position p of a half sets every byte before it in that half to 0xff.
std::string effectiveKey(const std::string& key) {
    std::string eff = key;
    // In the half 12 80 34 56, the byte at p = 1 is high, so byte 0 becomes ff and the half reads
    // ff 80 34 56. With 02 03 04 90 the high byte is at p = 3 and all three before it are filled,
    // giving ff ff ff 90.
    for (size_t half = 0; half < key.size(); half += 4) {
        for (size_t p = 1; p < 4; ++p) {
            if (static_cast<unsigned char>(key[half + p]) >= 0x80) {
                for (size_t q = 0; q < p; ++q)
                    eff[half + q] = static_cast<char>(0xff);
            }
        }
    }
    return eff;
}

// Holds the two OpenSSL providers for as long as the tests need them. Loading one explicitly stops
// OpenSSL from loading the default one by itself, so both are requested here; a failed load leaves
// a null pointer, which the destructor skips.
struct OpenSslProviders {
    OSSL_PROVIDER* legacy = nullptr;
    OSSL_PROVIDER* standard = nullptr;
    OpenSslProviders() {
        legacy = OSSL_PROVIDER_load(nullptr, "legacy");
        standard = OSSL_PROVIDER_load(nullptr, "default");
    }
    ~OpenSslProviders() {
        if (legacy)
            OSSL_PROVIDER_unload(legacy);
        if (standard)
            OSSL_PROVIDER_unload(standard);
    }
};

const OpenSslProviders& providers() {
    // A function-local static loads the providers on the first call and keeps them until the
    // process exits, so fetched ciphers never outlive them.
    static OpenSslProviders p;
    return p;
}

// Single DES through the low-level interface (no legacy provider needed).
std::string lowLevelDes(const std::string& key, const std::string& iv, const std::string& data,
                        bool cbc, bool encrypt) {
    DES_cblock keyBlock;
    std::memcpy(keyBlock, key.data(), 8);
    DES_key_schedule schedule;
    // The unchecked form skips the parity and weak-key tests. Random keys rarely have odd parity
    // in all their bytes, and the checking form would refuse them.
    DES_set_key_unchecked(&keyBlock, &schedule);
    std::string out(data.size(), '\0');
    if (cbc) {
        // DES_ncbc_encrypt overwrites the vector it is given with the chaining value, so it works
        // on a copy and the caller's iv stays usable for the next call.
        DES_cblock ivec;
        std::memcpy(ivec, iv.data(), 8);
        DES_ncbc_encrypt(reinterpret_cast<const unsigned char*>(data.data()),
                         reinterpret_cast<unsigned char*>(out.data()),
                         static_cast<long>(data.size()), &schedule, &ivec,
                         encrypt ? DES_ENCRYPT : DES_DECRYPT);
    } else {
        // ECB handles each 8-byte block alone. The data must be a multiple of 8 long, or the last
        // round would read and write past the end of the strings.
        for (size_t i = 0; i < data.size(); i += 8) {
            DES_ecb_encrypt(reinterpret_cast<const_DES_cblock*>(const_cast<char*>(data.data() + i)),
                            reinterpret_cast<DES_cblock*>(out.data() + i), &schedule,
                            encrypt ? DES_ENCRYPT : DES_DECRYPT);
        }
    }
    return out;
}

// OpenSSL's DES on data; pkcs7 lets OpenSSL add/remove its own padding, otherwise the data must
// be aligned already.
std::string opensslDes(const std::string& key, const std::string& iv, const std::string& data,
                       bool cbc, bool encrypt, bool pkcs7) {
    // The key length alone picks the algorithm: 8 bytes mean single DES and anything else is taken
    // as a 24-byte triple DES key.
    const char* name =
        key.size() == 8 ? (cbc ? "DES-CBC" : "DES-ECB") : (cbc ? "DES-EDE3-CBC" : "DES-EDE3-ECB");
    (void)providers();
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, name, nullptr);
    // A null cipher means no loaded provider offers it. That is acceptable for single DES, which
    // the low-level calls can still compute, while a 24-byte key here fails the test.
    if (cipher == nullptr) {
        EXPECT_EQ(key.size(), 8u) << "triple DES must be available";
        std::string input = data;
        // The low-level calls know nothing of padding, so PKCS#7 is added by hand: 13 bytes get
        // three bytes of value 3, and 16 bytes get a whole block of eights.
        if (pkcs7 && encrypt)
            input.append(8 - data.size() % 8, static_cast<char>(8 - data.size() % 8));
        std::string out = lowLevelDes(key, iv, input, cbc, encrypt);
        if (pkcs7 && !encrypt && !out.empty())
            out.resize(out.size() - static_cast<unsigned char>(out.back()));
        return out;
    }
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex2(ctx, cipher, reinterpret_cast<const unsigned char*>(key.data()),
                       cbc ? reinterpret_cast<const unsigned char*>(iv.data()) : nullptr,
                       encrypt ? 1 : 0, nullptr);
    // Padding is set after the init call because it applies to the cipher already chosen in the
    // context. With it off, data that is not block-aligned makes the final call fail, which the
    // check below reports.
    EVP_CIPHER_CTX_set_padding(ctx, pkcs7 ? 1 : 0);
    // Encryption with PKCS#7 can add up to 8 bytes to the input, so the buffer is made larger than
    // the data and cut to the written length afterwards.
    std::string out(data.size() + 16, '\0');
    int len1 = 0;
    int len2 = 0;
    EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len1,
                     reinterpret_cast<const unsigned char*>(data.data()),
                     static_cast<int>(data.size()));
    // The final call writes the last block right after the len1 bytes already produced. Both
    // lengths are needed for the true output size.
    EXPECT_EQ(EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + len1, &len2),
              1);
    out.resize(static_cast<size_t>(len1 + len2));
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(cipher);
    return out;
}

std::string opensslSha1Hex(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), digest, &len, EVP_sha1(), nullptr);
    return toHex(std::string(reinterpret_cast<char*>(digest), len));
}

std::string opensslHmacHex(const std::string& key, const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest, &len);
    return toHex(std::string(reinterpret_cast<char*>(digest), len));
}

// Lengths around the block and SHA-1 padding boundaries, plus a few longer ones.
const std::vector<size_t> kBoundaryLengths = {0,  1,  7,  8,  9,   15,  16,  17,  55,  56,
                                              57, 63, 64, 65, 119, 120, 127, 128, 129, 1000};

// Owns the word array that des_createKeys allocates and frees it with the object. For a key length
// that is refused, words is null and count is 0.
struct Schedule {
    int count = 0;  // declared first: the initialiser of words sets it
    std::unique_ptr<uint32_t[]> words;
    explicit Schedule(const std::string& key) : words(des_createKeys(key, count)) {}
};

// ----------------------------------------------------------------------------------------------
// DES

// Known-answer vectors whose keys have no high byte inside a half (standard packing).
TEST(DesTest, PublishedVectors) {
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    // The all-ff key does have high bytes inside its halves, but filling ff bytes with ff changes
    // nothing. In 8001010101010101 the high byte stands first in its half, so it has nothing
    // before it to fill.
    const Case cases[] = {
        {"0101010101010101", "8000000000000000", "95f8a5e5dd31d900"},
        {"0101010101010101", "4000000000000000", "dd7f121ca5015619"},
        {"0000000000000000", "0000000000000000", "8ca64de9c1b123a7"},
        {"ffffffffffffffff", "ffffffffffffffff", "7359b2163e4edc58"},
        {"8001010101010101", "0000000000000000", "95a8d72813daa94d"},
        {"4001010101010101", "0000000000000000", "0eec1487dd8c26d5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        std::string key = fromHex(c.key);
        EXPECT_EQ(toHex(des(key, fromHex(c.plain), 1, DesModeEcb, "", DesPadZero)), c.cipher);
        EXPECT_EQ(toHex(des(key, fromHex(c.cipher), 0, DesModeEcb, "", DesPadZero)), c.plain);
        // Triple DES with three equal keys is single DES.
        std::string triple = key + key + key;
        // Triple DES encrypts, decrypts and encrypts again. With equal keys the middle step undoes
        // the first, so the one remaining encryption must give the single DES answer.
        EXPECT_EQ(toHex(des(triple, fromHex(c.plain), 1, DesModeEcb, "", DesPadZero)), c.cipher);
    }
}

TEST(DesTest, ScheduleSizes) {
    std::mt19937 rng(1);
    EXPECT_EQ(Schedule(randomBytes(rng, 8)).count, kDesSingleKeyWords);
    EXPECT_EQ(Schedule(randomBytes(rng, 24)).count, kDesTripleKeyWords);
}

// Single and triple, ECB and CBC, zero and PKCS#7 padding, against OpenSSL on random data.
TEST(DesTest, MatchesOpenSslOnRandomInputs) {
    std::mt19937 rng(20240601);
    for (size_t keyLength : {size_t{8}, size_t{24}}) {
        for (int mode : {DesModeEcb, DesModeCbc}) {
            for (int padding : {DesPadZero, DesPadPkcs7}) {
                // The boundary lengths are copied for each combination and 40 random ones are
                // added, so every key size, mode and padding meets both the edge cases and
                // ordinary sizes.
                std::vector<size_t> lengths = kBoundaryLengths;
                for (int i = 0; i < 40; ++i)
                    lengths.push_back(rng() % 300);
                for (size_t length : lengths) {
                    SCOPED_TRACE(testing::Message()
                                 << "key " << keyLength << " mode " << mode << " padding "
                                 << padding << " length " << length);
                    std::string key = randomStandardKey(rng, keyLength);
                    std::string iv = randomBytes(rng, 8);
                    std::string plain = randomBytes(rng, length);
                    bool cbc = mode == DesModeCbc;

                    std::string ours = des(key, plain, 1, mode, iv, padding);
                    std::string padded = plain;
                    // OpenSSL has no zero padding, so its input is filled by hand. The outer
                    // remainder keeps aligned data unchanged: length 16 adds (8 - 0) % 8 = 0
                    // bytes, and length 17 adds 7.
                    if (padding == DesPadZero)
                        padded.append((8 - length % 8) % 8, '\0');
                    std::string theirs =
                        opensslDes(key, iv, padding == DesPadPkcs7 ? plain : padded, cbc, true,
                                   padding == DesPadPkcs7);
                    ASSERT_EQ(toHex(ours), toHex(theirs));

                    // Decryption strips PKCS#7 padding but leaves zero padding in place, since
                    // zeros could be real data. The expected text is therefore the padded one for
                    // DesPadZero.
                    std::string back = des(key, ours, 0, mode, iv, padding);
                    EXPECT_EQ(toHex(back), toHex(padding == DesPadPkcs7 ? plain : padded));

                    // The schedule form with a schedule built once gives the same bytes.
                    Schedule schedule(key);
                    EXPECT_EQ(
                        des(schedule.words.get(), schedule.count, plain, 1, mode, iv, padding),
                        ours);
                }
            }
        }
    }
}

// Keys with high bytes inside a half differ from standard DES on purpose: they behave as the
// key with the sign-extended bytes set.
TEST(DesTest, SignedKeyPackingUsesSignExtendedBytes) {
    // Worked by hand: 0x80 at position 1 of the first half fills byte 0; 0x90 at position 3 of
    // the second half fills bytes 4 to 6.
    std::string key = fromHex("1280345602030490");
    EXPECT_EQ(toHex(effectiveKey(key)), "ff803456ffffff90");
    // The usual worked example's key has high bytes in its second half: it encrypts as
    // 13345779fffffff1 does in standard DES, not as the published 85e813540f0ab405.
    EXPECT_EQ(toHex(des(fromHex("133457799bbcdff1"), fromHex("0123456789abcdef"), 1, DesModeEcb, "",
                        DesPadZero)),
              "08e1be7ef3a74b8d");
    // Comparing the schedules shows that the two keys agree in every round, which a single
    // matching ciphertext would not prove. The count is asserted first because the loop reads 32
    // words from each.
    Schedule packed(key);
    Schedule byHand(fromHex("ff803456ffffff90"));
    ASSERT_EQ(packed.count, 32);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(packed.words[i], byHand.words[i]) << i;

    std::mt19937 rng(77);
    int differing = 0;
    for (int i = 0; i < 300; ++i) {
        size_t keyLength = i % 2 ? 24 : 8;
        std::string raw = randomBytes(rng, keyLength);
        // Whole blocks of 8 to 48 bytes need no padding, so both sides encrypt exactly the same
        // input.
        std::string plain = randomBytes(rng, 8 * (1 + rng() % 6));
        std::string iv = randomBytes(rng, 8);
        bool cbc = i % 3 == 0;
        std::string ours = des(raw, plain, 1, cbc ? DesModeCbc : DesModeEcb, iv, DesPadZero);
        ASSERT_EQ(toHex(ours), toHex(opensslDes(effectiveKey(raw), iv, plain, cbc, true, false)));
        // DES ignores the lowest bit of each key byte, so turning fe into ff changes the key but
        // not the ciphertext. Only keys whose output really departs from standard DES are counted.
        if (effectiveKey(raw) != raw && ours != opensslDes(raw, iv, plain, cbc, true, false)) {
            ++differing;
        }
    }
    // Without this check the test could pass on keys that never show the signed packing at all.
    EXPECT_GT(differing, 0);
}

TEST(DesTest, PaddingKinds) {
    const std::string key = fromHex("0123456789abcdef");
    std::string sixteen(16, 'a');
    std::string seventeen(17, 'b');
    EXPECT_EQ(des(key, sixteen, 1, DesModeEcb, "", DesPadZero).size(), 16u);
    std::string enc17 = des(key, seventeen, 1, DesModeEcb, "", DesPadZero);
    ASSERT_EQ(enc17.size(), 24u);
    EXPECT_EQ(des(key, enc17, 0, DesModeEcb, "", DesPadZero), seventeen + std::string(7, '\0'));

    std::string eight = "12345678";
    std::string enc8 = des(key, eight, 1, DesModeEcb, "", DesPadPkcs7);
    // Aligned input still gets a full block of padding under PKCS#7. Otherwise a text ending in a
    // byte such as 01 could not be told from padding.
    ASSERT_EQ(enc8.size(), 16u);
    EXPECT_EQ(des(key, enc8, 0, DesModeEcb, "", DesPadPkcs7), eight);
    // Kind 0 keeps the eight pad bytes of value 8.
    EXPECT_EQ(des(key, enc8, 0, DesModeEcb, "", DesPadZero), eight + std::string(8, '\x08'));

    // Three letters get five spaces to fill the block. Decryption keeps them, as it keeps zeros,
    // so a caller that needs the exact text has to know its length.
    std::string encBlank = des(key, "abc", 1, DesModeEcb, "", DesPadBlank);
    EXPECT_EQ(des(key, encBlank, 0, DesModeEcb, "", DesPadBlank), "abc     ");
    EXPECT_EQ(des(key, eight, 1, DesModeEcb, "", DesPadBlank).size(), 8u);

    // Empty input is already aligned, so zero padding adds nothing and the result is empty, while
    // PKCS#7 adds its full block of 8 bytes.
    EXPECT_EQ(des(key, "", 1, DesModeEcb, "", DesPadZero), "");
    EXPECT_EQ(des(key, "", 0, DesModeEcb, "", DesPadPkcs7), "");
    EXPECT_EQ(des(key, "", 1, DesModeEcb, "", DesPadPkcs7).size(), 8u);
}

TEST(DesTest, Pkcs7RemovalOnlyWhenThePadIsValid) {
    const std::string key = fromHex("0123456789abcdef");
    struct Case {
        std::string plain;  // decrypted bytes before removal
        std::string expected;
    };
    // The fourth plain text is built from a C string and so stops at the zero, holding 7 bytes.
    // The zero padding used to encrypt it puts the eighth byte back, and the expected value names
    // its length to keep that zero.
    const Case cases[] = {
        {"abcdefg\x01", "abcdefg"},
        {"abcdef\x02\x02", "abcdef"},
        {"abcdef\x01\x02", "abcdef\x01\x02"},            // last two differ
        {"abcdefg\x00", std::string("abcdefg\x00", 8)},  // 0 is not a pad
        {"abcdefg\x09", "abcdefg\x09"},                  // longer than a block
        {std::string(8, '\x08'), ""},
    };
    for (const auto& c : cases) {
        // Encrypting with zero padding leaves these blocks as they are, so any ending, valid or
        // not, can be placed before the PKCS#7 removal. A bad pad is not reported as an error: the
        // bytes come back whole.
        std::string cipher = des(key, c.plain, 1, DesModeEcb, "", DesPadZero);
        EXPECT_EQ(toHex(des(key, cipher, 0, DesModeEcb, "", DesPadPkcs7)), toHex(c.expected));
    }
}

TEST(DesTest, RejectsBadArgumentsWithEmptyResult) {
    const std::string key = fromHex("0123456789abcdef");
    // Only 8 and 24 bytes are accepted. The 16-byte form that some triple DES libraries take as
    // two keys is refused like any other length.
    for (size_t length : {0, 1, 7, 9, 16, 23, 25, 32}) {
        // Starting from -1 shows that a refused key sets count to 0 and does not just leave it
        // alone.
        int count = -1;
        EXPECT_EQ(des_createKeys(std::string(length, 'k'), count), nullptr) << length;
        EXPECT_EQ(count, 0);
        EXPECT_EQ(des(std::string(length, 'k'), "12345678", 1, DesModeEcb, "", DesPadZero), "");
    }
    // Encryption pads a partial block, but decryption cannot have come from one, so a length that
    // is not a multiple of 8 is refused in both modes.
    for (size_t length : {1, 7, 9, 15, 17, 63}) {
        EXPECT_EQ(des(key, std::string(length, 'x'), 0, DesModeEcb, "", DesPadZero), "") << length;
        EXPECT_EQ(des(key, std::string(length, 'x'), 0, DesModeCbc, "12345678", DesPadPkcs7), "");
    }
    Schedule schedule(key);
    // Each call spoils one argument: a null schedule, 33 words, mode 2, padding kind 3, and a
    // 7-byte vector in CBC mode. The empty result is the only sign of failure, and it looks the
    // same as the result for empty input.
    EXPECT_EQ(des(nullptr, 32, "12345678", 1, DesModeEcb, "", DesPadZero), "");
    EXPECT_EQ(des(schedule.words.get(), 33, "12345678", 1, DesModeEcb, "", DesPadZero), "");
    EXPECT_EQ(des(schedule.words.get(), 32, "12345678", 1, 2, "", DesPadZero), "");
    EXPECT_EQ(des(schedule.words.get(), 32, "12345678", 1, DesModeEcb, "", 3), "");
    EXPECT_EQ(des(schedule.words.get(), 32, "12345678", 1, DesModeCbc, "1234567", DesPadZero), "");
}

TEST(DesTest, RandomAndTruncatedDecryptionInputsNeverCrash) {
    std::mt19937 rng(5);
    std::string key = randomBytes(rng, 8);
    std::string tripleKey = randomBytes(rng, 24);
    // 100 bytes are padded to 104, and the loop cuts this text to between 0 and 103 bytes. Some
    // cuts fall on a block edge and others inside a block, so both the accepted and the refused
    // lengths are reached.
    std::string good = des(key, randomBytes(rng, 100), 1, DesModeCbc, "ivivivjv", DesPadPkcs7);
    for (int i = 0; i < 5000; ++i) {
        std::string input =
            i % 2 ? randomBytes(rng, rng() % 70) : good.substr(0, rng() % good.size());
        const std::string& k = i % 3 ? key : tripleKey;
        std::string out =
            des(k, input, 0, static_cast<int>(rng() % 2), "ivivivjv", static_cast<int>(rng() % 3));
        if (input.size() % 8 != 0) {
            EXPECT_TRUE(out.empty());
        }
        // Decryption can remove padding but never adds bytes, so output longer than its input
        // would mean a wrong length calculation.
        EXPECT_LE(out.size(), input.size());
    }
}

// ----------------------------------------------------------------------------------------------
// Hex and the XOR scramble

TEST(HexTest, DecodesWithAndWithoutPrefix) {
    EXPECT_EQ(hexToString("0x0a10"), std::string("\x0a\x10"));
    EXPECT_EQ(hexToString("0a10"), std::string("\x0a\x10"));
    // The length is given because a C string would end at the zero byte, and the zero must survive
    // decoding.
    EXPECT_EQ(hexToString("00ff"), std::string("\x00\xff", 2));
    EXPECT_EQ(hexToString("0x"), "");
    EXPECT_EQ(hexToString(""), "");
    EXPECT_EQ(hexToString("abc"), "") << "odd length is refused";
    EXPECT_EQ(hexToString("0xabc"), "");
}

TEST(HexTest, RoundTripsEveryByte) {
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    // The text is "0x" followed by 512 digits, so the first byte shows as "00" after the prefix
    // and the last four digits are bytes 254 and 255.
    std::string hex = stringToHex(all);
    EXPECT_EQ(hex.substr(0, 6), "0x0001");
    EXPECT_EQ(hex.substr(hex.size() - 4), "feff");
    EXPECT_EQ(hexToString(hex), all);
    EXPECT_EQ(stringToHex(""), "0x");
}

TEST(XorStringTest, AppliedTwiceRestoresAndCyclesTheKey) {
    const std::string scramble = fromHex("a1b2c3d4e5f60718");
    std::mt19937 rng(9);
    for (size_t length : {0, 1, 8, 9, 17, 100}) {
        std::string data = randomBytes(rng, length);
        std::string once = xorString(data, scramble);
        ASSERT_EQ(once.size(), length);
        // The key repeats every 8 bytes: at length 17, byte 16 is combined with key byte 0 again.
        // Data shorter than the key uses just its first bytes.
        for (size_t i = 0; i < length; ++i) {
            EXPECT_EQ(static_cast<char>(data[i] ^ scramble[i % 8]), once[i]);
        }
        EXPECT_EQ(xorString(once, scramble), data);
    }
    EXPECT_EQ(xorString(std::string(4, '\0'), scramble), fromHex("a1b2c3d4"));
    // An empty key leaves the data unchanged; cycling over it would otherwise mean a remainder by
    // zero.
    EXPECT_EQ(xorString("abc", ""), "abc");
}

// ----------------------------------------------------------------------------------------------
// Base64

TEST(Base64Test, Rfc4648Vectors) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        // The old text shows that the functions replace the output string and do not append to it,
        // even when the result is empty.
        std::string out = "stale";
        Base64Encode(plain, out);
        EXPECT_EQ(out, encoded);
        std::string back = "stale";
        EXPECT_TRUE(Base64Decode(encoded, back));
        EXPECT_EQ(back, plain);
    }
}

TEST(Base64Test, RoundTripsBinary) {
    std::mt19937 rng(3);
    for (size_t length : kBoundaryLengths) {
        std::string data = randomBytes(rng, length);
        std::string encoded;
        Base64Encode(data, encoded);
        // Each started group of three bytes becomes four characters: 7 bytes give (7 + 2) / 3 = 3
        // groups and so 12 characters.
        EXPECT_EQ(encoded.size(), (length + 2) / 3 * 4);
        std::string back;
        EXPECT_TRUE(Base64Decode(encoded, back));
        EXPECT_EQ(back, data);
    }
}

TEST(Base64Test, FailureRules) {
    std::string out = "stale";
    // A length that is not a multiple of 4 is refused before any group is decoded, so even the
    // complete "Zm9v" at the front yields nothing.
    EXPECT_FALSE(Base64Decode("Zm9vY", out));
    EXPECT_EQ(out, "");
    EXPECT_FALSE(Base64Decode("Zm9", out));
    EXPECT_EQ(out, "");

    // A character outside the alphabet fails; the groups before it stay decoded.
    EXPECT_FALSE(Base64Decode("Zm9vYm-y", out));
    EXPECT_EQ(out, "foo");
    EXPECT_FALSE(Base64Decode("Zm9v\nmFy", out));
    EXPECT_EQ(out, "foo");
    // The "=" in the second group is not at the end of the text, so it counts as 0 and "YmF="
    // decodes to the three bytes "ba@". The third group holds the bad character and adds nothing.
    EXPECT_FALSE(Base64Decode("Zm9vYmF=Zg*=", out));
    EXPECT_EQ(out, "fooba@");

    // An "=" that is not at the end counts as 0.
    EXPECT_TRUE(Base64Decode("Zm=vYmFy", out));
    EXPECT_EQ(out, "f`/bar");
    // Only two trailing "=" are padding; a third counts as 0.
    EXPECT_TRUE(Base64Decode("Zg==Zg==", out));
    EXPECT_EQ(out, std::string("f\0\0", 3) + "f");
    EXPECT_TRUE(Base64Decode("", out));
    EXPECT_EQ(out, "");
}

TEST(Base64Test, RandomAndTruncatedInputsNeverCrash) {
    std::mt19937 rng(11);
    const std::string alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/==";
    std::string valid;
    Base64Encode(randomBytes(rng, 90), valid);
    for (int i = 0; i < 10000; ++i) {
        std::string input;
        switch (i % 3) {
            case 0:
                input = randomBytes(rng, rng() % 40);
                break;
            case 1:
                input = valid.substr(0, rng() % (valid.size() + 1));
                break;
            default:
                for (size_t n = rng() % 40; n > 0; --n)
                    input.push_back(alphabet[rng() % alphabet.size()]);
        }
        std::string out;
        bool ok = Base64Decode(input, out);
        // Other lengths may succeed or fail depending on their characters, so for them only the
        // size limit below is checked.
        if (input.size() % 4 != 0) {
            EXPECT_FALSE(ok);
            EXPECT_TRUE(out.empty());
        }
        EXPECT_LE(out.size(), input.size() / 4 * 3);
    }
}

// ----------------------------------------------------------------------------------------------
// SHA-1 and HMAC-SHA1

TEST(Sha1Test, Fips180Vectors) {
    // One object hashes three texts in a row without a reset between them, so the call form has to
    // start afresh each time. The add form continues a running hash and needs the reset first.
    SHA1 sha1;
    EXPECT_EQ(sha1(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(sha1("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(sha1("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    sha1.reset();
    // This is the million-letter vector in 1000 pieces. A piece is 15 blocks of 64 bytes plus 40
    // more, so leftovers must carry over from one add to the next.
    std::string thousand(1000, 'a');
    for (int i = 0; i < 1000; ++i)
        sha1.add(thousand.data(), thousand.size());
    EXPECT_EQ(sha1.getHash(), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

TEST(Sha1Test, MatchesOpenSslInOneAndManyPieces) {
    std::mt19937 rng(12);
    std::vector<size_t> lengths = kBoundaryLengths;
    for (int i = 0; i < 100; ++i)
        lengths.push_back(rng() % 2000);
    for (size_t length : lengths) {
        std::string data = randomBytes(rng, length);
        std::string expected = opensslSha1Hex(data);
        SHA1 sha1;
        EXPECT_EQ(sha1(data), expected) << length;
        sha1.reset();
        for (size_t pos = 0; pos < length;) {
            // A piece has 0 to 69 bytes, so it may be empty, fit inside a block or span more than
            // one. An empty piece must not disturb the hash; the loop then simply draws again.
            size_t piece = std::min<size_t>(length - pos, rng() % 70);
            sha1.add(data.data() + pos, piece);
            pos += piece;
        }
        EXPECT_EQ(sha1.getHash(), expected) << length;
    }
}

TEST(Sha1Test, GetHashLeavesTheRunningHashUntouched) {
    SHA1 sha1;
    sha1.add("abc", 3);
    // Finishing a SHA-1 appends padding and the length, so getHash must not do that to the live
    // state. Equal results twice, and a correct hash after the 70 further bytes, show that it does
    // not.
    EXPECT_EQ(sha1.getHash(), sha1.getHash());
    std::string more(70, 'x');
    sha1.add(more.data(), more.size());
    EXPECT_EQ(sha1.getHash(), opensslSha1Hex("abc" + more));
}

TEST(HmacTest, Rfc2202Vectors) {
    struct Case {
        std::string key;
        std::string data;
        const char* digest;
    };
    std::string key4;
    for (int i = 1; i <= 25; ++i)
        key4.push_back(static_cast<char>(i));
    // HMAC-SHA1 fills keys shorter than the 64-byte block with zeros and hashes longer ones first.
    // The 20-byte and 80-byte keys cover both paths.
    const Case cases[] = {
        {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'),
         "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {key4, std::string(50, '\xcd'), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        {std::string(20, '\x0c'), "Test With Truncation",
         "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {std::string(80, '\xaa'),
         "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hmac(c.key, c.data), c.digest);
}

TEST(HmacTest, MatchesOpenSslOnRandomKeysAndMessages) {
    std::mt19937 rng(13);
    // 63, 64 and 65 surround the block size, where key handling switches from filling to hashing,
    // and 0 checks that an empty key is accepted.
    for (size_t keyLength : {0, 1, 16, 20, 63, 64, 65, 80, 200}) {
        for (size_t length : kBoundaryLengths) {
            std::string key = randomBytes(rng, keyLength);
            std::string data = randomBytes(rng, length);
            EXPECT_EQ(hmac(key, data), opensslHmacHex(key, data)) << keyLength << " " << length;
        }
    }
}

// ----------------------------------------------------------------------------------------------
// Percent-encoding

TEST(UriTest, EncodeAndDecodeRules) {
    // Only letters and digits are shown passing unchanged: the dot and hyphen are encoded too,
    // although many encoders leave them. The hex digits come out in upper case, and this matters
    // wherever an encoded URL is hashed.
    EXPECT_EQ(UriEncode(" "), "%20");
    EXPECT_EQ(UriEncode("AZaz09"), "AZaz09");
    EXPECT_EQ(UriEncode("a/b.c-d"), "a%2Fb%2Ec%2Dd");
    EXPECT_EQ(UriEncode(std::string("\x00\xff", 2)), "%00%FF");

    // A "%" without two hex digits after it stays as it is, and reading goes on with the very next
    // character. In "a%%41" the first "%" is kept and "%41" still becomes A.
    const std::pair<std::string, std::string> decodes[] = {
        {"%20", " "},     {"a%2fb", "a/b"}, {"a%2Fb", "a/b"}, {"ab%4", "ab%4"},
        {"%4", "%4"},     {"%", "%"},       {"", ""},         {"%zz1", "%zz1"},
        {"x%41%", "xA%"}, {"%41%42", "AB"}, {"a%%41", "a%A"},
    };
    for (const auto& [in, out] : decodes)
        EXPECT_EQ(UriDecode(in), out) << in;

    std::mt19937 rng(14);
    // Random bytes include "%" and zeros, so this also shows that encoding leaves nothing that
    // decoding could mistake for an escape.
    for (size_t length : kBoundaryLengths) {
        std::string data = randomBytes(rng, length);
        EXPECT_EQ(UriDecode(UriEncode(data)), data);
    }
}

}  // namespace

#pragma GCC diagnostic pop

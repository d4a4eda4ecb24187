#include "framework/ZunCipher.h"

#include <array>
#include <cstring>

namespace {

// ---------------------------------------------------------------------------------------------
// DES tables (FIPS 46-3). Bit positions are 1-based with bit 1 the most significant.

constexpr uint8_t kInitialPermutation[64] = {
    58, 50, 42, 34, 26, 18, 10, 2,  60, 52, 44, 36, 28, 20, 12, 4,  62, 54, 46, 38, 30, 22,
    14, 6,  64, 56, 48, 40, 32, 24, 16, 8,  57, 49, 41, 33, 25, 17, 9,  1,  59, 51, 43, 35,
    27, 19, 11, 3,  61, 53, 45, 37, 29, 21, 13, 5,  63, 55, 47, 39, 31, 23, 15, 7};

constexpr uint8_t kRoundPermutation[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23,
                                           26, 5, 18, 31, 10, 2,  8,  24, 14, 32, 27,
                                           3,  9, 19, 13, 30, 6,  22, 11, 4,  25};

// The first 28 entries fill half c of the schedule and the last 28 half d. Positions 8, 16 and so
// on up to 64 do not occur, so the lowest bit of each key byte has no effect.
constexpr uint8_t kPermutedChoice1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                                          10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                                          63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                                          14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

constexpr uint8_t kPermutedChoice2[48] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

constexpr uint8_t kKeyShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// S-boxes, each 4 rows of 16; the row is bits 1 and 6 of the 6-bit input, the column bits 2-5.
constexpr uint8_t kSBoxes[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8, 3, 10, 6, 12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5, 3, 8,  4, 1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2, 4, 9,  1, 7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4, 9,  7,  2, 13, 12, 0,  5,  10, 3,  13, 4,  7, 15, 2,
     8,  14, 12, 0,  1,  10, 6,  9, 11, 5,  0, 14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,
     9,  3,  2,  15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7, 11, 4,  2,  8,  13, 7, 0,  9, 3, 4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0, 11, 1, 2, 12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7, 4,  15, 14, 3,  11, 5, 2,  12},
    {7, 13, 14, 3, 0, 6,  9, 10, 1,  2, 8,  5, 11, 12, 4,  15, 13, 8,  11, 5, 6, 15,
     0, 3,  4,  7, 2, 12, 1, 10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1, 3, 14,
     5, 2,  8,  4, 3, 15, 0, 6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4, 1,  7,  10, 11, 6, 8, 5,  3, 15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5, 0,  15, 10, 3,  9, 8, 6,  4, 2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0, 14, 11, 8,  12, 7, 1, 14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6, 8,  0, 13, 3,  4,  14, 7,  5, 11, 10, 15, 4, 2, 7, 12,
     9,  5,  6,  1,  13, 14, 0, 11, 3, 8,  9,  14, 15, 5,  2, 8,  12, 3,  7, 0, 4, 10,
     1,  13, 11, 6,  4,  3,  2, 12, 9, 5,  15, 10, 11, 14, 1, 7,  6,  0,  8, 13},
    {4, 11, 2,  14, 15, 0,  8,  13, 3, 12, 9,  7, 5,  10, 6,  1,  13, 0,  11, 7,  4, 9,
     1, 10, 14, 3,  5,  12, 2,  15, 8, 6,  1,  4, 11, 13, 12, 3,  7,  14, 10, 15, 6, 8,
     0, 5,  9,  2,  6,  11, 13, 8,  1, 4,  10, 7, 9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2, 8,  4, 6, 15, 11, 1,  10, 9,  3, 14, 5,  0,  12, 7,  1,  15, 13, 8, 10, 3,
     7,  4, 12, 5, 6, 11, 0,  14, 9,  2,  7, 11, 4,  1,  9,  12, 14, 2,  0,  6, 10, 13,
     15, 3, 5,  8, 2, 1,  14, 7,  4,  10, 8, 13, 15, 12, 9,  0,  3,  5,  6,  11}};

// n must be from 1 to 31: with 0 the right shift would be by 32, which is undefined for a 32-bit
// value.
constexpr uint32_t rotl32(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}
constexpr uint32_t rotr32(uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

// A 64-bit bit permutation as eight byte-indexed lookup tables, built at compile time.
struct BytePermutation {
    uint64_t table[8][256];
};

// source[i] is the 1-based input bit that becomes output bit i + 1.
constexpr BytePermutation makeBytePermutation(const std::array<uint8_t, 64>& source) {
    BytePermutation p{};
    // Example: source[0] = 58 gives in 57, bytePos 7 and bitInByte 6, so in table 7 each value
    // with bit 6 set gets output bit 63, the most significant one.
    for (int out = 0; out < 64; ++out) {
        int in = source[out] - 1;
        int bytePos = in / 8;
        int bitInByte = 7 - in % 8;
        for (int value = 0; value < 256; ++value) {
            if ((value >> bitInByte) & 1) {
                p.table[bytePos][value] |= uint64_t{1} << (63 - out);
            }
        }
    }
    return p;
}

constexpr std::array<uint8_t, 64> initialPermutationSource() {
    std::array<uint8_t, 64> a{};
    for (int i = 0; i < 64; ++i)
        a[i] = kInitialPermutation[i];
    return a;
}

// Inverts the initial permutation by swapping position and value: entry 0 is 58, so a[57] becomes
// 1 and output bit 58 is taken from input bit 1.
constexpr std::array<uint8_t, 64> finalPermutationSource() {
    std::array<uint8_t, 64> a{};
    for (int i = 0; i < 64; ++i)
        a[kInitialPermutation[i] - 1] = static_cast<uint8_t>(i + 1);
    return a;
}

constexpr BytePermutation kIpTable = makeBytePermutation(initialPermutationSource());
constexpr BytePermutation kFpTable = makeBytePermutation(finalPermutationSource());

// A permutation moves each bit on its own, so the results for the eight bytes never overlap and
// can be joined with OR.
inline uint64_t permute(const BytePermutation& p, uint64_t x) {
    return p.table[0][x >> 56] | p.table[1][(x >> 48) & 0xff] | p.table[2][(x >> 40) & 0xff] |
           p.table[3][(x >> 32) & 0xff] | p.table[4][(x >> 24) & 0xff] |
           p.table[5][(x >> 16) & 0xff] | p.table[6][(x >> 8) & 0xff] | p.table[7][x & 0xff];
}

// S-box followed by the round permutation P for each 6-bit group, rotated left by one bit
// because the round works on halves rotated that way (it lines the expansion groups up on
// byte boundaries of the two key words).
struct SpTables {
    uint32_t table[8][64];
};

constexpr SpTables makeSpTables() {
    SpTables sp{};
    for (int box = 0; box < 8; ++box) {
        for (int v = 0; v < 64; ++v) {
            // For v = 43, binary 101011, the outer bits 1 and 1 give row 3 and the inner bits 0101
            // give column 5, so the entry read is 3 * 16 + 5 = 53.
            int row = ((v >> 4) & 2) | (v & 1);
            int col = (v >> 1) & 15;
            // Box 0 puts its four bits at the top of the word and box 7 at the bottom. The
            // permutation keeps the boxes on separate bits, so desRounds can join the eight
            // lookups with OR.
            uint32_t pre = uint32_t{kSBoxes[box][row * 16 + col]} << (28 - 4 * box);
            uint32_t out = 0;
            for (int i = 0; i < 32; ++i) {
                int src = kRoundPermutation[i] - 1;
                if ((pre >> (31 - src)) & 1)
                    out |= uint32_t{1} << (31 - i);
            }
            sp.table[box][v] = rotl32(out, 1);
        }
    }
    return sp;
}

constexpr SpTables kSp = makeSpTables();

// Packs one 4-byte key half with each byte sign-extended before its shift.
uint32_t packSignedHalf(const unsigned char* b) {
    uint32_t half = 0;
    for (int i = 0; i < 4; ++i) {
        // A byte from 0x80 up fills the bits above it with ones: 01 80 00 00 packs to ff800000,
        // not 01800000. Keys made only of bytes below 0x80 are not affected. Packing the others
        // differently would change their round keys, and text already encrypted with them could no
        // longer be decrypted.
        int32_t widened = static_cast<int8_t>(b[i]);
        half |= static_cast<uint32_t>(widened) << (24 - 8 * i);
    }
    return half;
}

// Standard key schedule of one 64-bit key into 32 words: per round, the expansion groups
// 2, 4, 6, 8 in the first word and 1, 3, 5, 7 in the second, one group per byte.
void createSingleSchedule(uint64_t key, uint32_t* out) {
    uint32_t c = 0;
    uint32_t d = 0;
    for (int i = 0; i < 28; ++i) {
        c = (c << 1) | static_cast<uint32_t>((key >> (64 - kPermutedChoice1[i])) & 1);
        d = (d << 1) | static_cast<uint32_t>((key >> (64 - kPermutedChoice1[i + 28])) & 1);
    }
    for (int round = 0; round < 16; ++round) {
        int s = kKeyShifts[round];
        // Rotates within 28 bits: the bits pushed out at the top come back at the bottom, and the
        // mask clears what the shift left above bit 27.
        c = ((c << s) | (c >> (28 - s))) & 0x0fffffff;
        d = ((d << s) | (d >> (28 - s))) & 0x0fffffff;
        uint64_t cd = (uint64_t{c} << 28) | d;
        uint32_t groups[8] = {};
        for (int i = 0; i < 48; ++i) {
            uint32_t bit = static_cast<uint32_t>((cd >> (56 - kPermutedChoice2[i])) & 1);
            groups[i / 6] = (groups[i / 6] << 1) | bit;
        }
        // Each group sits in the low six bits of its byte, where the 0x3f masks of desRounds
        // expect it.
        out[2 * round] = (groups[1] << 24) | (groups[3] << 16) | (groups[5] << 8) | groups[7];
        out[2 * round + 1] = (groups[0] << 24) | (groups[2] << 16) | (groups[4] << 8) | groups[6];
    }
}

// Runs the 16 rounds of one DES pass on halves already rotated left by one. Decryption uses the
// same rounds with the round keys taken from last to first, because a round only XORs one half
// with a function of the other and can be undone by repeating it.
inline void desRounds(const uint32_t* k, bool forward, uint32_t& left, uint32_t& right) {
    for (int n = 0; n < 16; ++n) {
        int round = forward ? n : 15 - n;
        // With right rotated by one, its low six bits are the eighth expansion group, and the
        // bytes above hold the sixth, fourth and second. Rotating it right by four brings the
        // seventh, fifth, third and first into the same places.
        uint32_t r1 = right ^ k[2 * round];
        uint32_t r2 = rotr32(right, 4) ^ k[2 * round + 1];
        uint32_t f = kSp.table[1][(r1 >> 24) & 0x3f] | kSp.table[3][(r1 >> 16) & 0x3f] |
                     kSp.table[5][(r1 >> 8) & 0x3f] | kSp.table[7][r1 & 0x3f] |
                     kSp.table[0][(r2 >> 24) & 0x3f] | kSp.table[2][(r2 >> 16) & 0x3f] |
                     kSp.table[4][(r2 >> 8) & 0x3f] | kSp.table[6][r2 & 0x3f];
        uint32_t next = left ^ f;
        left = right;
        right = next;
    }
    // Undo the exchange of the last round.
    uint32_t t = left;
    left = right;
    right = t;
}

struct DesPass {
    int offset;
    bool forward;
};

// Applies the initial and final permutation once around all passes. Between two passes the final
// permutation of one and the initial one of the next would cancel out, so they are left out.
uint64_t desBlock(const uint32_t* keys, const DesPass* passes, int passCount, uint64_t block) {
    uint64_t x = permute(kIpTable, block);
    uint32_t left = rotl32(static_cast<uint32_t>(x >> 32), 1);
    uint32_t right = rotl32(static_cast<uint32_t>(x), 1);
    for (int p = 0; p < passCount; ++p) {
        desRounds(keys + passes[p].offset, passes[p].forward, left, right);
    }
    x = (uint64_t{rotr32(left, 1)} << 32) | rotr32(right, 1);
    return permute(kFpTable, x);
}

inline uint64_t loadBigEndian64(const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | p[i];
    return v;
}

inline void storeBigEndian64(uint64_t v, char* p) {
    for (int i = 7; i >= 0; --i) {
        p[i] = static_cast<char>(v & 0xff);
        v >>= 8;
    }
}

}  // namespace

// The caller owns the returned array and frees it with delete[]. keyCount receives the number of
// words, not of keys; a key of any length but 8 or 24 bytes, 16 included, gives null and a
// keyCount of 0.
uint32_t* des_createKeys(const std::string& key, int& keyCount) {
    keyCount = 0;
    if (key.size() != 8 && key.size() != 24)
        return nullptr;
    const int keysInKey = static_cast<int>(key.size() / 8);
    uint32_t* schedule = new uint32_t[keysInKey * kDesSingleKeyWords];
    const auto* bytes = reinterpret_cast<const unsigned char*>(key.data());
    for (int k = 0; k < keysInKey; ++k) {
        uint64_t packed =
            (uint64_t{packSignedHalf(bytes + 8 * k)} << 32) | packSignedHalf(bytes + 8 * k + 4);
        createSingleSchedule(packed, schedule + k * kDesSingleKeyWords);
    }
    keyCount = keysInKey * kDesSingleKeyWords;
    return schedule;
}

// The arguments are checked before any block is processed, and a refused one gives an empty
// string. An empty message can give the same result, so an empty string alone does not prove a
// failure.
std::string des(const uint32_t* keys, int keyCount, const std::string& message, int encrypt,
                int mode, const std::string& iv, int padding) {
    if (keys == nullptr || (keyCount != kDesSingleKeyWords && keyCount != kDesTripleKeyWords)) {
        return {};
    }
    if (mode != DesModeEcb && mode != DesModeCbc)
        return {};
    if (padding < DesPadZero || padding > DesPadBlank)
        return {};
    if (mode == DesModeCbc && iv.size() < 8)
        return {};
    const bool encrypting = encrypt != 0;

    std::string input = message;
    if (encrypting) {
        size_t rest = input.size() % 8;
        // With PKCS7, 13 bytes get three bytes of value 3, and 16 bytes get a whole block of eight
        // bytes of value 8, so that decryption finds padding in every case. The other paddings add
        // nothing to 16 bytes.
        if (padding == DesPadPkcs7) {
            size_t n = 8 - rest;
            input.append(n, static_cast<char>(n));
        } else if (rest != 0) {
            input.append(8 - rest, padding == DesPadBlank ? ' ' : '\0');
        }
    } else if (input.size() % 8 != 0) {
        return {};
    }

    DesPass passes[3];
    int passCount = 0;
    if (keyCount == kDesSingleKeyWords) {
        passes[passCount++] = {0, encrypting};
    } else if (encrypting) {
        // Triple DES encrypts with the first key, decrypts with the second and encrypts with the
        // third; decryption undoes these steps from the last to the first. With three equal keys
        // two passes cancel, which leaves single DES. The offsets are the word positions of the
        // 32-word schedules.
        passes[passCount++] = {0, true};
        passes[passCount++] = {32, false};
        passes[passCount++] = {64, true};
    } else {
        passes[passCount++] = {64, false};
        passes[passCount++] = {32, true};
        passes[passCount++] = {0, false};
    }

    // Holds the previous cipher block, or the first 8 bytes of iv before the first block. The rest
    // of a longer iv is ignored, and ECB does not use iv at all.
    uint64_t chain = 0;
    if (mode == DesModeCbc)
        chain = loadBigEndian64(reinterpret_cast<const unsigned char*>(iv.data()));

    std::string output(input.size(), '\0');
    const auto* in = reinterpret_cast<const unsigned char*>(input.data());
    for (size_t pos = 0; pos < input.size(); pos += 8) {
        uint64_t block = loadBigEndian64(in + pos);
        uint64_t result;
        if (mode == DesModeCbc) {
            if (encrypting) {
                result = desBlock(keys, passes, passCount, block ^ chain);
                chain = result;
            } else {
                // The chain takes the cipher block as read, not the decrypted result, because that
                // cipher block is what encryption mixed into the next one.
                result = desBlock(keys, passes, passCount, block) ^ chain;
                chain = block;
            }
        } else {
            result = desBlock(keys, passes, passCount, block);
        }
        storeBigEndian64(result, &output[pos]);
    }

    // Zero and blank padding stay in the output, as they cannot be told from message bytes; the
    // caller has to cut them. PKCS7 padding that does not check out is left in place too. The
    // limit of 8 keeps the index below from passing the start, since a non-empty output has at
    // least 8 bytes.
    if (!encrypting && padding == DesPadPkcs7 && !output.empty()) {
        auto n = static_cast<unsigned char>(output.back());
        if (n >= 1 && n <= 8) {
            bool valid = true;
            for (size_t i = output.size() - n; i < output.size(); ++i) {
                if (static_cast<unsigned char>(output[i]) != n)
                    valid = false;
            }
            if (valid)
                output.resize(output.size() - n);
        }
    }
    return output;
}

std::string des(const std::string& key, const std::string& message, int encrypt, int mode,
                const std::string& iv, int padding) {
    int keyCount = 0;
    uint32_t* keys = des_createKeys(key, keyCount);
    if (keys == nullptr)
        return {};
    std::string result = des(keys, keyCount, message, encrypt, mode, iv, padding);
    delete[] keys;
    return result;
}

// ---------------------------------------------------------------------------------------------
// Hex and the XOR scramble

std::string hexToString(const std::string& hex) {
    // Expects lowercase digits, as stringToHex and SHA1::getHash write them; other characters are
    // not detected. The text 0x4f loses its prefix and gives 4 * 16 + 15 = 79. An odd number of
    // digits gives an empty string.
    size_t start = (hex.size() >= 2 && hex[0] == '0' && hex[1] == 'x') ? 2 : 0;
    if ((hex.size() - start) % 2 != 0)
        return {};
    auto nibble = [](unsigned char c) -> unsigned {
        return c > '`' ? static_cast<unsigned>(c - 87) : static_cast<unsigned>(c - 48);
    };
    std::string out;
    out.reserve((hex.size() - start) / 2);
    for (size_t i = start; i < hex.size(); i += 2) {
        unsigned value = 16u * nibble(static_cast<unsigned char>(hex[i])) +
                         nibble(static_cast<unsigned char>(hex[i + 1]));
        out.push_back(static_cast<char>(value & 0xff));
    }
    return out;
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool decodeHex(std::string_view hex, std::string& bytes) {
    if (hex.size() % 2 != 0)
        return false;
    std::string out;
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = hexDigitValue(hex[i]);
        const int low = hexDigitValue(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        out.push_back(static_cast<char>(high * 16 + low));
    }
    bytes = std::move(out);
    return true;
}

std::string lowerHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out.push_back(kDigits[c >> 4]);
        out.push_back(kDigits[c & 15]);
    }
    return out;
}

std::string stringToHex(const std::string& bytes) {
    return "0x" + lowerHex(bytes);
}

// Applying it twice with the same scrambleKey restores the input, since the XOR cancels itself.
// The test for an empty key also prevents a remainder by zero below.
std::string xorString(const std::string& bytes, const std::string& scrambleKey) {
    std::string out = bytes;
    if (scrambleKey.empty())
        return out;
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<char>(out[i] ^ scrambleKey[i % scrambleKey.size()]);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Base64

namespace {

constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of a Base64 character; "=" inside the text counts as 0; -1 for anything else.
int base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    if (c == '=')
        return 0;
    return -1;
}

}  // namespace

// input and output must be different strings, because output is cleared before input is read.
void Base64Encode(const std::string& input, std::string& output) {
    output.clear();
    output.reserve((input.size() + 2) / 3 * 4);
    const auto* in = reinterpret_cast<const unsigned char*>(input.data());
    size_t i = 0;
    for (; i + 3 <= input.size(); i += 3) {
        uint32_t v = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
        output.push_back(kBase64Alphabet[(v >> 18) & 63]);
        output.push_back(kBase64Alphabet[(v >> 12) & 63]);
        output.push_back(kBase64Alphabet[(v >> 6) & 63]);
        output.push_back(kBase64Alphabet[v & 63]);
    }
    // One byte left over gives two characters and two padding signs, two bytes give three and one.
    // The bytes Ma become 4D6100, whose first three six-bit groups 19, 22 and 4 are written as
    // TWE=.
    size_t rest = input.size() - i;
    if (rest > 0) {
        uint32_t v = uint32_t{in[i]} << 16;
        if (rest == 2)
            v |= uint32_t{in[i + 1]} << 8;
        output.push_back(kBase64Alphabet[(v >> 18) & 63]);
        output.push_back(kBase64Alphabet[(v >> 12) & 63]);
        output.push_back(rest == 2 ? kBase64Alphabet[(v >> 6) & 63] : '=');
        output.push_back('=');
    }
}

// An empty input succeeds with an empty output. When a bad character is met, output can already
// hold the bytes decoded before it, so use it only after a true result.
bool Base64Decode(const std::string& input, std::string& output) {
    output.clear();
    if (input.size() % 4 != 0)
        return false;
    size_t length = input.size();
    // Takes off at most two padding characters. With the length a multiple of 4, the last group
    // then has 2, 3 or 4 characters, never 1, which could not make up a byte.
    for (int i = 0; i < 2 && length > 0 && input[length - 1] == '='; ++i)
        --length;
    output.reserve(length / 4 * 3 + 2);
    for (size_t pos = 0; pos < length; pos += 4) {
        size_t groupSize = length - pos < 4 ? length - pos : 4;
        uint32_t v = 0;
        for (size_t j = 0; j < 4; ++j) {
            int value = 0;
            if (j < groupSize) {
                value = base64Value(static_cast<unsigned char>(input[pos + j]));
                if (value < 0)
                    return false;
            }
            v = (v << 6) | static_cast<uint32_t>(value);
        }
        // A group of n characters carries n - 1 bytes (2 -> 1, 3 -> 2, 4 -> 3).
        output.push_back(static_cast<char>((v >> 16) & 0xff));
        if (groupSize >= 3)
            output.push_back(static_cast<char>((v >> 8) & 0xff));
        if (groupSize >= 4)
            output.push_back(static_cast<char>(v & 0xff));
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// SHA-1 (FIPS 180-4)

SHA1::SHA1() {
    reset();
}

// The bytes in _buffer need no clearing, as _bufferSize says how many count. A new message passed
// through add needs this call first, since getHash leaves the object ready for more of the old
// one.
void SHA1::reset() {
    _numBytes = 0;
    _bufferSize = 0;
    _hash[0] = 0x67452301;
    _hash[1] = 0xefcdab89;
    _hash[2] = 0x98badcfe;
    _hash[3] = 0x10325476;
    _hash[4] = 0xc3d2e1f0;
}

void SHA1::processBlock(const uint8_t* block) {
    uint32_t w[80];
    for (int i = 0; i < 16; ++i) {
        w[i] = (uint32_t{block[4 * i]} << 24) | (uint32_t{block[4 * i + 1]} << 16) |
               (uint32_t{block[4 * i + 2]} << 8) | block[4 * i + 3];
    }
    for (int i = 16; i < 80; ++i)
        w[i] = rotl32(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);

    uint32_t a = _hash[0], b = _hash[1], c = _hash[2], d = _hash[3], e = _hash[4];
    auto step = [&](uint32_t f, uint32_t k, uint32_t word) {
        // The new value is computed before the registers move, and they move from e up to a, so
        // that each still finds the old value of its neighbour.
        uint32_t t = rotl32(a, 5) + f + e + k + word;
        e = d;
        d = c;
        c = rotl32(b, 30);
        b = a;
        a = t;
    };
    for (int i = 0; i < 20; ++i)
        step((b & c) | (~b & d), 0x5a827999, w[i]);
    for (int i = 20; i < 40; ++i)
        step(b ^ c ^ d, 0x6ed9eba1, w[i]);
    for (int i = 40; i < 60; ++i)
        step((b & c) | (b & d) | (c & d), 0x8f1bbcdc, w[i]);
    for (int i = 60; i < 80; ++i)
        step(b ^ c ^ d, 0xca62c1d6, w[i]);
    _hash[0] += a;
    _hash[1] += b;
    _hash[2] += c;
    _hash[3] += d;
    _hash[4] += e;
}

// Changes _hash but neither _buffer nor the counts, so getHash has only _hash to restore.
void SHA1::processBuffer() {
    // Padding: 0x80, zeros, then the 64-bit big-endian message length in bits.
    uint8_t tail[2 * kBlockSize] = {};
    std::memcpy(tail, _buffer, _bufferSize);
    tail[_bufferSize] = 0x80;
    // The marker and the length need 9 bytes: with 55 buffered bytes they fit into one block, with
    // 56 a second is needed.
    size_t tailBlocks = _bufferSize + 1 + 8 <= kBlockSize ? 1 : 2;
    uint64_t bits = (_numBytes + _bufferSize) * 8;
    uint8_t* lengthAt = tail + tailBlocks * kBlockSize - 8;
    for (int i = 7; i >= 0; --i) {
        lengthAt[i] = static_cast<uint8_t>(bits & 0xff);
        bits >>= 8;
    }
    for (size_t i = 0; i < tailBlocks; ++i)
        processBlock(tail + i * kBlockSize);
}

// Leaves fewer than 64 bytes in _buffer. With 60 bytes buffered, 100 new ones first complete a
// block with 4, then one block of 64 is hashed straight from data, and 32 stay in the buffer.
void SHA1::add(const void* data, size_t numBytes) {
    const auto* current = static_cast<const uint8_t*>(data);
    if (_bufferSize > 0) {
        while (numBytes > 0 && _bufferSize < kBlockSize) {
            _buffer[_bufferSize++] = *current++;
            --numBytes;
        }
        if (_bufferSize == kBlockSize) {
            processBlock(_buffer);
            _numBytes += kBlockSize;
            _bufferSize = 0;
        }
    }
    while (numBytes >= kBlockSize) {
        processBlock(current);
        current += kBlockSize;
        _numBytes += kBlockSize;
        numBytes -= kBlockSize;
    }
    // Bytes can be left here only if _buffer is empty, so copying to its start overwrites nothing.
    if (numBytes > 0) {
        std::memcpy(_buffer, current, numBytes);
        _bufferSize = numBytes;
    }
}

// Gives 40 lowercase hex digits without a prefix. The padding is hashed into _hash and then taken
// back, so add can go on with the same message afterwards.
std::string SHA1::getHash() {
    uint32_t saved[5];
    std::memcpy(saved, _hash, sizeof saved);
    processBuffer();
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(40);
    for (uint32_t word : _hash) {
        for (int shift = 28; shift >= 0; shift -= 4)
            out.push_back(kDigits[(word >> shift) & 15]);
    }
    std::memcpy(_hash, saved, sizeof saved);
    return out;
}

std::string SHA1::operator()(const void* data, size_t numBytes) {
    reset();
    add(data, numBytes);
    return getHash();
}

std::string SHA1::operator()(const std::string& text) {
    return (*this)(text.data(), text.size());
}

// ---------------------------------------------------------------------------------------------
// HMAC-SHA1 (RFC 2104)

std::string hmac(const std::string& key, const std::string& message) {
    constexpr size_t kBlock = 64;
    std::string usedKey = key;
    SHA1 sha1;
    // A key over 64 bytes is replaced by the 20 raw bytes of its digest, so the resize below only
    // fills up with zeros and never cuts.
    if (usedKey.size() > kBlock)
        usedKey = hexToString(sha1(usedKey));
    usedKey.resize(kBlock, '\0');

    std::string innerPad(kBlock, '\0');
    std::string outerPad(kBlock, '\0');
    for (size_t i = 0; i < kBlock; ++i) {
        innerPad[i] = static_cast<char>(usedKey[i] ^ 0x36);
        outerPad[i] = static_cast<char>(usedKey[i] ^ 0x5c);
    }
    sha1.reset();
    sha1.add(innerPad.data(), innerPad.size());
    sha1.add(message.data(), message.size());
    // The outer hash takes the 20 raw bytes of the inner digest, not its 40 hex digits; without
    // the conversion the result would not be HMAC-SHA1.
    std::string inner = hexToString(sha1.getHash());

    sha1.reset();
    sha1.add(outerPad.data(), outerPad.size());
    sha1.add(inner.data(), inner.size());
    return sha1.getHash();
}

// ---------------------------------------------------------------------------------------------
// Percent-encoding

std::string UriEncode(const std::string& text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        // Signs such as '-', '_', '.' and '~' are escaped as well, and a space becomes %20, not
        // '+'. The loop works on bytes, so a UTF-8 letter of two bytes gives two escapes.
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (keep) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kDigits[c >> 4]);
            out.push_back(kDigits[c & 15]);
        }
    }
    return out;
}

std::string UriDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i + 2 < text.size()) {
        if (text[i] == '%') {
            int high = hexDigitValue(text[i + 1]);
            int low = hexDigitValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 3;
                continue;
            }
        }
        out.push_back(text[i++]);
    }
    out.append(text, i, std::string::npos);
    return out;
}

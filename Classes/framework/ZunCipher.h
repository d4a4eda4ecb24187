#pragma once

// Cipher and encoding primitives: DES (single and triple, ECB and CBC), hex, the XOR scramble,
// Base64, SHA-1, HMAC-SHA1 and percent-encoding. Byte strings are std::string and may hold zero
// bytes. Nothing here keeps state except a SHA1 object's running hash.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Number of schedule words for single DES (16 rounds x 2 words) and triple DES.
constexpr int kDesSingleKeyWords = 32;
constexpr int kDesTripleKeyWords = 96;

// Builds the DES key schedule for an 8-byte (single) or 24-byte (triple) key. Each key byte is
// packed as a signed value, sign-extended into its 32-bit half (a byte of 0x80 or more after the
// first of a half also sets the bits above it). Returns a new[] array the caller releases with
// delete[], and sets keyCount to 32 or 96. Any other key length gives nullptr and keyCount 0.
uint32_t* des_createKeys(const std::string& key, int& keyCount);

// Padding kinds when encrypting; decryption adds nothing and only kind 1 is removed.
enum DesPadding { DesPadZero = 0, DesPadPkcs7 = 1, DesPadBlank = 2 };
// Modes: 0 ECB, 1 CBC.
enum DesMode { DesModeEcb = 0, DesModeCbc = 1 };

// DES with a schedule from des_createKeys: keyCount 32 runs single DES, 96 triple DES (EDE).
// encrypt: nonzero encrypts, 0 decrypts. iv is read only in CBC mode and must hold 8 bytes.
// Rejected with an empty result: a null schedule or a count other than 32 or 96, a decryption
// input whose length is not a multiple of 8, an unknown mode or padding kind, a short CBC vector.
std::string des(const uint32_t* keys, int keyCount, const std::string& message, int encrypt,
                int mode, const std::string& iv, int padding);

// Same with the key bytes: builds the schedule, runs the schedule form and frees the schedule.
std::string des(const std::string& key, const std::string& message, int encrypt, int mode,
                const std::string& iv, int padding);

// Hex text to bytes; a leading "0x" is skipped. Digits and lower-case "a" to "f" are meaningful.
// A text with an odd number of digits is refused with an empty result.
std::string hexToString(const std::string& hex);

// Bytes as two lower-case hex digits each, without a prefix.
std::string lowerHex(std::string_view bytes);

// The value of one hex digit (either case); -1 for any other character.
int hexDigitValue(char c);

// Hex text (either case, no prefix) to bytes; false, leaving bytes alone, for an odd length or
// a character that is not a hex digit.
bool decodeHex(std::string_view hex, std::string& bytes);

// Bytes to "0x" followed by two lower-case hex digits per byte.
std::string stringToHex(const std::string& bytes);

// XOR scramble: output byte i is input byte i XOR scrambleKey[i mod its length]. Applying it
// twice restores the input. The key (8 bytes in the build settings) is given by the caller; an
// empty key leaves the input unchanged.
std::string xorString(const std::string& bytes, const std::string& scrambleKey);

// Base64 of RFC 4648 with "=" padding and no line breaks. Encode clears output first.
void Base64Encode(const std::string& input, std::string& output);
// Decode clears output first. Returns false when the length is not a multiple of 4 (output
// empty) or when a character is outside the alphabet (output holds the groups already decoded).
bool Base64Decode(const std::string& input, std::string& output);

// SHA-1 with a running state. getHash does not disturb the state: more data may be added after.
class SHA1 {
public:
    SHA1();
    void reset();
    void add(const void* data, size_t numBytes);
    // Digest of everything added so far as 40 lower-case hex digits.
    std::string getHash();
    // reset, add and getHash in one step.
    std::string operator()(const void* data, size_t numBytes);
    std::string operator()(const std::string& text);

private:
    static constexpr size_t kBlockSize = 64;
    void processBlock(const uint8_t* block);
    void processBuffer();

    uint64_t _numBytes;  // bytes hashed in full blocks
    size_t _bufferSize;  // bytes waiting in _buffer
    uint8_t _buffer[kBlockSize];
    uint32_t _hash[5];
};

// HMAC-SHA1 (64-byte block) as 40 lower-case hex digits.
std::string hmac(const std::string& key, const std::string& message);

// Keeps A-Z, a-z and 0-9; every other byte becomes "%" and two upper-case hex digits.
std::string UriEncode(const std::string& text);
// "%" with two hex digits (either case) becomes that byte; anything else is kept. The last two
// characters of the text are always copied as they are.
std::string UriDecode(const std::string& text);

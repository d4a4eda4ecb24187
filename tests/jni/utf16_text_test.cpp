/*
 * Checks the conversion between UTF-8 and UTF-16: valid text must survive in both directions, and
 * broken sequences must turn into U+FFFD.
 */
#include "engine/platform/jni/Utf16Text.h"

#include <gtest/gtest.h>

namespace {

struct Utf16Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

// Text that crosses as UTF-16 both ways unchanged.
TEST(Utf16TextTest, ConvertsBothWays) {
    const Utf16Case cases[] = {
        {"ascii", "Paw Pairs", u"Paw Pairs"},
        {"czech", "Žluťoučký kůň", u"Žluťoučký kůň"},
        {"chinese", "你好", u"你好"},
        {"emoji outside the basic plane", "\xF0\x9F\x90\xB6", u"\xD83D\xDC36"},
        {"zero character", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"empty", "", u""},
    };
    for (const Utf16Case& c : cases) {
        EXPECT_EQ(engine::utf16FromUtf8(c.utf8), c.utf16) << c.name;
        // The length is passed explicitly, so "a\0b" goes in as three units instead of ending at
        // the zero.
        EXPECT_EQ(engine::utf8FromUtf16(c.utf16.data(), c.utf16.size()), c.utf8) << c.name;
    }
}

TEST(Utf16TextTest, MalformedInputBecomesTheReplacementCharacter) {
    // The literal is split because b is a hex digit and would otherwise join the \xFF escape.
    EXPECT_EQ(engine::utf16FromUtf8("a\xFF"
                                    "b"),
              u"a\xFFFD"
              u"b");
    EXPECT_EQ(engine::utf16FromUtf8("\xED\xA0\x80"), u"\xFFFD");  // an encoded surrogate
    // Overlong forms cross as the replacement character, not as a zero or a "/".
    EXPECT_EQ(engine::utf16FromUtf8(std::string("\xC0\x80", 2)), u"\xFFFD");
    EXPECT_EQ(engine::utf16FromUtf8("a\xC0\xAF"
                                    "b"),
              u"a\xFFFD"
              u"b");
    // 0xD83D is followed by y and 0xDC36 preceded by it, so neither has its partner: each becomes
    // EF BF BD and the letters stay.
    const char16_t lone[] = {u'x', 0xD83D, u'y', 0xDC36};
    EXPECT_EQ(engine::utf8FromUtf16(lone, 4), "x\xEF\xBF\xBDy\xEF\xBF\xBD");
}

}  // namespace

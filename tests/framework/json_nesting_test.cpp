// The nesting measure the game and the backend share, and the hex the backend writes.

#include <gtest/gtest.h>

#include <string>

#include "framework/JsonNesting.h"
#include "framework/ZunCipher.h"

namespace {

TEST(JsonNesting, CountsArraysAndObjectsOutsideStrings) {
    struct Case {
        const char* text;
        int depth;
    };
    const Case cases[] = {
        {"", 0},
        {"12", 0},
        {"[]", 1},
        {"[[]]", 2},
        {R"({"a":[{},{"b":[1]}]})", 4},
        {R"("[[[{")", 0},         // brackets in a string
        {R"(["\"[[", "]"])", 1},  // an escaped quote does not end the string
        {R"(["\\", [[]]])", 3},   // an escaped backslash does
        {"]]][[", 0},             // malformed: measured, refused by the parse
    };
    for (const Case& c : cases)
        EXPECT_EQ(jsonNestingDepth(c.text), c.depth) << c.text;
}

TEST(LowerHex, TwoDigitsPerByteAndThePrefixedForm) {
    EXPECT_EQ(lowerHex(""), "");
    EXPECT_EQ(lowerHex(std::string("\x00\x0f\xa0\xff", 4)), "000fa0ff");
    EXPECT_EQ(stringToHex(std::string("\x01\xab", 2)), "0x01ab");
}

}  // namespace

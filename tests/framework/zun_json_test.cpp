/*
 * Checks the two halves of the JSON layer against each other: parseJson, which fills a document
 * and reports success, and writeJson, which turns one into compact text. The reading tests compare
 * numbers with exact values and integer widths and expect a null document after a failure. The
 * writing test feeds its output back through parseJson, so it depends on the reading being exact.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "framework/ZunJson.h"

namespace {

// Every number reads as the value its text names: exact integers, the nearest double, zero for
// what is too small to be told from zero; a number too large for a double fails the parse.
TEST(ZunJsonNumbers, ReadAsTheTextSays) {
    // One number in its text form; value is not looked at when parses is false.
    struct Case {
        const char* text;
        bool parses;
        double value;
    };
    // 117e-326 is 1.17e-324, less than half the smallest double of about 4.94e-324, so it rounds
    // to zero. 18446744073709551616 and -9223372036854775809 are each one step outside the 64-bit
    // integers and become doubles. The long number must apply its exponent of -250 before its size
    // is judged.
    const Case cases[] = {
        {"0e300", true, 0.0},
        {"0.0e-999999", true, 0.0},
        {"117e-326", true, 0.0},
        {"-117e-326", true, -0.0},
        {"1e-400", true, 0.0},
        {"5e-324", true, 5e-324},
        {"2.2250738585072011e-308", true, 2.2250738585072011e-308},
        {"1.2e24", true, 1.2e24},
        {"12e23", true, 12e23},
        {"0.1", true, 0.1},
        {"1.7976931348623157e308", true, 1.7976931348623157e308},
        {"18446744073709551616", true, 18446744073709551616.0},
        {"-9223372036854775809", true, -9223372036854775809.0},
        {"100000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000e-"
         "250",
         true, 1e11},
        {"1e309", false, 0.0},
        {"1.8e308", false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        rapidjson::Document doc;
        const std::string text = std::string("[") + c.text + "]";
        ASSERT_EQ(parseJson(text, doc), c.parses);
        if (!c.parses) {
            EXPECT_TRUE(doc.IsNull());
            continue;
        }
        ASSERT_TRUE(doc.IsArray() && doc[0].IsNumber());
        const double read = doc[0].GetDouble();
        EXPECT_FALSE(std::isnan(read));
        EXPECT_EQ(read, c.value);
        // Needed besides the comparison, because -0.0 == 0.0 holds: the sign of -117e-326 must
        // survive although its value is zero.
        EXPECT_EQ(std::signbit(read), std::signbit(c.value));
    }
    // Too large even with a negative exponent: refused, not read as zero.
    rapidjson::Document doc;
    // A one with 400 zeros and e-5 is 1e395, still far above the largest double of about 1.8e308.
    EXPECT_FALSE(parseJson("[1" + std::string(400, '0') + "e-5]", doc));
}

TEST(ZunJsonNumbers, IntegersStayIntegersOfTheirWidth) {
    rapidjson::Document doc;
    ASSERT_TRUE(
        parseJson("[0,-0,7,-7,2147483647,-2147483648,4294967295,9223372036854775807,"
                  "-9223372036854775808,18446744073709551615]",
                  doc));
    EXPECT_TRUE(doc[0].IsInt() && doc[0].GetInt() == 0);
    // -0 written as an integer is a plain int 0; the negative zero exists only for doubles.
    EXPECT_TRUE(doc[1].IsInt() && doc[1].GetInt() == 0);
    EXPECT_TRUE(doc[2].IsInt() && doc[2].GetInt() == 7);
    EXPECT_TRUE(doc[3].IsInt() && doc[3].GetInt() == -7);
    EXPECT_TRUE(doc[4].IsInt() && doc[4].GetInt() == 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so the minus sign would
    // apply to a wider type.
    EXPECT_TRUE(doc[5].IsInt() && doc[5].GetInt() == -2147483647 - 1);
    // Above the int range but within unsigned, so a reader that asks for IsInt must be refused.
    EXPECT_TRUE(!doc[6].IsInt() && doc[6].IsUint() && doc[6].GetUint() == 4294967295u);
    EXPECT_TRUE(doc[7].IsInt64() && doc[7].GetInt64() == 9223372036854775807LL);
    EXPECT_TRUE(doc[8].IsInt64() && doc[8].GetInt64() == -9223372036854775807LL - 1);
    EXPECT_TRUE(!doc[9].IsInt64() && doc[9].IsUint64() &&
                doc[9].GetUint64() == 18446744073709551615ULL);
}

TEST(ZunJsonNumbers, WrongTextsStillFail) {
    for (const char* text : {"", "[", "[1,]", "01", "[1e]", "[-]", "[.5]", "[NaN]", "[Infinity]",
                             "{} x", "[1.]", "{\"a\":1,}"}) {
        SCOPED_TRACE(text);
        rapidjson::Document doc;
        EXPECT_FALSE(parseJson(text, doc));
        EXPECT_TRUE(doc.IsNull());
    }
    rapidjson::Document doc;
    // Whitespace around the root is accepted, unlike the other trailing text above.
    EXPECT_TRUE(parseJson(" {\"a\":[1,\"x\",true,null,{}]} \n", doc));
    EXPECT_TRUE(doc.IsObject() && doc["a"].Size() == 5);
}

// Doubles are written in their shortest form that reads back the same, still as doubles.
TEST(ZunJsonWriter, DoublesInTheirShortestExactForm) {
    struct Case {
        double value;
        const char* text;
    };
    // 12e23 and 1.2e24 are the same double and so share one text. 100.0 and 0.0 keep their ".0",
    // without which they would read back as integers.
    const Case cases[] = {
        {1.2e24, "1.2e24"},
        {12e23, "1.2e24"},
        {0.1, "0.1"},
        {0.30000000000000004, "0.30000000000000004"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e308"},
        {100.0, "100.0"},
        {-2.5, "-2.5"},
        {0.0, "0.0"},
        {1e22, "1e22"},
        {2.2250738585072014e-308, "2.2250738585072014e-308"},
        {123456789.125, "123456789.125"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        rapidjson::Document doc;
        doc.SetArray();
        doc.PushBack(c.value, doc.GetAllocator());
        const std::string text = writeJson(doc);
        EXPECT_EQ(text, std::string("[") + c.text + "]");
        rapidjson::Document back;
        ASSERT_TRUE(parseJson(text, back));
        // Equal values are not enough: the member must also come back as a double.
        ASSERT_TRUE(back[0].IsDouble());
        EXPECT_EQ(back[0].GetDouble(), c.value);
    }
    rapidjson::Document doc;
    ASSERT_TRUE(parseJson(R"({"a":1,"b":"x\"y","c":[true,null],"d":-3})", doc));
    EXPECT_EQ(writeJson(doc), R"({"a":1,"b":"x\"y","c":[true,null],"d":-3})");
    doc.SetArray();
    doc.PushBack(std::nan(""), doc.GetAllocator());
    // JSON has no form for NaN, so the whole result is empty and not a partial array; callers must
    // treat an empty text as failure.
    EXPECT_EQ(writeJson(doc), "");
}

}  // namespace

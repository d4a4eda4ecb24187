// The decimal reader of libraries without a floating-point from_chars reads what from_chars reads.

#include <gtest/gtest.h>

#include <charconv>
#include <string>

#include "engine/base/DecimalText.h"

namespace {

// readDecimal gives the expected result for each text and the strtod version must match it. Plain
// strtod accepts more than from_chars, so the cases dwell on where the two differ.
TEST(DecimalText, TheStrtodReaderStopsWhereFromCharsStopsWithTheSameValue) {
    // from_chars refuses leading spaces and a plus sign, reads "0x1p3" as 0 and stops at the x,
    // and takes only the 1 of "1e". "7,5" must give 7 whatever decimal mark the locale uses.
    const char* const cases[] = {"0",
                                 "-0",
                                 "12.5",
                                 "1e3",
                                 "1.5e-3x",
                                 "  1",
                                 "+1",
                                 ".5",
                                 "5.",
                                 "-.25",
                                 "0x1p3",
                                 "abc",
                                 "",
                                 "1e400",
                                 "inf",
                                 "-nan",
                                 "7,5",
                                 "1e",
                                 "3.14159 and more",
                                 "-",
                                 "1e-400",
                                 "1.5E+10",
                                 "-2.5e-5",
                                 "123456789012345678901234"};
    for (const char* text : cases) {
        SCOPED_TRACE(std::string("\"") + text + "\"");
        const std::string s(text);
        double expected = -1, actual = -1;
        auto want = engine::readDecimal(s.data(), s.data() + s.size(), expected);
        auto got = engine::readDecimalWithStrtod(s.data(), s.data() + s.size(), actual);
        EXPECT_EQ(got.error, want.error);
        // The end is still compared for out-of-range numbers: "1e400" is consumed whole, 5
        // characters, though it has no usable value.
        if (want.error != std::errc::invalid_argument) {
            EXPECT_EQ(got.end - s.data(), want.end - s.data());
        }
        // Values are compared exactly, without a tolerance, and only after success.
        if (want.error == std::errc() && expected == expected) {  // NaN never equals itself
            EXPECT_EQ(actual, expected);
        }
    }
}

}  // namespace

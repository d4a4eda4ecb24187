#pragma once

#include <system_error>

namespace engine {

// A decimal number read from the start of [first, last) the way std::from_chars reads a double:
// no leading blanks or "+", no hexadecimal, independent of the C library's locale. end is where
// the number stopped; error is std::errc() when one was read, result_out_of_range when it does not
// fit (value then unchanged), invalid_argument when there is none.
struct DecimalRead {
    const char* end;
    std::errc error;
};
DecimalRead readDecimal(const char* first, const char* last, double& value);
// The same with strtod under the "C" locale, for standard libraries without a floating-point
// from_chars (libc++); readDecimal uses it there.
DecimalRead readDecimalWithStrtod(const char* first, const char* last, double& value);

}  // namespace engine

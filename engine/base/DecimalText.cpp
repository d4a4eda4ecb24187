/*
 * Reads a double from a character range with from_chars, or with strtod_l where that is lacking.
 * The fallback filters and trims the text first, because strtod accepts more forms than
 * from_chars.
 */
#include "engine/base/DecimalText.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <string>

#include <locale.h>

namespace engine {

DecimalRead readDecimal(const char* first, const char* last, double& value) {
#if defined(__cpp_lib_to_chars)
    auto [end, error] = std::from_chars(first, last, value);
    return {end, error};
#else
    return readDecimalWithStrtod(first, last, value);
#endif
}

DecimalRead readDecimalWithStrtod(const char* first, const char* last, double& value) {
    // Created on the first call and kept for the whole run.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    const char* p = first;
    if (p < last && *p == '-')
        ++p;
    // Blanks and "+" are refused here, since strtod would skip them; i and n let "inf" and "nan"
    // through.
    if (p == last || !(*p == '.' || (*p >= '0' && *p <= '9') || *p == 'i' || *p == 'I' ||
                       *p == 'n' || *p == 'N'))
        return {first, std::errc::invalid_argument};
    // "0x..." is a zero followed by other text, as from_chars reads it.
    std::string text(first, last);
    // For "-0x1F" digits is 1, the copy is cut to "-0", and end points at the x.
    const std::size_t digits = static_cast<std::size_t>(p - first);
    if (text.size() > digits + 1 && text[digits] == '0' &&
        (text[digits + 1] == 'x' || text[digits + 1] == 'X'))
        text.resize(digits + 1);
    char* end = nullptr;
    errno = 0;
    const double read = strtod_l(text.c_str(), &end, cLocale);
    if (end == text.c_str())
        return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    // Returning before the assignment leaves value unchanged.
    if (errno == ERANGE)
        return {stop, std::errc::result_out_of_range};
    value = read;
    return {stop, std::errc()};
}

}  // namespace engine

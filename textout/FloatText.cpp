#include "textout/FloatText.h"

#include <charconv>
#include <cmath>
#include <cstring>

char* formatFloat(float value, char* out) {
    if (std::isnan(value)) {
        std::memcpy(out, "nan", 3);
        return out + 3;
    }
    if (std::isinf(value)) {
        if (value < 0) *out++ = '-';
        std::memcpy(out, "inf", 3);
        return out + 3;
    }
    // Widened to double, general form with precision 7 is exactly the
    // classic "%.7g"; only the exponent width differs.
    char* end = std::to_chars(out, out + kFloatTextMax, static_cast<double>(value), std::chars_format::general, 7).ptr;
    char* e = static_cast<char*>(std::memchr(out, 'e', static_cast<size_t>(end - out)));
    if (e) {
        char* digits = e + 2;  // past the sign, which is always present
        long width = end - digits;
        if (width < 3) {
            long pad = 3 - width;
            std::memmove(digits + pad, digits, static_cast<size_t>(width));
            std::memset(digits, '0', static_cast<size_t>(pad));
            end += pad;
        }
    }
    *end++ = 'f';
    return end;
}

#include "halvane/DecimalFloat.h"

#include <charconv>
#include <cmath>
#include <limits>

#if HALVANE_FMT_FLOAT_TEXT
#include <fast_float/fast_float.h>
#endif

namespace halvane {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The float nearest the decimal text, or false when that lies beyond the
// largest float or below half the smallest. fast_float stands in for a
// standard library without floating-point std::from_chars; it gives the same
// nearest value and reports neither bound, so the result tells: the text is
// not all zeros, so a zero is below, an infinity beyond.
bool nearestFloat(const char* text, const char* end, float& value) {
#if HALVANE_FMT_FLOAT_TEXT
    return fast_float::from_chars(text, end, value, fast_float::chars_format::general).ec == std::errc() &&
           value != 0 && !std::isinf(value);
#else
    return std::from_chars(text, end, value, std::chars_format::general).ec == std::errc();
#endif
}

}  // namespace

DecimalFloat decimalToFloat(const char* text, const char* end) {
    const char* p = text;
    const float sign = p < end && *p == '-' ? -1.0f : 1.0f;
    if (sign < 0) ++p;

    // The place of the first significant digit: the count of integer digits
    // from it, or minus the zeros after the point before it.
    const char* digits = p;
    while (p < end && isDigit(*p)) ++p;
    const char* point = p;
    int64_t magnitude = 0;
    const char* first = digits;
    while (first < point && *first == '0') ++first;
    bool allZero = true;
    if (first < point) {
        magnitude = point - first;
        allZero = false;
    }
    if (p < end && *p == '.') {
        ++p;
        const char* fraction = p;
        while (p < end && isDigit(*p)) {
            if (allZero && *p != '0') {
                allZero = false;
                magnitude = -int64_t(p - fraction);
            }
            ++p;
        }
    }
    if (allZero) return {sign * 0.0f, FloatRange::Inside};

    float value = 0;
    if (nearestFloat(text, end, value)) return {value, FloatRange::Inside};

    int64_t exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool down = p < end && *p == '-';
        if (p < end && (*p == '+' || *p == '-')) ++p;
        for (; p < end; ++p) {
            exponent = exponent * 10 + (*p - '0');
            if (exponent > (int64_t(1) << 40)) exponent = int64_t(1) << 40;
        }
        if (down) exponent = -exponent;
    }
    if (magnitude + exponent > 0) return {sign * std::numeric_limits<float>::infinity(), FloatRange::Above};
    return {sign * 0.0f, FloatRange::Below};
}

}  // namespace halvane

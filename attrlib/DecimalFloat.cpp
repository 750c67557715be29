#include "halvane/DecimalFloat.h"

#include <charconv>
#include <limits>

namespace halvane {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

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
    std::from_chars_result r = std::from_chars(text, end, value, std::chars_format::general);
    if (r.ec == std::errc()) return {value, FloatRange::Inside};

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

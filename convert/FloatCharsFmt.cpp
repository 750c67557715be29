#include "convert/FloatChars.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include <fmt/format.h>

namespace halvane {

namespace {

// The shortest decimal that reads back to a finite float: its digits (no
// trailing zeros) and the decimal exponent of the first of them.
struct ShortestDigits {
    char digits[10];
    int count;
    int exponent;
};

ShortestDigits shortestDigits(float value) {
    ShortestDigits d{};
    if (value == 0) {
        d.digits[0] = '0';
        d.count = 1;
        return d;
    }
    auto decimal = fmt::detail::dragonbox::to_decimal(std::fabs(value));
    uint32_t significand = decimal.significand;
    int exponent = decimal.exponent;
    while (significand % 10 == 0) {
        significand /= 10;
        ++exponent;
    }
    char reversed[10];
    for (; significand; significand /= 10) reversed[d.count++] = static_cast<char>('0' + significand % 10);
    for (int i = 0; i < d.count; ++i) d.digits[i] = reversed[d.count - 1 - i];
    d.exponent = exponent + d.count - 1;
    return d;
}

char* writeScientific(char* out, const ShortestDigits& d) {
    *out++ = d.digits[0];
    if (d.count > 1) {
        *out++ = '.';
        std::memcpy(out, d.digits + 1, static_cast<size_t>(d.count - 1));
        out += d.count - 1;
    }
    *out++ = 'e';
    *out++ = d.exponent < 0 ? '-' : '+';
    int magnitude = d.exponent < 0 ? -d.exponent : d.exponent;
    if (magnitude >= 100) *out++ = static_cast<char>('0' + magnitude / 100);
    *out++ = static_cast<char>('0' + magnitude / 10 % 10);
    *out++ = static_cast<char>('0' + magnitude % 10);
    return out;
}

int scientificLength(const ShortestDigits& d) {
    int magnitude = d.exponent < 0 ? -d.exponent : d.exponent;
    return d.count + (d.count > 1) + 2 + (magnitude >= 100 ? 3 : 2);
}

// The digits with the point placed, zeros added before them; a number with
// zeros before the point is writeWhole's.
char* writeFixed(char* out, const ShortestDigits& d) {
    if (d.exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        for (int i = d.exponent + 1; i < 0; ++i) *out++ = '0';
        std::memcpy(out, d.digits, static_cast<size_t>(d.count));
        return out + d.count;
    }
    for (int i = 0; i <= d.exponent; ++i) *out++ = d.digits[i];
    if (d.count > d.exponent + 1) {
        *out++ = '.';
        std::memcpy(out, d.digits + d.exponent + 1, static_cast<size_t>(d.count - d.exponent - 1));
        out += d.count - d.exponent - 1;
    }
    return out;
}

// A whole number in fixed form, its digits all exact ("33555512" where the
// shortest digits are 3355551), as <charconv> writes one.
char* writeWhole(char* out, uint64_t whole) {
    char reversed[20];
    int count = 0;
    for (; whole; whole /= 10) reversed[count++] = static_cast<char>('0' + whole % 10);
    while (count) *out++ = reversed[--count];
    return out;
}

int fixedLength(const ShortestDigits& d) {
    if (d.exponent < 0) return 2 - d.exponent - 1 + d.count;
    return (d.exponent + 1 > d.count ? d.exponent + 1 : d.count) + (d.count > d.exponent + 1);
}

// Infinities and NaNs as <charconv> writes them; null for a finite value.
char* writeNonFinite(char* out, float value) {
    if (std::isfinite(value)) return nullptr;
    if (std::signbit(value)) *out++ = '-';
    std::memcpy(out, std::isnan(value) ? "nan" : "inf", 3);
    return out + 3;
}

}  // namespace

char* shortestFloatChars(char* first, char*, float value) {
    if (char* end = writeNonFinite(first, value)) return end;
    if (std::signbit(value)) *first++ = '-';
    ShortestDigits d = shortestDigits(value);
    if (fixedLength(d) > scientificLength(d)) return writeScientific(first, d);
    // Fixed form is chosen only below 10^14, where a whole float fits in 64 bits.
    if (d.exponent + 1 > d.count) return writeWhole(first, static_cast<uint64_t>(std::fabs(value)));
    return writeFixed(first, d);
}

char* shortestScientificFloatChars(char* first, char*, float value) {
    if (char* end = writeNonFinite(first, value)) return end;
    if (std::signbit(value)) *first++ = '-';
    return writeScientific(first, shortestDigits(value));
}

char* generalDoubleChars(char* first, char* last, double value, int precision) {
    return fmt::format_to_n(first, static_cast<size_t>(last - first), "{:.{}g}", value, precision).out;
}

}  // namespace halvane

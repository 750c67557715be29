#include "convert/FloatText.h"

#include "FloatSevenDigits.h"
#include "convert/FloatChars.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace halvane {

// A value whose exact decimal form has at most seven digits, as whole
// numbers and quarters in attribute data do, needs no rounding: "%.7g"
// writes exactly those digits, in fixed form. A float is m * 2^e with an
// integer m; times 10^d = 2^d * 5^d it is an integer exactly when d makes
// up for the powers of two that e takes away and m's own trailing zero
// bits do not, so the fewest fraction digits come straight from the bits.
char* formatShortDecimal(float value, char* out) {
    static constexpr uint64_t kPower[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    uint32_t bits = std::bit_cast<uint32_t>(value);
    uint32_t biased = bits >> 23 & 0xFF;
    if (biased == 0xFF) return nullptr;  // infinities and NaNs
    uint32_t m = bits & 0x7FFFFF;
    int e = -149;  // subnormals and zero
    if (biased) {
        m |= 0x800000;
        e = int(biased) - 150;
    }
    uint64_t digits;  // |value| * 10^d, below 10^7
    int d = 0;
    if (m == 0) {
        digits = 0;
    } else if (e >= 0) {
        if (e > 23) return nullptr;  // 2^24 and up: past 10^7
        digits = uint64_t(m) << e;
    } else {
        d = -e - std::countr_zero(m);
        if (d > 6) return nullptr;
        if (d < 0) d = 0;
        // Exact: m * 10^d is below 2^44 and has at least -e trailing zero bits.
        digits = uint64_t(m) * kPower[d] >> -e;
    }
    if (digits >= 10000000) return nullptr;
    if (bits >> 31) *out++ = '-';
    uint32_t whole = uint32_t(digits / kPower[d]);
    out = std::to_chars(out, out + 8, whole).ptr;
    if (d > 0) {
        *out++ = '.';
        uint32_t fraction = uint32_t(digits % kPower[d]);
        for (int i = d - 1; i >= 0; --i, fraction /= 10) out[i] = static_cast<char>('0' + fraction % 10);
        out += d;
    }
    return out;
}

namespace {

// Infinities and NaNs, the same in both styles; null for a finite value.
char* formatNonFinite(float value, char* out) {
    if (std::isnan(value)) {
        std::memcpy(out, "nan", 3);
        return out + 3;
    }
    if (std::isinf(value)) {
        if (value < 0) *out++ = '-';
        std::memcpy(out, "inf", 3);
        return out + 3;
    }
    return nullptr;
}

// Widens the exponent of the text [out, end) to three digits; returns the new end.
char* widenExponent(char* out, char* end) {
    char* e = static_cast<char*>(std::memchr(out, 'e', static_cast<size_t>(end - out)));
    if (!e) return end;
    char* digits = e + 2;  // past the sign, which is always present
    long width = end - digits;
    if (width < 3) {
        long pad = 3 - width;
        std::memmove(digits + pad, digits, static_cast<size_t>(width));
        std::memset(digits, '0', static_cast<size_t>(pad));
        end += pad;
    }
    return end;
}

}  // namespace

char* formatFloat(float value, char* out) {
    if (char* end = formatNonFinite(value, out)) return end;
    if (char* end = formatShortDecimal(value, out)) {
        *end++ = 'f';
        return end;
    }
    uint32_t digits;
    int exponent;
    if (sevenDigits(value, digits, exponent)) {
        char* end = writeGeneralSeven(std::signbit(value), digits, exponent, out);
        *end++ = 'f';
        return end;
    }
    // Widened to double, general form with precision 7 is exactly the
    // classic "%.7g"; only the exponent width differs.
    char* end = generalDoubleChars(out, out + kFloatTextMax, static_cast<double>(value), 7);
    end = widenExponent(out, end);
    *end++ = 'f';
    return end;
}

char* formatFloatExact(float value, char* out) {
    if (char* end = formatNonFinite(value, out)) return end;
    // A value whose exact decimal form has at most seven digits has no
    // shorter text that reads back to it: any other decimal with as few
    // digits lies at least a tenth of a millionth of the value away, more
    // than half the float's spacing. Those digits are what the default
    // writes, and most attribute floats are of that kind.
    if (char* end = formatShortDecimal(value, out)) {
        *end++ = 'f';
        return end;
    }
    // The shortest digits come in exponent form ("-1.2345678e-05"); that
    // decides the form, as "%g" decides it.
    char digits[kFloatTextMax];
    char* end = shortestScientificFloatChars(digits, digits + sizeof digits, value);
    char* e = static_cast<char*>(std::memchr(digits, 'e', static_cast<size_t>(end - digits)));
    int exponent = 0;
    std::from_chars(e[1] == '+' ? e + 2 : e + 1, end, exponent);
    if (exponent < -4 || exponent > 6) {
        size_t length = static_cast<size_t>(end - digits);
        std::memcpy(out, digits, length);
        end = widenExponent(out, out + length);
        *end++ = 'f';
        return end;
    }
    // Fixed form: the significant digits with the point moved.
    const char* p = digits;
    if (*p == '-') *out++ = *p++;
    char significant[10];
    int count = 0;
    for (; p < e; ++p)
        if (*p != '.') significant[count++] = *p;
    if (exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        for (int i = exponent + 1; i < 0; ++i) *out++ = '0';
        std::memcpy(out, significant, static_cast<size_t>(count));
        out += count;
    } else {
        for (int i = 0; i <= exponent; ++i) *out++ = i < count ? significant[i] : '0';
        if (count > exponent + 1) {
            *out++ = '.';
            std::memcpy(out, significant + exponent + 1, static_cast<size_t>(count - exponent - 1));
            out += count - exponent - 1;
        }
    }
    *out++ = 'f';
    return out;
}

}  // namespace halvane

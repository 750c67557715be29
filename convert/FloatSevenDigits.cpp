#include "FloatSevenDigits.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace halvane {

namespace {

// Every compiler the tool is built with has it; -Wpedantic is told so.
__extension__ typedef unsigned __int128 u128;

constexpr uint32_t kSevenDigits = 10000000;

constexpr u128 power(u128 base, int n) {
    u128 p = 1;
    while (n-- > 0) p *= base;
    return p;
}

// base^0 .. base^(N - 1), as a table made at compile time.
template <int N>
constexpr auto powers(u128 base) {
    struct {
        u128 at[N];
    } t{};
    for (int i = 0; i < N; ++i) t.at[i] = power(base, i);
    return t;
}

// 10^0 .. 10^32 and 5^0 .. 5^44: every power the rounding below uses.
constexpr auto kTen = powers<33>(10);
constexpr auto kFive = powers<45>(5);

// m * 2^e * 10^k rounded to a whole number, exactly, half to even, as
// "%.7g" rounds; `truncated` gets it before rounding. For the k and e that
// sevenDigits passes: k at most 44, and negative only when e >= 0.
uint64_t scaled(uint32_t m, int e, int k, uint64_t& truncated) {
    u128 quotient, remainder, half;
    bool exactHalfOrMore, aboveHalf;
    if (k >= 0) {
        // m * 5^k * 2^(e + k): below 2^24 * 5^44 < 2^127. The shift right
        // stays below 110, as the smallest e comes with the largest k.
        u128 a = u128(m) * kFive.at[k];
        int s = -(e + k);
        if (s <= 0) {
            truncated = uint64_t(a << -s);
            return truncated;
        }
        quotient = a >> s;
        remainder = a & ((u128(1) << s) - 1);
        half = u128(1) << (s - 1);
    } else {
        // Only values from 10^7 up, so e >= 0: m * 2^e is a whole number
        // below 2^128, divided by 10^-k.
        u128 a = u128(m) << e;
        u128 divisor = kTen.at[-k];
        quotient = a / divisor;
        remainder = a % divisor;
        half = divisor / 2;  // divisor is even
    }
    exactHalfOrMore = remainder >= half;
    aboveHalf = remainder > half;
    truncated = uint64_t(quotient);
    uint64_t q = truncated;
    if (aboveHalf || (exactHalfOrMore && (q & 1))) ++q;
    return q;
}

}  // namespace

bool sevenDigits(float value, uint32_t& digits, int& exponent) {
    uint32_t bits = std::bit_cast<uint32_t>(value);
    uint32_t biased = bits >> 23 & 0xFF;
    uint32_t m = bits & 0x7FFFFF;
    if (biased == 0xFF || (biased == 0 && m == 0)) return false;
    int e = -149;
    if (biased) {
        m |= 0x800000;
        e = int(biased) - 150;
    }
    // |value| lies in [2^p, 2^(p+1)); its decimal exponent is floor(p log10 2)
    // or one more. 78913 / 2^18 is log10 2 closely enough for |p| < 1650.
    int p = e + 31 - std::countl_zero(m);
    int x = (p * 78913) >> 18;
    int k = 6 - x;
    if (k > 44) return false;  // below about 1e-38: 5^k no longer fits
    uint64_t truncated;
    uint64_t q = scaled(m, e, k, truncated);
    if (truncated >= kSevenDigits) {
        ++x;
        --k;
        q = scaled(m, e, k, truncated);
    }
    if (q == kSevenDigits) {
        q /= 10;
        ++x;
    }
    digits = uint32_t(q);
    exponent = x;
    return true;
}

char* writeGeneralSeven(bool negative, uint32_t digits, int exponent, char* out) {
    char d[7];
    for (int i = 6; i >= 0; --i, digits /= 10) d[i] = char('0' + digits % 10);
    int last = 6;  // the last digit kept: trailing zeros go
    while (last > 0 && d[last] == '0') --last;
    if (negative) *out++ = '-';
    if (exponent >= -4 && exponent < 7) {
        if (exponent < 0) {
            *out++ = '0';
            *out++ = '.';
            for (int i = exponent + 1; i < 0; ++i) *out++ = '0';
            std::memcpy(out, d, size_t(last + 1));
            return out + last + 1;
        }
        std::memcpy(out, d, size_t(exponent + 1));
        out += exponent + 1;
        if (last > exponent) {
            *out++ = '.';
            std::memcpy(out, d + exponent + 1, size_t(last - exponent));
            out += last - exponent;
        }
        return out;
    }
    *out++ = d[0];
    if (last > 0) {
        *out++ = '.';
        std::memcpy(out, d + 1, size_t(last));
        out += last;
    }
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    int magnitude = exponent < 0 ? -exponent : exponent;
    *out++ = char('0' + magnitude / 100);
    *out++ = char('0' + magnitude / 10 % 10);
    *out++ = char('0' + magnitude % 10);
    return out;
}

}  // namespace halvane

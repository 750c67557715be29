#include "textin/NumberScanner.h"

#include <cmath>
#include <limits>

#include "halvane/DecimalFloat.h"
#include "halvane/KeyBytes.h"

namespace halvane {

namespace {

// The two ways a scan reads its bytes. From the buffer, reading as needed:
struct BufferBytes {
    InputBuffer& input;

    bool has(int32_t j) { return input.ensure(j); }
    uint8_t operator[](int32_t j) const { return input[j]; }
    const char* data() const { return input.data(); }
    int32_t digitsEnd(int32_t j) { return input.span<DigitSet>(j); }
};

// From the bytes already read only. A scan that looks at the end of them
// (where BufferBytes would read) is marked `short`, and its result is not
// used: the scan is made again from the buffer. Otherwise both give the same
// token, as neither changes the buffer.
struct ReadBytes {
    const uint8_t* p;
    int32_t available;
    bool isShort = false;

    bool has(int32_t j) {
        if (j < available) return true;
        isShort = true;
        return false;
    }
    uint8_t operator[](int32_t j) const { return p[j]; }
    const char* data() const { return reinterpret_cast<const char*>(p); }
    int32_t digitsEnd(int32_t j) {
        j = runs::digits(p, j, available);
        if (j == available) isShort = true;
        return j;
    }
};

template <class Bytes>
bool digitAt(Bytes& input, int32_t j) {
    return input.has(j) && input[j] >= '0' && input[j] <= '9';
}

template <class Bytes>
bool byteAt(Bytes& input, int32_t j, char c) {
    return input.has(j) && input[j] == uint8_t(c);
}

// The lower-case letter c at j, in either case: one look where two byteAt()
// calls would each load the byte.
template <class Bytes>
bool letterAt(Bytes& input, int32_t j, char c) {
    return input.has(j) && (input[j] | 0x20) == uint8_t(c);
}

// 10 to the power e (e >= 0) modulo 2^32, built by squaring.
uint32_t powerOfTen(uint32_t e) {
    if (e == 0) return 1;
    if (e == 1) return 10;
    uint32_t half = powerOfTen(e / 2);
    uint32_t power = half * half;
    return e % 2 ? power * 10 : power;
}

// Where the parts of a number lie, as offsets from its first byte (the '-'
// when there is one).
struct NumberText {
    bool negative = false;
    int32_t digitsAt = 0;  // the integer digits
    int32_t digits = 0;
    bool fractional = false;
    float fraction = 0;  // the fraction's digits as the step-by-step arithmetic sums them
    bool hasExponent = false;
    int32_t exponent = 0;  // wrapped to 32 bits
    int32_t end = 0;       // just past the exponent, before any 'f'
};

// Every step is evaluated in double precision and rounded to single precision
// where its result is kept. The order of the steps is part of the result.
// A zero mantissa stays zero, with its sign, whatever the exponent: zero
// times an overflowed power of ten would otherwise be NaN.
template <class Bytes>
float stepwiseFloat(const Bytes& input, const NumberText& n) {
    float value = 0;
    for (int32_t j = n.digitsAt; j < n.digitsAt + n.digits; ++j) {
        value = float(double(value) * 10.0);
        value = float(double(value) + double(input[j] - '0'));
    }
    if (n.fractional) value = float(double(value) + double(n.fraction));
    if (n.negative) value = -value;
    if (n.hasExponent && value != 0) {
        float ln10 = float(std::log(10.0));
        float power = float(double(ln10) * double(n.exponent));
        float scale = float(std::exp(double(power)));
        value = float(double(scale) * double(value));
    }
    return value;
}

// The float nearest the decimal text (attrlib/DecimalFloat.h), before any
// 'f': beyond the largest float an infinity, below half the smallest
// denormal a zero, both with their sign.
template <class Bytes>
float exactFloat(const Bytes& input, const NumberText& n) {
    return decimalToFloat(input.data(), input.data() + n.end).value;
}

template <class Bytes>
int32_t integerValue(const Bytes& input, const NumberText& n) {
    uint32_t value = 0;
    for (int32_t j = n.digitsAt; j < n.digitsAt + n.digits; ++j) value = value * 10 + uint32_t(input[j] - '0');
    if (n.negative) value = 0u - value;
    if (!n.hasExponent) return int32_t(value);
    if (n.exponent >= 0) return int32_t(value * powerOfTen(uint32_t(n.exponent)));
    // 10^10 and beyond exceed 32 bits, so any 32-bit value truncates to 0.
    if (n.exponent <= -10) return 0;
    return int32_t(value) / int32_t(powerOfTen(uint32_t(-n.exponent)));
}

// "inf" after a '-' (exact floats only), not followed by a key byte.
template <class Bytes>
bool infinityAt(Bytes& input, int32_t j) {
    return byteAt(input, j, 'i') && byteAt(input, j + 1, 'n') && byteAt(input, j + 2, 'f') &&
           !(input.has(j + 3) && isKeyByte(input[j + 3]));
}

ScannedToken integerToken(int32_t length, int32_t value) {
    ScannedToken token{TokenKind::Integer, length, {}};
    token.integer = value;
    return token;
}

ScannedToken floatToken(int32_t length, float value) {
    ScannedToken token{TokenKind::Float, length, {}};
    token.real = value;
    return token;
}

ScannedToken errorToken(int32_t at, const char16_t* message) {
    ScannedToken token{TokenKind::Error, at, {}};
    token.error = message;
    return token;
}

template <class Bytes>
ScannedToken scanNumberIn(Bytes& input, bool exactFloats) {
    NumberText n;
    int32_t j = 0;
    if (byteAt(input, 0, '-')) {
        n.negative = true;
        j = 1;
    }
    n.digitsAt = j;
    j = input.digitsEnd(j);
    n.digits = j - n.digitsAt;
    if (n.digits == 0) {
        if (exactFloats && n.negative && infinityAt(input, j))
            return floatToken(j + 3, -std::numeric_limits<float>::infinity());
        return errorToken(j, u"Expected number after minus sign");
    }

    if (byteAt(input, j, '.')) {
        ++j;
        n.fractional = true;
        float factor = 0.1f;
        while (digitAt(input, j)) {
            int d = input[j] - '0';
            n.fraction = float(double(d) * double(factor) + double(n.fraction));
            factor = float(double(factor) * double(0.1f));
            ++j;
        }
    }

    if (letterAt(input, j, 'e')) {
        ++j;
        n.hasExponent = true;
        bool negativeExponent = false;
        if (byteAt(input, j, '+')) {
            ++j;
        } else if (byteAt(input, j, '-')) {
            ++j;
            negativeExponent = true;
        }
        uint32_t wrapped = 0;
        while (digitAt(input, j)) wrapped = wrapped * 10 + uint32_t(input[j++] - '0');
        if (negativeExponent) wrapped = 0u - wrapped;
        n.exponent = int32_t(wrapped);
    }
    n.end = j;

    bool isFloat = false;
    if (letterAt(input, j, 'f')) {
        ++j;
        isFloat = true;
    }
    if (n.fractional && !isFloat)
        return errorToken(n.negative ? 1 : 0,
                          u"Expected number with decimal part to have the 'f' prefix to mark it as a float");

    if (isFloat) return floatToken(j, exactFloats ? exactFloat(input, n) : stepwiseFloat(input, n));
    return integerToken(j, integerValue(input, n));
}

}  // namespace

// Numbers are short, so nearly all lie within the bytes already read and
// are scanned there, without a check for more input at every byte.
ScannedToken scanNumber(InputBuffer& input, bool exactFloats) {
    ReadBytes read{input.bytes(), input.available()};
    ScannedToken token = scanNumberIn(read, exactFloats);
    if (!read.isShort) return token;
    BufferBytes buffer{input};
    return scanNumberIn(buffer, exactFloats);
}

}  // namespace halvane

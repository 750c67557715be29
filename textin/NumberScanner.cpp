#include "textin/NumberScanner.h"

#include <cmath>

#include "attrlib/IAttributeBuilder.h"
#include "textin/TextAttributeReader.h"

namespace {

bool digitAt(InputBuffer& input, int32_t j) { return input.ensure(j) && input[j] >= '0' && input[j] <= '9'; }

bool byteAt(InputBuffer& input, int32_t j, char c) { return input.ensure(j) && input[j] == uint8_t(c); }

// 10 to the power e (e >= 0) modulo 2^32, built by squaring.
uint32_t powerOfTen(uint32_t e) {
    if (e == 0) return 1;
    if (e == 1) return 10;
    uint32_t half = powerOfTen(e / 2);
    uint32_t power = half * half;
    return e % 2 ? power * 10 : power;
}

// Every step is evaluated in double precision and rounded to single precision
// where its result is kept. The order of the steps is part of the result.
float floatValue(InputBuffer& input, int32_t digits, bool negative, bool fractional, float fraction,
                 bool hasExponent, int32_t exponent) {
    float value = 0;
    for (int32_t j = 0; j < digits; ++j) {
        value = float(double(value) * 10.0);
        value = float(double(value) + double(input[j] - '0'));
    }
    if (fractional) value = float(double(value) + double(fraction));
    if (negative) value = -value;
    if (hasExponent) {
        float ln10 = float(std::log(10.0));
        float power = float(double(ln10) * double(exponent));
        float scale = float(std::exp(double(power)));
        value = float(double(scale) * double(value));
    }
    return value;
}

int32_t integerValue(InputBuffer& input, int32_t digits, bool negative, bool hasExponent, int32_t exponent) {
    uint32_t value = 0;
    for (int32_t j = 0; j < digits; ++j) value = value * 10 + uint32_t(input[j] - '0');
    if (negative) value = 0u - value;
    if (!hasExponent) return int32_t(value);
    if (exponent >= 0) return int32_t(value * powerOfTen(uint32_t(exponent)));
    // 10^10 and beyond exceed 32 bits, so any 32-bit value truncates to 0.
    if (exponent <= -10) return 0;
    return int32_t(value) / int32_t(powerOfTen(uint32_t(-exponent)));
}

}  // namespace

void scanNumber(TextAttributeReader& reader) {
    InputBuffer& input = reader.input;
    bool negative = false;
    if (input.ensure(0) && input[0] == '-') {
        input.advance(1);
        negative = true;
    }

    int32_t j = 0;
    while (digitAt(input, j)) ++j;
    const int32_t digits = j;
    if (digits == 0) reader.raiseError(u"Expected number after minus sign");

    bool fractional = false;
    float fraction = 0;
    if (byteAt(input, j, '.')) {
        ++j;
        fractional = true;
        float factor = 0.1f;
        while (digitAt(input, j)) {
            int d = input[j] - '0';
            fraction = float(double(d) * double(factor) + double(fraction));
            factor = float(double(factor) * double(0.1f));
            ++j;
        }
    }

    bool hasExponent = false;
    int32_t exponent = 0;
    if (byteAt(input, j, 'e') || byteAt(input, j, 'E')) {
        ++j;
        hasExponent = true;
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
        exponent = int32_t(wrapped);
    }

    bool isFloat = false;
    if (byteAt(input, j, 'f') || byteAt(input, j, 'F')) {
        ++j;
        isFloat = true;
    }
    if (fractional && !isFloat)
        reader.raiseError(u"Expected number with decimal part to have the 'f' prefix to mark it as a float");

    if (isFloat)
        reader.builder->setValueFloat(floatValue(input, digits, negative, fractional, fraction, hasExponent, exponent));
    else
        reader.builder->setValueInteger(integerValue(input, digits, negative, hasExponent, exponent));
    input.advance(j);
    reader.state = ExpectTerminator;
}

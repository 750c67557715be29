// Decimal text to float with correct rounding: the rule that the text
// reader's exact floats and the JSON reader share.
#pragma once

#include <cstdint>

namespace halvane {

enum class FloatRange : uint8_t {
    Inside,  // the nearest float, a denormal or a zero of the text
    Above,   // beyond the largest float: an infinity
    Below,   // below half the smallest denormal: a zero
};

struct DecimalFloat {
    float value = 0;
    FloatRange range = FloatRange::Inside;
};

// The float nearest the decimal in [text, end), ties to even, with the
// exponent taken as written however long. The text is an optional '-',
// digits, an optional '.' with digits, and an optional exponent ('e' or 'E',
// an optional sign, digits); at least one digit before the exponent. Values
// out of range come back infinite or zero, with their sign, and say so. A
// text whose digits are all zero is a zero with its sign.
DecimalFloat decimalToFloat(const char* text, const char* end);

}  // namespace halvane

// The seven significant digits that "%.7g" writes for a float, worked out
// with integers: the float's exact value scaled by a power of ten and
// rounded once, half to even.
#pragma once

#include <cstdint>

namespace halvane {

// The digits (10^6 <= digits < 10^7) and the decimal exponent of the first
// of them, for a finite nonzero float of magnitude from about 1e-38 up.
// False for any other value: zero, infinities, NaNs and the smallest
// magnitudes, which are left to the library's general formatting.
bool sevenDigits(float value, uint32_t& digits, int& exponent);

// Those digits as "%.7g" writes them, trailing zeros dropped, the exponent
// given three digits ("1.5e+020", "-0.0001234567"); returns the end. At
// most 14 bytes.
char* writeGeneralSeven(bool negative, uint32_t digits, int exponent, char* out);

}  // namespace halvane

// The text of a float value: seven significant digits in the shortest of
// fixed and exponent form, trailing zeros dropped, the exponent written with
// its sign and at least three digits, then 'f' ("1.5f", "1e+007f",
// "-2.5e-005f"). Infinities and NaNs, which the text form cannot carry, are
// written as "inf", "-inf" and "nan", with no 'f', so that reading them back
// fails instead of giving a wrong number.
#pragma once

namespace halvane {

// Longest text formatFloat or formatFloatExact writes: "-1.2345678e-045f".
inline constexpr int kFloatTextMax = 17;

// Writes the text at `out` (at least kFloatTextMax bytes) and returns its end.
// No allocation and no locale.
char* formatFloat(float value, char* out);

// The same style with the shortest digits that read back, correctly
// rounded, to the same 32 bits: fixed form for decimal exponents from -4 to
// 6, else the exponent form. Infinities are "inf" and "-inf"; every NaN is
// "nan".
char* formatFloatExact(float value, char* out);

// The exact decimal of a finite float when it is zero or has at most seven
// significant digits and lies in [1e-6, 1e7): those digits in fixed form, no trailing
// zeros after a point ("-42.25", "100000", "0.015625"), which are then also
// the shortest digits that read back to it. Returns the end, or null for any
// other value.
char* formatShortDecimal(float value, char* out);

}  // namespace halvane

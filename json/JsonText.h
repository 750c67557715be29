// The pieces of JSON text the writer makes from a tree's values.
#pragma once

#include <cstdint>

#include "textout/OutputBuffer.h"

// Room for the text formatJsonFloat writes: the shorter form has at most 15
// bytes ("-1.1754942e-38"); ".0" may follow the fixed one.
inline constexpr int kJsonFloatTextMax = 24;

// The shortest decimal that reads back, correctly rounded, to the same 32
// bits, in the shorter of fixed and exponent form ("0.1", "1e-05",
// "1.5e+20"); ".0" is added when the digits show neither a point nor an
// exponent, so that the text reads back as a float ("100.0", "-0.0").
// Infinities are "Infinity" and "-Infinity", every NaN "NaN". Writes at
// `out` (at least kJsonFloatTextMax bytes) and returns the end.
char* formatJsonFloat(float value, char* out);

// The length of the valid UTF-8 sequence that starts at `bytes` (at most
// `count` bytes are looked at), or 0 when none does: overlong forms,
// surrogates and code points past U+10FFFF are not valid.
uint32_t utf8SequenceLength(const uint8_t* bytes, uint32_t count);

// `bytes` as a JSON string, quotes included. Valid UTF-8 passes through;
// '"', '\' and control bytes below 0x20 are escaped; every other byte is
// written as \udcXX, the escape of U+DC00 plus the byte.
void writeJsonString(OutputBuffer& out, const char* bytes, uint32_t count);

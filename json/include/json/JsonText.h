// The pieces of JSON text the writer makes from a tree's values.
#pragma once

#include <cstdint>

#include "convert/OutputBuffer.h"

namespace halvane {

// Room for the text formatJsonFloat writes: the longest number has 15 bytes
// ("-1.1754942e-38"), and the typed form adds 12 around it.
inline constexpr int kJsonFloatTextMax = 32;

// A float as JSON (docs/json.md, "Typed floats"). One with a fraction is a
// plain number, the shortest decimal that reads back, correctly rounded, to
// the same 32 bits, in the shorter of fixed and exponent form ("0.1",
// "1e-05", "28.5"); no JSON client turns such a number into an integer. Any
// other float is typed: a whole number as {"@float": 35} or {"@float":
// 1.5e+20}, and -0.0, the infinities and every NaN, which not every client
// can hold as a number, as {"@float": "-0"}, "inf", "-inf" and "nan". Writes
// at `out` (at least kJsonFloatTextMax bytes) and returns the end.
char* formatJsonFloat(float value, char* out);

// The length of the valid UTF-8 sequence that starts at `bytes` (at most
// `count` bytes are looked at), or 0 when none does: overlong forms,
// surrogates and code points past U+10FFFF are not valid.
uint32_t utf8SequenceLength(const uint8_t* bytes, uint32_t count);

// `bytes` as a JSON string, quotes included. Valid UTF-8 passes through;
// '"', '\' and control bytes below 0x20 are escaped; every other byte is
// written as \udcXX, the escape of U+DC00 plus the byte.
void writeJsonString(OutputBuffer& out, const char* bytes, uint32_t count);

// A key as a JSON string: as writeJsonString, but a key that starts with '@'
// gets one more '@', so that "@float" can mean a typed float alone.
void writeJsonKey(OutputBuffer& out, const char* bytes, uint32_t count);

// Whether writeJsonKey writes the key's bytes unchanged between the quotes.
bool isPlainJsonKey(const char* bytes, uint32_t count);

}  // namespace halvane

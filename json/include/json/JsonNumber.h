// What a JSON number's text stands for in an attribute tree (docs/json.md,
// "Reading JSON"): an integer, a float, or the reason it is refused. The
// result is a plain record, made for every number read; the message of a
// refusal is worded only when one is made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "halvane/QuorString.h"

namespace halvane {

struct JsonNumber {
    enum Kind : uint8_t {
        Integer,
        Float,
        OutsideIntegers,  // no '.' or exponent, and past 32 bits
        OutsideFloats,    // beyond the largest float
        NotANumber,       // a word other than NaN, Infinity and -Infinity
        NotATypedFloat,   // a typed float's string that holds no number
    };
    Kind kind = Integer;
    int32_t integer = 0;
    float real = 0;
};

// A number as it stands in the JSON: with no '.', 'e' or 'E' an integer,
// otherwise a float; NaN, Infinity and -Infinity are floats, and any other
// word is refused.
JsonNumber readJsonNumber(std::string_view text);

// The payload of a typed float, {"@float": P}: a number's text, read as a
// float whatever its form, or, from a string, also "inf", "-inf" or "nan".
JsonNumber readTypedFloat(std::string_view text, bool fromString);

// Why `number`, read from `text`, is refused.
QuorString jsonNumberRefusal(const JsonNumber& number, std::string_view text);

// The length of the JSON number at `text`, a NUL-terminated text: JSON's
// grammar, scanned without judging it.
size_t jsonNumberLength(const char* text);

// A token as an error quotes it: at most 40 bytes, control bytes as \xNN.
QuorString shownToken(std::string_view text);

}  // namespace halvane

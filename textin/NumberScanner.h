#pragma once

struct TextAttributeReader;

// Reads a number at the cursor (an optional '-', digits, an optional
// fraction, exponent and 'f' suffix) and hands it to the builder as an integer
// or, with the suffix, as a float. Leaves the reader expecting a terminator.
//
// Integers wrap in 32 bits. Floats are computed step by step in double
// precision, rounding to single precision whenever a step's result is kept,
// so the result is not always the float nearest the decimal text.
void scanNumber(TextAttributeReader& reader);

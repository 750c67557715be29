#pragma once

#include "textin/InputBuffer.h"
#include "textin/ScannedToken.h"

namespace halvane {

// Scans a number at the cursor (an optional '-', digits, an optional
// fraction, exponent and 'f' suffix): an Integer token or, with the suffix, a
// Float token. With `exactFloats`, "-inf" is a Float token too.
//
// Integers wrap in 32 bits. Floats are computed step by step in double
// precision, rounding to single precision whenever a step's result is kept,
// so the result is not always the float nearest the decimal text; with
// `exactFloats` they are correctly rounded instead.
ScannedToken scanNumber(InputBuffer& input, bool exactFloats);

}  // namespace halvane

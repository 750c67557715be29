#pragma once

#include "textin/InputBuffer.h"
#include "textin/ScannedToken.h"

namespace halvane {

// Scans a string value whose opening quote has been consumed, up to the next
// double quote: a String token of its bytes, unchanged (there are no escapes),
// or an Error token when the input ends first.
ScannedToken scanString(InputBuffer& input);

}  // namespace halvane

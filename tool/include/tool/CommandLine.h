// The command-line pass: the arguments after the first, left to right.
#pragma once

#include "tool/ConverterOptions.h"

namespace halvane {

// Fills `options` from argv[1..argc). Returns 0 to go on; otherwise the first
// error's message has gone to standard error and its exit code is returned.
int parseCommandLine(int argc, const char16_t* const* argv, ConverterOptions& options);

// The value of -U: leading white space, an optional sign, then decimal digits
// up to the first non-digit. No digits give 0; a value past the 32-bit range
// is held at its nearer end.
int32_t parseThreshold(const QuorString& text);

}  // namespace halvane

// Prints an escaped error chain to standard error and deletes it.
#pragma once

#include "halvane/QuorException.h"

namespace halvane {

// "Fatal exception:", then one "file:line - message" line for `e` and each
// record it wraps; only the outermost when quiet.
void reportFatal(QuorException* e);

}  // namespace halvane

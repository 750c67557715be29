// List mode (-L): the input names a file of input names, one per line.
#pragma once

#include "tool/ConverterOptions.h"

namespace halvane {

// Converts every name listed in the file `options.inputPath` names, each to
// its derived output name (-o has no effect); blank lines are skipped.
// Returns true when every file converted. A missing list file, or a
// QuorException* from a conversion (unless keeping going), passes up.
bool runListMode(const ConverterOptions& options);

}  // namespace halvane

// Converts one file, in the direction its extension chooses.
#pragma once

#include "attrlib/QuorString.h"

// Opens the input, then the output (derived from the input's name when
// `outputPath` is empty), converts, and closes the output, reporting any
// error of that close. Returns false, after printing why, when a file cannot
// be opened or the output would overwrite the input (or, in list mode, the
// list). A QuorException* from the conversion passes through; both files are
// released first.
bool convertFile(const QuorString& inputPath, const QuorString& outputPath);

// The usage text: printed to standard error when no input is named, and to
// standard output on request.
#pragma once

#include "halvane/QuorString.h"

namespace halvane {

// The program's name as the usage line shows it: `programPath` after its last
// '\' or '/'.
QuorString programName(const QuorString& programPath);
void printUsage(const QuorString& programPath);
// --help: the same lines without the complaint, to standard output.
void printHelp(const QuorString& programPath);

}  // namespace halvane

// List mode (-L): the input names a file of input names, one per line.
#pragma once

#include "attrlib/QuorString.h"

// Converts every name listed in the input file, each to its derived output
// name; blank lines are skipped. Returns true when every file converted. A
// missing list file, or a QuorException* from a conversion, passes up.
bool runListMode();

// A listed line's name: `line` trimmed, with its one-byte characters decoded
// as UTF-8 when they form valid UTF-8 (as the command line is decoded), and
// kept one character per byte otherwise.
QuorString listedName(const QuorString& line);

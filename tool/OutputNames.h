// Direction and derived output names. Both look at the file name only (the
// text after the last '/' or '\'), so a dot in a folder name counts for
// nothing.
#pragma once

#include "attrlib/QuorString.h"

// The text after the last '.' of the file name, or empty when it has none.
QuorString fileExtension(const QuorString& path);
// True when the extension is "rbf", ignoring case: the file becomes text.
bool isRbfPath(const QuorString& path);
// The path with its extension swapped: ".rbf" gives ".txt", anything else
// ".rbf". A file name without '.' gets ".rbf" appended.
QuorString deriveOutputName(const QuorString& path);

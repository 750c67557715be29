// Text to RBF: reads `input` as text and writes the RBF file to `output`.
// Neither file is owned. Syntax errors throw a QuorException* with the line.
// Nothing here prints and nothing is shared between calls, so conversions
// may run on several threads at once.
#pragma once

#include "convert/ToRbfSettings.h"
#include "halvane/IFile.h"

namespace halvane {

// The statistics are those of the tree as read, before any rewrite into the
// canonical layout.
RbfStatistics convertTextToRbf(IFile* input, IFile* output, const ToRbfSettings& settings = {});

}  // namespace halvane

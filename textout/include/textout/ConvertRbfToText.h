// RBF to text: loads `input` as RBF and writes its tree as text to `output`.
// Neither file is owned. Load errors arrive wrapped in "Cannot load input RBF".
// Nothing here prints and nothing is shared between calls, so conversions
// may run on several threads at once (the UCS table is only read).
#pragma once

#include "halvane/IFile.h"
#include "textout/TextWriterSettings.h"

namespace halvane {

void convertRbfToText(IFile* input, IFile* output, const TextWriterSettings& settings = {});

}  // namespace halvane

// RBF to text: loads `input` as RBF and writes its tree as text to `output`.
// Neither file is owned. Load errors arrive wrapped in "Cannot load input RBF".
#pragma once

#include "attrlib/IFile.h"

void convertRbfToText(IFile* input, IFile* output);

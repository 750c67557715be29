// Text to RBF: reads `input` as text and writes the RBF file to `output`.
// Neither file is owned. Syntax errors throw a QuorException* with the line.
#pragma once

#include "attrlib/IFile.h"

void convertTextToRbf(IFile* input, IFile* output);

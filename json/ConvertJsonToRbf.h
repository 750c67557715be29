// JSON to RBF: reads `input` as JSON and writes the RBF file to `output`
// (docs/json.md). Neither file is owned. Faults in the JSON throw a
// QuorException* naming the line and column; the writer's refusals pass up
// as they are. Nothing here prints and nothing is shared between calls, so
// conversions may run on several threads at once.
#pragma once

#include "attrlib/IFile.h"
#include "attrlib/RbfWriteSettings.h"

// The settings are those of the text reader; exactFloats is not looked at,
// as JSON numbers are always read exactly. The statistics are those of the
// tree as read, before any rewrite into the alternative layout.
RbfStatistics convertJsonToRbf(IFile* input, IFile* output, const RbfWriteSettings& settings = {});

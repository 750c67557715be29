// JSON to RBF: reads `input` as JSON and writes the RBF file to `output`
// (docs/json.md). Neither file is owned. Faults in the JSON throw a
// QuorException* naming the line and column; the writer's refusals pass up
// as they are. Nothing here prints and nothing is shared between calls, so
// conversions may run on several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "convert/ToRbfSettings.h"
#include "halvane/IFile.h"
#include "halvane/RbfLimits.h"

namespace halvane {

// Largest JSON input read: no attribute file needs more, and it keeps
// every string below 4 GiB, the most the JSON parser can measure.
inline constexpr size_t kJsonMaxInputBytes = size_t(1) << 31;

struct JsonReadLimits {
    size_t maxInputBytes = kJsonMaxInputBytes;
    uint32_t maxTokenBytes = kTextTokenMaxBytes;  // longest key or string
    size_t blockBytes = size_t(64) << 10;         // read at a time; memory is a few blocks and the tree
};

// The settings are those of the text reader; exactFloats is not looked at,
// as JSON numbers are always read exactly. The statistics are those of the
// tree as read, before any rewrite into the canonical layout. Tests lower
// the limits.
RbfStatistics convertJsonToRbf(IFile* input, IFile* output, const ToRbfSettings& settings = {},
                               const JsonReadLimits& limits = {});

}  // namespace halvane

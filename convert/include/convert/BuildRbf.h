// The part of a conversion to RBF that follows from its settings alone:
// the writer they call for, fed by a reader on one thread or beside it on a
// second, then the file written.
#pragma once

#include "convert/BuilderPipeline.h"
#include "convert/ToRbfSettings.h"
#include "halvane/IFile.h"

namespace halvane {

// Makes the writer of `settings`, lets `read` drive it and writes the RBF
// file to `output`. With settings.threads above 1 the calls pass through
// runBuilderPipeline, unless `inputBytes` (the input's size, or -1 when it
// is not known) is below kPipelineMinBlocks blocks. Returns the writer's
// counts; errors pass up as the reader's and the writer's own.
RbfStatistics buildRbf(IFile* output, const ToRbfSettings& settings, int64_t inputBytes, const BuilderReader& read);

}  // namespace halvane

// The part of a conversion to RBF that follows from its settings alone:
// the writer they call for, fed by a reader on one thread or beside it on a
// second, then the file written.
#pragma once

#include "convert/BuilderPipeline.h"
#include "convert/ToRbfSettings.h"
#include "halvane/IFile.h"

namespace halvane {

// Makes the writer of `settings`, lets `read` drive it (through
// runBuilderPipeline when settings.threads is above 1) and writes the RBF
// file to `output`. Returns the writer's counts; errors pass up as the
// reader's and the writer's own.
RbfStatistics buildRbf(IFile* output, const ToRbfSettings& settings, const BuilderReader& read);

}  // namespace halvane

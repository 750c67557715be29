/*
 * Fills one RBF writer through the caller's reader, on this thread or with a second one replaying
 * the calls, then writes it out.
 */
#include "convert/BuildRbf.h"

#include <memory>

#include "halvane/RbfWriter.h"

namespace halvane {

RbfStatistics buildRbf(IFile* output, const ToRbfSettings& settings, int64_t inputBytes, const BuilderReader& read) {
    auto writer = std::make_unique<RbfWriter>(settings.writer());
    // A negative inputBytes counts as large enough.
    if (settings.threads > 1 &&
        (inputBytes < 0 || uint64_t(inputBytes) >= uint64_t(settings.callBlockBytes) * kPipelineMinBlocks))
        runBuilderPipeline(*writer, {.blockBytes = settings.callBlockBytes}, read);
    else
        read(*writer);
    writer->write(*output);
    return statisticsOf(*writer);
}

}  // namespace halvane

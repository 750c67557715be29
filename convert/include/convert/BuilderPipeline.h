// A reader and the builder it drives, on two threads: the reader's calls
// are recorded into blocks on the calling thread and replayed, in the same
// order, into the builder on a second one, so that the builder's work runs
// beside the reader's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "halvane/IAttributeBuilder.h"
#include "halvane/RbfWriter.h"

namespace halvane {

// Blocks small enough to stay in the caches as they pass between the
// threads, and to start the second thread early in the input; enough of
// them in flight that neither side waits through the other's pauses (a
// fresh huge page, a table that grows).
inline constexpr size_t kCallBlockBytes = size_t(64) << 10;
inline constexpr uint32_t kCallBlocksInFlight = 16;
// A file shorter than this many blocks (512 KiB) converts as fast on one
// thread: starting the second and recording the calls cost what they save.
inline constexpr uint32_t kPipelineMinBlocks = 8;

// The memory the recorded calls may take: `blocks` blocks of `blockBytes`
// each (a block holding one longer key or string grows to its size).
struct PipelineShape {
    size_t blockBytes = kCallBlockBytes;
    uint32_t blocks = kCallBlocksInFlight;
};

using BuilderReader = std::function<void(IAttributeBuilder&)>;

// Calls `read` with a builder that records; `target` receives every call it
// made, in order, and the second thread starts only once a first block is
// full (a smaller input is replayed here, after `read`). The recording
// builder's setValueTable takes only the number its last popTable returned,
// as the readers use it. Returns once `target` has received every call.
// Throws the first error in call order, as `read` driving `target` directly
// would: a call of `target` that throws ends the replay, and `read` is
// stopped at its next block; an error of `read` comes after the calls it
// made before it. A QuorException* keeps its records.
void runBuilderPipeline(IAttributeBuilder& target, const PipelineShape& shape, const BuilderReader& read);
// The same into an RBF writer. When it caches, it is given each key and
// string text once and then its number, so that it looks up an array where
// it would hash and search: that work runs beside the reader's instead.
void runBuilderPipeline(RbfWriter& target, const PipelineShape& shape, const BuilderReader& read);

}  // namespace halvane

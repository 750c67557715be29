// Writes one output from pieces made on several threads: each piece is
// written by a worker into blocks of its own, and the calling thread hands
// the blocks to the output in piece order, so the output holds the bytes a
// single thread writing the pieces one after another would give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "halvane/IFile.h"

namespace halvane {

// Fixed budget of blocks in flight: memory stays bounded whatever the
// output's size, and a fast worker waits for the output rather than run ahead.
// The budget is kOrderedBlocksPerThread blocks a thread and one kept for the
// piece being written out...
inline constexpr uint32_t kOrderedBlockBytes = 64 * 1024;
inline constexpr uint32_t kOrderedBlocksPerThread = 8;
// ... and never fewer blocks in all than this (4 MiB, two whole huge pages):
// a worker ahead of the piece being written out keeps its blocks until that
// piece is done, so with too few it waits for the head piece instead of
// writing its own.
inline constexpr uint32_t kOrderedMinBlocks = 64;

// `write(piece, sink)` writes piece number `piece` (0 to count-1) to `sink`;
// it runs on `threads` worker threads, any piece on any of them, and may
// throw. The first piece in order that throws ends the run: its bytes
// written before the throw reach `output`, later pieces' do not, and its
// exception passes up from here (later pieces' exceptions are dropped), as
// with a single thread. A write error of `output` passes up the same way.
void writeInOrder(IFile* output, uint32_t threads, size_t count,
                  const std::function<void(size_t piece, IFile& sink, uint32_t worker)>& write);

}  // namespace halvane

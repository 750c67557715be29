// The 64 KB blocks in which the file layer moves data. A list of files opens
// and closes an input and an output per entry, and an output that replaces
// an old file compares with it through a third block: they are kept for the
// next files, since freeing them each time made the heap shrink and grow
// again per file, and fresh pages are dear.
#pragma once

#include <cstddef>
#include <memory>

#include "Recycler.h"

namespace halvane {

constexpr size_t kFileBlock = 64 * 1024;

using FileBlockRecycler = Recycler<kFileBlock, 3>;

struct GiveFileBlock {
    void operator()(unsigned char* block) const { FileBlockRecycler::give(block); }
};

using FileBlock = std::unique_ptr<unsigned char, GiveFileBlock>;

inline FileBlock takeFileBlock() { return FileBlock(static_cast<unsigned char*>(FileBlockRecycler::take())); }

}  // namespace halvane

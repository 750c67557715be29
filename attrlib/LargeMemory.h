// Memory for arrays that may grow to many megabytes: the RBF writer's
// records and caches, the loaded bytes of an RBF file.
//
// On Linux (LargeMemoryLinux.cpp), blocks from kLargeMemoryMapFrom bytes on
// are mapped directly, so that growing one remaps its pages instead of
// copying them (no moment holds the old and the new block at once), and in
// huge pages, which cost far less to fault in than their 4 KB pages do.
// Smaller blocks, other systems and sanitizer builds use the ordinary heap
// (LargeMemoryHeap.cpp).
#pragma once

#include <cstddef>

namespace halvane {

inline constexpr size_t kLargeMemoryMapFrom = 256 * 1024;

// Each throws std::bad_alloc when the memory cannot be had. `bytes` of 0 is
// allowed and gives a block that must still be freed. largeAllocate() is
// for a block that will keep its size: it never holds memory past `bytes`.
void* largeAllocate(size_t bytes);
void* largeAllocateZeroed(size_t bytes);
// Moves a block of `oldBytes` to one of `newBytes` (larger), keeping its
// contents; the old pointer is then invalid. On failure the old block stays.
void* largeGrow(void* block, size_t oldBytes, size_t newBytes);
void largeFree(void* block, size_t bytes);

}  // namespace halvane

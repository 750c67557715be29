// Large blocks on Linux: mapped from kLargeMemoryMapFrom bytes on, so that
// growing one remaps its pages, and laid out for huge pages. Smaller blocks
// come from the heap.
//
// A fault on a 4 KB page costs a trap per page; on some virtual machines
// that trap takes over 10 µs, so a few megabytes of 4 KB pages outweigh the
// work done in them (an array of 1 MB in 4 KB pages costs about 3 ms
// there). So a mapped block starts on a huge-page boundary and spans whole
// huge pages, advised huge: then every part of it can be a huge page, not
// only the aligned middle. The kernel backs a huge page as a whole, so the
// tail of the last one counts as memory in use once the block reaches it:
// under 2 MB a block. A block allocated at the size it keeps (a file read
// into memory) leaves its tail past the last whole huge page in 4 KB pages
// instead, so that it never holds more than its size.
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "LargeMemory.h"

namespace halvane {

namespace {

constexpr size_t kHugePage = 2 * 1024 * 1024;

bool isMapped(size_t bytes) { return bytes >= kLargeMemoryMapFrom; }

// The length of the mapping that holds a block of `bytes`.
size_t mappedLength(size_t bytes) {
    if (bytes > SIZE_MAX / 2) throw std::bad_alloc();
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

void* heapAllocate(size_t bytes) {
    void* p = std::malloc(bytes ? bytes : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

// A fresh mapping for a block of `bytes`, whole huge pages starting on a
// huge-page boundary: one huge page more is mapped and the ends are cut off.
// All of it is advised huge, or with `keepsSize` only the whole huge pages
// within `bytes`.
void* mapBlock(size_t bytes, bool keepsSize) {
    size_t length = mappedLength(bytes);
    size_t span = length + kHugePage;
    void* p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    uintptr_t at = reinterpret_cast<uintptr_t>(p);
    uintptr_t start = (at + kHugePage - 1) / kHugePage * kHugePage;
    if (start > at) munmap(p, start - at);
    if (at + span > start + length) munmap(reinterpret_cast<void*>(start + length), at + span - (start + length));
    void* block = reinterpret_cast<void*>(start);
    // Only advice: without huge pages the block works the same, more slowly.
    size_t huge = keepsSize ? bytes / kHugePage * kHugePage : length;
    if (huge) madvise(block, huge, MADV_HUGEPAGE);
    return block;
}

}  // namespace

void* largeAllocate(size_t bytes) { return isMapped(bytes) ? mapBlock(bytes, true) : heapAllocate(bytes); }

void* largeAllocateZeroed(size_t bytes) {
    if (isMapped(bytes)) return mapBlock(bytes, false);  // fresh mappings read as zero
    void* p = heapAllocate(bytes);
    std::memset(p, 0, bytes);
    return p;
}

void* largeGrow(void* block, size_t oldBytes, size_t newBytes) {
    if (isMapped(oldBytes)) {
        size_t oldLength = mappedLength(oldBytes), newLength = mappedLength(newBytes);
        if (newLength == oldLength) return block;
        // The old pages move into the head of the new mapping without being
        // copied, huge pages whole.
        void* target = mapBlock(newBytes, false);
        void* p = mremap(block, oldLength, oldLength, MREMAP_MAYMOVE | MREMAP_FIXED, target);
        if (p == MAP_FAILED) {
            munmap(target, newLength);
            throw std::bad_alloc();
        }
        return p;
    }
    if (!isMapped(newBytes)) {
        void* p = std::realloc(block, newBytes);
        if (!p) throw std::bad_alloc();
        return p;
    }
    void* p = mapBlock(newBytes, false);
    std::memcpy(p, block, oldBytes);
    std::free(block);
    return p;
}

void largeFree(void* block, size_t bytes) {
    if (!block) return;
    if (isMapped(bytes))
        munmap(block, mappedLength(bytes));
    else
        std::free(block);
}

}  // namespace halvane

// Large blocks on Linux: mapped from kLargeMemoryMapFrom bytes on, so that
// growing one remaps its pages, with huge pages asked for from 2 MB on.
// Smaller blocks come from the heap.
#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "LargeMemory.h"

namespace halvane {

namespace {

constexpr size_t kHugePage = 2 * 1024 * 1024;

bool isMapped(size_t bytes) { return bytes >= kLargeMemoryMapFrom; }

void* heapAllocate(size_t bytes) {
    void* p = std::malloc(bytes ? bytes : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

void adviseHuge(void* block, size_t bytes) {
    // Only advice: without huge pages the block works the same, more slowly.
    if (bytes >= kHugePage) madvise(block, bytes, MADV_HUGEPAGE);
}

void* mapBlock(size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    adviseHuge(p, bytes);
    return p;
}

}  // namespace

void* largeAllocate(size_t bytes) { return isMapped(bytes) ? mapBlock(bytes) : heapAllocate(bytes); }

void* largeAllocateZeroed(size_t bytes) {
    if (isMapped(bytes)) return mapBlock(bytes);  // fresh mappings read as zero
    void* p = heapAllocate(bytes);
    std::memset(p, 0, bytes);
    return p;
}

void* largeGrow(void* block, size_t oldBytes, size_t newBytes) {
    if (isMapped(oldBytes)) {
        void* p = mremap(block, oldBytes, newBytes, MREMAP_MAYMOVE);
        if (p == MAP_FAILED) throw std::bad_alloc();
        adviseHuge(p, newBytes);
        return p;
    }
    if (!isMapped(newBytes)) {
        void* p = std::realloc(block, newBytes);
        if (!p) throw std::bad_alloc();
        return p;
    }
    void* p = mapBlock(newBytes);
    std::memcpy(p, block, oldBytes);
    std::free(block);
    return p;
}

void largeFree(void* block, size_t bytes) {
    if (!block) return;
    if (isMapped(bytes))
        munmap(block, bytes);
    else
        std::free(block);
}

}  // namespace halvane

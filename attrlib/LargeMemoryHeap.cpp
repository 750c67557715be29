// Large blocks from the ordinary heap: on every system but Linux, and in
// sanitizer builds, whose checks watch heap blocks but not mappings.
#include <cstdlib>
#include <new>

#include "LargeMemory.h"

namespace halvane {

void* largeAllocate(size_t bytes) {
    void* p = std::malloc(bytes ? bytes : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

void* largeAllocateZeroed(size_t bytes) {
    void* p = std::calloc(bytes ? bytes : 1, 1);
    if (!p) throw std::bad_alloc();
    return p;
}

void* largeGrow(void* block, size_t, size_t newBytes) {
    void* p = std::realloc(block, newBytes ? newBytes : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

void largeFree(void* block, size_t) { std::free(block); }

}  // namespace halvane

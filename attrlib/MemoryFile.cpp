/*
 * Serves reads from input_ at a moving position and collects writes at the end of output_.
 */
#include "halvane/MemoryFile.h"

#include <algorithm>
#include <cstring>

namespace halvane {

size_t MemoryFile::read(void* buffer, size_t itemSize, size_t count) {
    if (itemSize == 0) return 0;
    // Whole items only: with 10 bytes left and itemSize 4, two are read and 2 bytes stay.
    size_t items = std::min(count, (input_.size() - position_) / itemSize);
    if (items) std::memcpy(buffer, input_.data() + position_, items * itemSize);
    position_ += items * itemSize;
    return items;
}

void MemoryFile::write(const void* buffer, size_t itemSize, size_t count) {
    output_.append(static_cast<const char*>(buffer), itemSize * count);
}

}  // namespace halvane

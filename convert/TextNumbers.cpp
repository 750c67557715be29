/*
 * Stores a text the lookup missed under the next number, or, when that would pass a limit, leaves
 * it unnumbered and the stored ones as they were.
 */
#include "TextNumbers.h"

#include <bit>

namespace halvane {

TextNumbers::Numbered TextNumbers::add(const char* bytes, uint32_t count, uint64_t hash) {
    if (bytes_.size() + count > kMostBytes) return {kNotNumbered, false};
    // With 1024 slots the 769th text doubles them (769 * 4 > 1024 * 3), before mask and shift are
    // used.
    if ((size_t(count_) + 1) * 4 > slots_.size() * 3 && !grow()) return {kNotNumbered, false};
    size_t mask = slots_.size() - 1;
    size_t i = static_cast<size_t>(hash >> homeShift_);
    while (slots_[i].numberAfter != 0) i = (i + 1) & mask;
    bytes_.makeRoom(count);
    slots_[i] = {static_cast<uint32_t>(hash), count_ + 1, static_cast<uint32_t>(bytes_.size()), count};
    bytes_.append(bytes, count);
    return {count_++, true};
}

bool TextNumbers::grow() {
    size_t size = slots_.empty() ? 1024 : slots_.size() * 2;
    if (size > kMostSlots) return false;
    LargeArray<Slot> old;
    old.swap(slots_);
    slots_.assignZeroed(size);
    homeShift_ = 64 - std::countr_zero(size);
    size_t mask = size - 1;
    for (const Slot& slot : old) {
        if (slot.numberAfter == 0) continue;
        // The slot's tag holds only the hash's low 32 bits and the home needs the top ones, so the
        // stored bytes are hashed again.
        size_t i = static_cast<size_t>(rbfHashBytes(bytes_.data() + slot.at, slot.length) >> homeShift_);
        while (slots_[i].numberAfter != 0) i = (i + 1) & mask;
        slots_[i] = slot;
    }
    return true;
}

}  // namespace halvane

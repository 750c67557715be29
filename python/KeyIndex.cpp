/*
 * A hash table with linear probing that maps a key to the position of its first entry. A slot
 * holds position + 1, with 0 for empty, and the keys stay in the caller's vector, so every call
 * needs the same entries at the same positions.
 */
#include "python/KeyIndex.h"

#include <algorithm>
#include <bit>
#include <functional>

#include "python/Table.h"

namespace halvane {

namespace {

// Enough slots to hold `keys` keys at most half full.
size_t slotsFor(size_t keys) { return std::bit_ceil(std::max<size_t>(16, 2 * keys + 2)); }

}  // namespace

KeyIndex::KeyIndex(const std::vector<Entry>& entries) : slots_(slotsFor(entries.size()), 0) {
    for (size_t i = 0; i < entries.size(); ++i) added(entries, i);
}

// The slot holding `key`, or the empty slot where it would go.
size_t KeyIndex::slotOf(const std::vector<Entry>& entries, std::string_view key) const {
    size_t mask = slots_.size() - 1;
    for (size_t s = std::hash<std::string_view>{}(key)&mask;; s = (s + 1) & mask) {
        if (slots_[s] == 0 || entries[slots_[s] - 1].key == key) return s;
    }
}

void KeyIndex::added(const std::vector<Entry>& entries, size_t position) {
    size_t s = slotOf(entries, entries[position].key);
    // A duplicate key leaves the slot alone, so find() keeps giving the earlier entry.
    if (slots_[s] != 0) return;
    slots_[s] = position + 1;
    // With 16 slots the eighth distinct key gives 2 * 8 + 2 = 18 and doubles them; the empty slots
    // kept this way end the probe in slotOf.
    if (2 * ++used_ + 2 > slots_.size()) grow(entries);
}

void KeyIndex::grow(const std::vector<Entry>& entries) {
    std::vector<size_t> old = std::move(slots_);
    slots_.assign(2 * old.size(), 0);
    for (size_t position : old)
        if (position != 0) slots_[slotOf(entries, entries[position - 1].key)] = position;
}

size_t KeyIndex::find(const std::vector<Entry>& entries, std::string_view key) const {
    size_t position = slots_[slotOf(entries, key)];
    return position == 0 ? entries.size() : position - 1;
}

}  // namespace halvane

// Where the first entry with each key lies in a table's entries, so that a
// lookup costs the same in a table of a million entries as in one of ten.
// It holds positions, not keys: the entries keep the only copy of each key.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace halvane {

struct Entry;

class KeyIndex {
public:
    // Indexes every entry's key at its first position.
    explicit KeyIndex(const std::vector<Entry>& entries);
    // Notes the entry just appended at `position`, unless its key is already there.
    void added(const std::vector<Entry>& entries, size_t position);
    // The position of the first entry with `key`, or entries.size() when none has it.
    size_t find(const std::vector<Entry>& entries, std::string_view key) const;

private:
    // Open addressing with linear probing; a slot holds a position plus one,
    // 0 when empty. At most half the slots are used, so probes stay short.
    std::vector<size_t> slots_;
    size_t used_ = 0;  // keys held

    size_t slotOf(const std::vector<Entry>& entries, std::string_view key) const;
    void grow(const std::vector<Entry>& entries);
};

}  // namespace halvane

#include "python/Table.h"

#include <algorithm>
#include <utility>

namespace {

// Below this size a scan is as quick as hashing the key, and a table loaded
// from a file pays for no index until it is searched.
constexpr size_t kIndexFrom = 16;

bool holdsTable(const Entry& e) { return e.value.index() == kTableValue; }

std::vector<size_t> tablePositionsIn(const std::vector<Entry>& entries) {
    std::vector<size_t> positions;
    positions.reserve(static_cast<size_t>(std::count_if(entries.begin(), entries.end(), holdsTable)));
    for (size_t i = 0; i < entries.size(); ++i)
        if (holdsTable(entries[i])) positions.push_back(i);
    return positions;
}

}  // namespace

Table::Table(std::vector<Entry> entries) : entries_(std::move(entries)), tablePositions_(tablePositionsIn(entries_)) {}

Entry* Table::findFirst(std::string_view key) {
    if (entries_.size() < kIndexFrom) {
        auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
        return it == entries_.end() ? nullptr : &*it;
    }
    if (!index_.built()) index_.build(entries_);
    size_t position = index_.find(entries_, key);
    return position == entries_.size() ? nullptr : &entries_[position];
}

void Table::append(Entry entry) {
    // The position first: when the entry then cannot be stored, the position
    // is taken back and the two still agree.
    bool table = holdsTable(entry);
    if (table) tablePositions_.push_back(entries_.size());
    try {
        entries_.push_back(std::move(entry));
    } catch (...) {
        if (table) tablePositions_.pop_back();
        throw;
    }
    if (index_.built()) index_.added(entries_, entries_.size() - 1);
}

Value Table::replace(Entry& entry, Value value) {
    bool was = holdsTable(entry), will = value.index() == kTableValue;
    if (was != will) {
        size_t position = static_cast<size_t>(&entry - entries_.data());
        auto at = std::lower_bound(tablePositions_.begin(), tablePositions_.end(), position);
        if (will)
            tablePositions_.insert(at, position);
        else
            tablePositions_.erase(at);
    }
    return std::exchange(entry.value, std::move(value));
}

std::vector<Entry> Table::eraseAll(std::string_view key) {
    std::vector<Entry> removed;
    if (!findFirst(key)) return removed;
    // All is allocated before any entry moves, so a failed allocation loses none.
    auto matches = [&](const Entry& e) { return e.key == key; };
    size_t count = static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), matches));
    std::vector<Entry> kept;
    std::vector<size_t> positions;
    removed.reserve(count);
    kept.reserve(entries_.size() - count);
    positions.reserve(tablePositions_.size());
    for (Entry& e : entries_) {
        if (matches(e)) {
            removed.push_back(std::move(e));
            continue;
        }
        if (holdsTable(e)) positions.push_back(kept.size());
        kept.push_back(std::move(e));
    }
    entries_ = std::move(kept);
    tablePositions_ = std::move(positions);
    index_.drop();
    return removed;
}

std::vector<Entry> Table::clear() {
    index_.drop();
    tablePositions_.clear();
    return std::move(entries_);
}

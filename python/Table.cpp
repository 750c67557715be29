#include "python/Table.h"

#include <algorithm>
#include <utility>

namespace halvane {

namespace {

// Below this size a scan is as quick as hashing the key, and a table loaded
// from a file pays for no index until it is searched.
constexpr size_t kIndexFrom = 16;

}  // namespace

Entry* Table::findFirst(std::string_view key) {
    if (entries_.size() < kIndexFrom) {
        auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
        return it == entries_.end() ? nullptr : &*it;
    }
    if (!index_) index_ = std::make_unique<KeyIndex>(entries_);
    size_t position = index_->find(entries_, key);
    return position == entries_.size() ? nullptr : &entries_[position];
}

void Table::append(Entry entry) {
    entries_.push_back(std::move(entry));
    if (index_) index_->added(entries_, entries_.size() - 1);
}

Value Table::replace(Entry& entry, Value value) { return std::exchange(entry.value, std::move(value)); }

std::vector<Entry> Table::eraseAll(std::string_view key) {
    std::vector<Entry> removed;
    if (!findFirst(key)) return removed;
    // Both are allocated before any entry moves, so a failed allocation loses none.
    auto matches = [&](const Entry& e) { return e.key == key; };
    size_t count = static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), matches));
    std::vector<Entry> kept;
    removed.reserve(count);
    kept.reserve(entries_.size() - count);
    for (Entry& e : entries_) (matches(e) ? removed : kept).push_back(std::move(e));
    entries_ = std::move(kept);
    index_.reset();
    return removed;
}

std::vector<Entry> Table::clear() {
    index_.reset();
    return std::move(entries_);
}

}  // namespace halvane

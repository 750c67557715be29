// The tree as Python sees it: tables of entries in file order, duplicate keys
// kept. Keys and strings are held as their bytes, floats as their 32 bits, so
// a tree read and written back unchanged gives the same values bit for bit.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "python/KeyIndex.h"

namespace halvane {

// A float as its IEEE-754 binary32 bits.
struct Float32 {
    uint32_t bits = 0;
    bool operator==(const Float32&) const = default;
};

// An entry's value; the alternatives follow the RBF type codes (string,
// boolean, table, float, integer). A nested table is a Python `Table`, so
// that `t["cost"]["manpower"] = 400` changes the tree it was read from.
using Value = std::variant<std::string, bool, pybind11::object, Float32, int32_t>;
inline constexpr size_t kTableValue = 2;

struct Entry {
    std::string key;
    Value value;
};

// The entries, and the index that finds a key's first entry in a large
// table; every change goes through here so that the two agree.
class Table {
public:
    Table() = default;
    explicit Table(std::vector<Entry> entries) : entries_(std::move(entries)) {}

    const std::vector<Entry>& entries() const { return entries_; }
    // The first entry with `key`, or null.
    Entry* findFirst(std::string_view key);
    void append(Entry entry);
    // The calls below hand back what they take out, released only once the
    // table is consistent again: releasing a table can run Python code (a
    // subclass's __del__) that uses this one.
    // Gives `entry` (one of this table's) the value `value`; the old value.
    Value replace(Entry& entry, Value value);
    // Removes every entry with `key`, giving them back.
    std::vector<Entry> eraseAll(std::string_view key);
    // Removes every entry, giving them back.
    std::vector<Entry> clear();

private:
    std::vector<Entry> entries_;
    std::unique_ptr<KeyIndex> index_;  // made at the first lookup in a large table
};

}  // namespace halvane

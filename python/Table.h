// The tree as Python sees it: tables of entries in file order, duplicate keys
// kept. Keys and strings are held as their bytes, floats as their 32 bits, so
// a tree read and written back unchanged gives the same values bit for bit.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// A float as its IEEE-754 binary32 bits.
struct Float32 {
    uint32_t bits = 0;
    bool operator==(const Float32&) const = default;
};

// An entry's value; the alternatives follow the RBF type codes (string,
// boolean, table, float, integer). A nested table is a Python `Table`, so
// that `t["cost"]["manpower"] = 400` changes the tree it was read from.
using Value = std::variant<std::string, bool, pybind11::object, Float32, int32_t>;

struct Entry {
    std::string key;
    Value value;
};

struct Table {
    std::vector<Entry> entries;
};

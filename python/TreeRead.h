// Reading an RBF file into a tree of Python Tables.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>

// A table that the file shares between parents becomes a Table of its own
// in each, so a few bytes can stand for a large tree. The tree may hold at
// most this many entries, with a shared table counted for each parent, plus
// kPythonEntriesPerByte for each byte of the file: room for a million
// entries in any file and, as a file that shares no table spends at least 4
// bytes on each entry, four times what such a file holds. An entry takes
// about 100 bytes as a Table, so a load needs at most about 100 MB plus 100
// bytes for each byte of the file.
inline constexpr uint64_t kPythonEntriesBase = uint64_t(1) << 20;
inline constexpr uint64_t kPythonEntriesPerByte = 1;

// The root Table of the RBF bytes `rbf`, entries in file order unless `sort`
// (by key bytes, as the tool's text). Load errors, and a tree past the bound
// above, arrive wrapped in "Cannot load input RBF", as from the tool.
pybind11::object readRbf(const std::string& rbf, bool sort);

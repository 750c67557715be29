// Reading an RBF file into a tree of Python Tables.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>

namespace halvane {

// A file stores a table, and a data item with its string, once for all who
// name it, while the tree gives each its own copy: a few bytes can stand for
// a tree far larger than memory. So the tree is measured as it is built:
// kPythonEntryMeasure bytes for each entry (about what an entry takes as a
// Table), plus its key's and string's bytes, with a shared table counted for
// each parent. The measure may reach kPythonEntryMeasure times
// (kPythonEntriesBase + the file's size): room for a million plain entries
// in any file and, as a file that shares nothing spends at least 4 bytes on
// each entry, for four times the entries such a file holds.
inline constexpr uint64_t kPythonEntryMeasure = 128;
inline constexpr uint64_t kPythonEntriesBase = uint64_t(1) << 20;

// The root Table of the RBF bytes `rbf`, entries in file order unless `sort`
// (by key bytes, as the tool's text). Load errors, and a tree past the bound
// above, arrive wrapped in "Cannot load input RBF", as from the tool.
pybind11::object readRbf(const std::string& rbf, bool sort);

}  // namespace halvane

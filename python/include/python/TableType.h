// How the Python type `Table` takes part in garbage collection and frees
// deep trees: the slots pybind11 leaves to the class, filled in when the
// type is made.
#pragma once

#include <pybind11/pybind11.h>

namespace halvane {

// Tables can hold each other in a cycle (a table inside itself), which only
// the cyclic collector can free, so the type is tracked by it: it visits and
// clears the tables an entry holds. Freeing a table frees its nested tables
// through Python's deferred deallocation (the one lists and dicts use), so
// a tree of any depth is freed without deep recursion.
void setUpTableType(PyHeapTypeObject* type);

// The collector need only see tables that may lie on a cycle, and a cycle
// can only be made by putting a table into a table. So the tables of a file,
// which hold no cycle, are left untracked: a large tree read costs the
// collector nothing, as the tree it stood for in the file did. The rule kept:
// below a tracked table, every table that holds a table is tracked.

// A table just made from a file.
void untrackReadTable(PyObject* table);
// After `child` was put into `parent`: tracks every table a cycle through
// the new entry could pass.
void trackAfterAdding(PyObject* parent, PyObject* child);
// For a new table, tracked from birth, with `child` among its entries.
void trackBelowNew(PyObject* child);

}  // namespace halvane

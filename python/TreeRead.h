// Reading an RBF file into a tree of Python Tables.
#pragma once

#include <pybind11/pybind11.h>

#include "attrlib/IFile.h"

// The root Table, entries in file order unless `sort` (by key bytes, as the
// tool's text). A table that the file shares between parents becomes a
// Table of its own in each, so that changing one changes no other. Load
// errors arrive wrapped in "Cannot load input RBF", as from the tool.
pybind11::object readRbf(IFile* file, bool sort);

// load, loads, dump, dumps, to_text and from_text.
#pragma once

#include <pybind11/pybind11.h>

namespace halvane {

// The default of `sort` in every call that takes it. Off: a tree comes in and
// goes out in the order of its file, so load and dump, to_text and from_text
// give the same tree back, and sorting is asked for where it is wanted.
inline constexpr bool kSortByDefault = false;

void bindConversions(pybind11::module_& module);

}  // namespace halvane

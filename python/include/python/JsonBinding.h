// to_json, from_json and json_default: a tree as the tool's JSON.
#pragma once

#include <pybind11/pybind11.h>

namespace halvane {

void bindJson(pybind11::module_& module);

}  // namespace halvane

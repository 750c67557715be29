// The Python class `Table` and the value class `Float32`.
#pragma once

#include <pybind11/pybind11.h>

namespace halvane {

void bindTable(pybind11::module_& module);
void bindFloat32(pybind11::module_& module);

}  // namespace halvane

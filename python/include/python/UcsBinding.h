// The Python class `UcsFile`: a UCS localisation table, for to_text's
// comments and for looking texts up.
#pragma once

#include <pybind11/pybind11.h>

namespace halvane {

void bindUcsFile(pybind11::module_& module);

}  // namespace halvane

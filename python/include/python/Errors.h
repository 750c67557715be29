// halvane.Error, and the translation of the library's error records into it.
#pragma once

#include <pybind11/pybind11.h>

namespace halvane {

// Defines halvane.Error and registers a translator: a QuorException* that
// leaves a bound function becomes halvane.Error (and is deleted there), so
// every error the library throws reaches Python as one.
void bindErrors(pybind11::module_& module);

}  // namespace halvane

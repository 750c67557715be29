// load, loads, dump, dumps, to_text and from_text.
#pragma once

#include <pybind11/pybind11.h>

void bindConversions(pybind11::module_& module);

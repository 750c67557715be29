// Converting keys and values between Python objects and the tree's records.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <string_view>

#include "python/Table.h"

// A key is a str; its bytes are its UTF-8 encoding, with surrogate escapes
// standing for bytes that are not UTF-8, so every key read writes back.
std::string keyFromPython(pybind11::handle key);
pybind11::str keyToPython(std::string_view key);

// bool, int (32-bit range), float (rounded to 32 bits), Float32, bytes, str
// (encoded UTF-8) or Table; anything else is a TypeError.
Value valueFromPython(pybind11::handle value);
// bytes, bool, Table, float (the 32 bits widened exactly) or int.
pybind11::object valueToPython(const Value& value);

Float32 nearestFloat32(double value);
double widen(Float32 value);

// Converting keys and values between Python objects and the tree's records.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <string_view>

#include "python/Table.h"

namespace halvane {

// Keys and strings are bytes in a file and str in Python: a str's bytes are
// its UTF-8 encoding, with surrogate escapes (U+DC80 to U+DCFF) standing for
// the bytes that are not UTF-8, so every key and string read writes back
// byte for byte. textFromPython takes a str; one that holds any other lone
// surrogate is a UnicodeEncodeError.
std::string textFromPython(pybind11::handle text);
pybind11::str textToPython(std::string_view bytes);

// A key is a str; anything else is a TypeError.
std::string keyFromPython(pybind11::handle key);

// bool, int (32-bit range), float (rounded to 32 bits), Float32, str, bytes
// (taken as they are) or Table; anything else is a TypeError.
Value valueFromPython(pybind11::handle value);
// str, bool, Table, float (the 32 bits widened exactly) or int.
pybind11::object valueToPython(const Value& value);

Float32 nearestFloat32(double value);
double widen(Float32 value);

}  // namespace halvane

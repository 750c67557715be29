// Bytes at the module's boundary: arguments that hold bytes, and whole files
// read through pathlib and written as the tool writes its outputs (the old
// file replaced only once the new one is complete), so that file errors are
// the usual OSError and a path is a str or an os.PathLike, as everywhere in
// Python.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace halvane {

// The bytes of a bytes-like object, or of a str as textFromPython encodes it
// when `acceptStr`; anything else is a TypeError.
std::string bytesArgument(pybind11::handle data, bool acceptStr);

std::string readWholeFile(pybind11::handle path);
void writeWholeFile(pybind11::handle path, const std::string& bytes);

}  // namespace halvane

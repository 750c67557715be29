/*
 * Gives Python a read-only, dict-like view of a UCS file, read whole when the object is made.
 * Indexing, `in` and get() share lookUp, whose null becomes KeyError, False or the fallback.
 */
#include "python/UcsBinding.h"

#include <memory>
#include <string>

#include "halvane/QuorString.h"
#include "halvane/UcsFile.h"
#include "python/Bytes.h"
#include "python/Instances.h"

namespace halvane {

namespace py = pybind11;

namespace {

// The text numbered `number`; null for a number that is absent or is not a
// 32-bit unsigned int (no entry can have one).
const QuorString* lookUp(UcsFile& ucs, py::handle number) {
    // True and False are ints to Python and would otherwise find the texts 1 and 0.
    if (!PyLong_Check(number.ptr()) || PyBool_Check(number.ptr())) return nullptr;
    int overflow = 0;
    long long value = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
    // -1 is also a proper result, so only a pending Python error marks a failure.
    if (value == -1 && PyErr_Occurred()) throw py::error_already_set();
    // A number too large for long long sets `overflow` without raising. So 4294967296 and -1 are
    // simply absent, and indexing with them gives KeyError, not OverflowError.
    if (overflow || value < 0 || value > UINT32_MAX) return nullptr;
    return ucs[static_cast<uint32_t>(value)];
}

py::str text(const QuorString& entry) { return py::str(entry.toUtf8()); }

}  // namespace

void bindUcsFile(py::module_& module) {
    py::class_<UcsFile>(module, "UcsFile", "A UCS localisation table: texts by number.")
        .def(py::init([](py::handle path) {
                 std::string bytes = readWholeFile(path);
                 auto ucs = std::make_unique<UcsFile>();
                 std::string name = py::str(path).cast<std::string>();
                 // If loading throws, the unique_ptr frees the half-loaded file.
                 ucs->loadFromMemory(bytes.data(), bytes.size(), QuorString::fromUtf8(name));
                 return ucs;
             }),
             py::arg("path"))
        .def("__len__", method(+[](UcsFile& ucs) { return ucs.getEntryCount(); }))
        .def("__contains__", method(+[](UcsFile& ucs, py::handle number) { return lookUp(ucs, number) != nullptr; }))
        .def("__getitem__", method(+[](UcsFile& ucs, py::handle number) {
                 const QuorString* entry = lookUp(ucs, number);
                 if (!entry) throw py::key_error(py::repr(number).cast<std::string>());
                 return text(*entry);
             }))
        .def("get", method(+[](UcsFile& ucs, py::handle number, py::object fallback) -> py::object {
                 const QuorString* entry = lookUp(ucs, number);
                 return entry ? text(*entry) : fallback;
             }),
             py::arg("number"), py::arg("default") = py::none());
}

}  // namespace halvane

/*
 * Converts keys and values between Python objects and the records a Table stores. The way back is
 * narrower than the way in: str and bytes are both stored as a string and read back as str, and a
 * Float32 reads back as a float.
 */
#include "python/Values.h"

#include <Python.h>

#include <bit>
#include <cstdint>

#include "python/Instances.h"

namespace halvane {

namespace py = pybind11;

std::string textFromPython(py::handle text) {
    // With surrogateescape a byte that is not UTF-8 survives the round trip: 0xFF decodes to
    // U+DCFF, which encodes to 0xFF again.
    py::object bytes =
        py::reinterpret_steal<py::object>(PyUnicode_AsEncodedString(text.ptr(), "utf-8", "surrogateescape"));
    if (!bytes) throw py::error_already_set();
    // The length is passed explicitly, so zero bytes inside the text are kept.
    return std::string(PyBytes_AS_STRING(bytes.ptr()), static_cast<size_t>(PyBytes_GET_SIZE(bytes.ptr())));
}

py::str textToPython(std::string_view bytes) {
    PyObject* text = PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "surrogateescape");
    if (!text) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(text);
}

std::string keyFromPython(py::handle key) {
    if (!PyUnicode_Check(key.ptr())) throw py::type_error("a key must be a str");
    return textFromPython(key);
}

// Rounds to 32 bits: 0.1 is stored as 0x3DCCCCCD and reads back as 0.10000000149011612.
Float32 nearestFloat32(double value) { return {std::bit_cast<uint32_t>(static_cast<float>(value))}; }

double widen(Float32 value) { return static_cast<double>(std::bit_cast<float>(value.bits)); }

Value valueFromPython(py::handle value) {
    // bool before int: True is an int too.
    if (PyBool_Check(value.ptr())) return value.ptr() == Py_True;
    if (PyLong_Check(value.ptr())) {
        int overflow = 0;
        long long number = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
        if (number == -1 && PyErr_Occurred()) throw py::error_already_set();
        // 2147483647 is the largest int accepted; 2147483648 raises OverflowError instead of
        // wrapping round.
        if (overflow || number < INT32_MIN || number > INT32_MAX) {
            std::string text = py::repr(value).cast<std::string>() + " is outside the 32-bit range of an RBF integer";
            PyErr_SetString(PyExc_OverflowError, text.c_str());
            throw py::error_already_set();
        }
        return static_cast<int32_t>(number);
    }
    if (PyFloat_Check(value.ptr())) return nearestFloat32(PyFloat_AS_DOUBLE(value.ptr()));
    if (py::isinstance<Float32>(value)) return initialised<Float32>(value);
    if (PyUnicode_Check(value.ptr())) return textFromPython(value);
    if (PyBytes_Check(value.ptr()))
        return std::string(PyBytes_AS_STRING(value.ptr()), static_cast<size_t>(PyBytes_GET_SIZE(value.ptr())));
    if (py::isinstance<Table>(value)) {
        // Called only for its check: a Table without a value raises TypeError here, before it can
        // enter a tree.
        initialised<Table>(value);
        // The same object is stored, not a copy, so later changes to it show in each table that
        // holds it.
        return py::reinterpret_borrow<py::object>(value);
    }
    throw py::type_error("a value must be a bool, int, float, Float32, str, bytes or Table, not " +
                         py::str(py::type::of(value).attr("__name__")).cast<std::string>());
}

py::object valueToPython(const Value& value) {
    switch (value.index()) {
        case 0: return textToPython(std::get<0>(value));
        case 1: return py::bool_(std::get<1>(value));
        case kTableValue: return std::get<kTableValue>(value);
        case 3: return py::float_(widen(std::get<3>(value)));
        default: return py::int_(std::get<4>(value));
    }
}

}  // namespace halvane

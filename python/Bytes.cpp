#include "python/Bytes.h"

namespace py = pybind11;

namespace {

py::object pathObject(py::handle path) { return py::module_::import("pathlib").attr("Path")(path); }

}  // namespace

std::string bytesArgument(py::handle data, bool acceptStr) {
    if (acceptStr && PyUnicode_Check(data.ptr())) {
        Py_ssize_t size = 0;
        const char* utf8 = PyUnicode_AsUTF8AndSize(data.ptr(), &size);
        if (!utf8) throw py::error_already_set();
        return std::string(utf8, static_cast<size_t>(size));
    }
    if (PyUnicode_Check(data.ptr()) || !PyObject_CheckBuffer(data.ptr()))
        throw py::type_error(acceptStr ? "expected bytes or str" : "expected a bytes-like object");
    PyObject* bytes = PyBytes_FromObject(data.ptr());
    if (!bytes) throw py::error_already_set();
    return py::reinterpret_steal<py::bytes>(bytes).cast<std::string>();
}

std::string readWholeFile(py::handle path) { return pathObject(path).attr("read_bytes")().cast<std::string>(); }

void writeWholeFile(py::handle path, const std::string& bytes) {
    pathObject(path).attr("write_bytes")(py::bytes(bytes));
}

#include "python/Bytes.h"

#include <cerrno>
#include <memory>

#include "halvane/Error.h"
#include "halvane/IFile.h"
#include "halvane/QuorException.h"
#include "python/Values.h"

namespace halvane {

namespace py = pybind11;

namespace {

py::object pathObject(py::handle path) { return py::module_::import("pathlib").attr("Path")(path); }

}  // namespace

std::string bytesArgument(py::handle data, bool acceptStr) {
    if (acceptStr && PyUnicode_Check(data.ptr())) return textFromPython(data);
    if (PyUnicode_Check(data.ptr()) || !PyObject_CheckBuffer(data.ptr()))
        throw py::type_error(acceptStr ? "expected bytes or str" : "expected a bytes-like object");
    PyObject* bytes = PyBytes_FromObject(data.ptr());
    if (!bytes) throw py::error_already_set();
    return py::reinterpret_steal<py::bytes>(bytes).cast<std::string>();
}

std::string readWholeFile(py::handle path) { return pathObject(path).attr("read_bytes")().cast<std::string>(); }

namespace {

// The library's failures carry the system's text; the errno of the call
// that failed is still set, so Python makes its usual OSError subclass of it.
[[noreturn]] void raiseFileError(int error, py::handle path, const QuorString& message) {
    if (error == 0) {
        PyErr_SetString(PyExc_OSError, message.toUtf8().c_str());
        throw py::error_already_set();
    }
    errno = error;
    PyErr_SetFromErrnoWithFilenameObject(PyExc_OSError, path.ptr());
    throw py::error_already_set();
}

}  // namespace

void writeWholeFile(py::handle path, const std::string& bytes) {
    // The file system's own bytes for the name, as open() takes them.
    py::object name = py::module_::import("os").attr("fspath")(path);
    py::bytes encoded = py::module_::import("os").attr("fsencode")(name);
    QuorString output = QuorString::fromUtf8(std::string(encoded));
    errno = 0;
    std::unique_ptr<IFile> file(QuorOpenFileNoThrow(output, eFileOpenReplace));
    if (!file) raiseFileError(errno, name, QuorString(u"Cannot open file"));
    std::unique_ptr<QuorException> failed = halvane::catchRecords([&] {
        file->write(bytes.data(), 1, bytes.size());
        file->close();
    });
    if (failed) {
        int error = errno;
        file.reset();
        raiseFileError(error, name, failed->message);
    }
}

}  // namespace halvane

#include "python/Errors.h"

#include <exception>
#include <memory>
#include <string>

#include "halvane/Error.h"
#include "halvane/QuorException.h"

namespace halvane {

namespace py = pybind11;

namespace {

// Owned by the module, which lives until the interpreter ends.
PyObject* gErrorType = nullptr;

// The chain as the tool's fatal report prints it: "file:line - message",
// the outermost record first.
void raiseError(const QuorException& outermost) {
    py::list records;
    for (const QuorException* r = &outermost; r; r = r->previous)
        records.append(py::make_tuple(r->file.toUtf8(), r->line, r->message.toUtf8()));
    py::object error = py::reinterpret_borrow<py::object>(gErrorType)(halvane::describe(outermost));
    error.attr("records") = records;
    PyErr_SetObject(gErrorType, error.ptr());
}

}  // namespace

void bindErrors(py::module_& module) {
    gErrorType = PyErr_NewExceptionWithDoc(
        "halvane.Error",
        "A file or tree that cannot be converted. str() gives the records as the command-line tool prints them, "
        "one 'file:line - message' line each; `records` holds them as (file, line, message) tuples.",
        PyExc_Exception, nullptr);
    if (!gErrorType) throw py::error_already_set();
    module.add_object("Error", py::handle(gErrorType));
    py::register_exception_translator([](std::exception_ptr thrown) {
        if (!thrown) return;
        if (std::unique_ptr<QuorException> owned = halvane::catchRecords([&] { std::rethrow_exception(thrown); }))
            raiseError(*owned);
    });
}

}  // namespace halvane

#include "python/Errors.h"

#include <exception>
#include <memory>
#include <string>

#include "attrlib/QuorException.h"

namespace py = pybind11;

namespace {

// Owned by the module, which lives until the interpreter ends.
PyObject* gErrorType = nullptr;

// The chain as the tool's fatal report prints it: "file:line - message",
// the outermost record first.
void raiseError(const QuorException& outermost) {
    py::list records;
    std::string text;
    for (const QuorException* r = &outermost; r; r = r->previous) {
        std::string file = r->file.toUtf8(), message = r->message.toUtf8();
        if (!text.empty()) text += '\n';
        text += file + ":" + std::to_string(r->line) + " - " + message;
        records.append(py::make_tuple(file, r->line, message));
    }
    py::object error = py::reinterpret_borrow<py::object>(gErrorType)(text);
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
        try {
            if (thrown) std::rethrow_exception(thrown);
        } catch (QuorException* e) {
            std::unique_ptr<QuorException> owned(e);
            raiseError(*owned);
        }
    });
}

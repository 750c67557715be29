// The module `halvane`: the attribute tree, its files, its text form and its JSON.
#include <pybind11/pybind11.h>

#include "python/Conversions.h"
#include "python/Errors.h"
#include "python/JsonBinding.h"
#include "python/TableBinding.h"
#include "python/UcsBinding.h"

using namespace halvane;

PYBIND11_MODULE(halvane, module) {
    module.doc() = "Attribute files: RBF, the text form and JSON, as the halvane tool converts them.";
    bindErrors(module);
    bindFloat32(module);
    bindTable(module);
    bindUcsFile(module);
    bindConversions(module);
    bindJson(module);
    module.attr("__version__") = HALVANE_PYTHON_VERSION;
}

/*
 * Binds the Python functions that turn trees into RBF bytes or text and back. RBF bytes are the
 * common form between the two sides: text conversion in either direction goes through them, held
 * in in-memory files, so a tree passed to the text writer is first serialised and text read in
 * becomes RBF before it becomes a tree. Loading and dumping skip the text step and differ only in
 * whether the bytes come from an argument or a path. Arguments are checked here and turned into
 * the settings records that the converters take.
 */
#include "python/Conversions.h"

#include <string>

#include "halvane/MemoryFile.h"
#include "halvane/UcsFile.h"
#include "python/Bytes.h"
#include "python/Instances.h"
#include "python/Table.h"
#include "python/TreeRead.h"
#include "python/TreeWrite.h"
#include "textin/ConvertTextToRbf.h"
#include "textout/ConvertRbfToText.h"

namespace halvane {

namespace py = pybind11;

namespace {

RbfWriteSettings layoutArgument(bool cache, const std::string& layout) {
    if (layout != "normal" && layout != "canonical")
        throw py::value_error("layout must be \"normal\" or \"canonical\", not \"" + layout + "\"");
    // The check above leaves two possible names, so whatever is not "canonical" here is "normal";
    // a new layout name has to be added in both places.
    return {cache, layout == "canonical" ? RbfLayout::Canonical : RbfLayout::Normal};
}

// One character below 256, or one byte: the byte drawn as the indent guide.
uint8_t separatorArgument(py::handle separator) {
    PyObject* object = separator.ptr();
    // The code point itself becomes the byte, not its UTF-8 form: "é" (U+00E9) gives the single
    // byte 0xE9, and "€" (U+20AC) is refused. The length is tested first, so an empty str is not
    // indexed.
    if (PyUnicode_Check(object) && PyUnicode_GetLength(object) == 1 && PyUnicode_ReadChar(object, 0) < 256)
        return static_cast<uint8_t>(PyUnicode_ReadChar(object, 0));
    if (PyBytes_Check(object) && PyBytes_GET_SIZE(object) == 1)
        return static_cast<uint8_t>(PyBytes_AS_STRING(object)[0]);
    throw py::value_error("the separator must be one character below 256, or one byte");
}

py::bytes toText(py::handle tree, bool sort, py::handle separator, bool exact, py::handle ucs, int32_t threshold) {
    TextWriterSettings settings;
    settings.separator = separatorArgument(separator);
    settings.sortValues = sort;
    settings.exactFloats = exact;
    // A borrowed pointer into the Python object, which the caller's argument keeps alive for the
    // length of the call; None becomes a null pointer.
    settings.ucsFile = ucs.is_none() ? nullptr : &initialised<UcsFile>(ucs);
    settings.ucsThreshold = threshold;
    std::string rbf = writeRbf(initialised<Table>(tree), {});
    MemoryFile input(rbf), output;
    convertRbfToText(&input, &output, settings);
    return py::bytes(output.written());
}

py::object fromText(py::handle text, bool exact) {
    std::string bytes = bytesArgument(text, true);
    ToRbfSettings settings;
    settings.exactFloats = exact;
    MemoryFile input(bytes), output;
    convertTextToRbf(&input, &output, settings);
    // False leaves the entries in the order the converter wrote them, not sorted by key.
    return readRbf(output.written(), false);
}

}  // namespace

void bindConversions(py::module_& module) {
    module.def(
        "load", [](py::handle path, bool sort) { return readRbf(readWholeFile(path), sort); }, py::arg("path"),
        py::kw_only(), py::arg("sort") = kSortByDefault,
        "The tree of the RBF file at `path`, entries in file order (by key with sort=True).");
    // Unlike from_text, a str is refused with a TypeError.
    module.def(
        "loads", [](py::handle data, bool sort) { return readRbf(bytesArgument(data, false), sort); }, py::arg("data"),
        py::kw_only(), py::arg("sort") = kSortByDefault, "The tree of RBF bytes.");
    module.def(
        "dumps",
        [](py::handle tree, bool cache, const std::string& layout) {
            return py::bytes(writeRbf(initialised<Table>(tree), layoutArgument(cache, layout)));
        },
        py::arg("tree"), py::kw_only(), py::arg("cache") = true, py::arg("layout") = "normal",
        "The RBF bytes of `tree`, as the tool writes them (cache=False is its -c, layout=\"canonical\" its -R).");
    module.def(
        "dump",
        [](py::handle object, py::handle path, bool cache, const std::string& layout) {
            const Table& tree = initialised<Table>(object);
            // Both arguments are worked out before the file is opened for replacement, so a bad
            // layout or a failure in writeRbf leaves an existing file as it was.
            writeWholeFile(path, writeRbf(tree, layoutArgument(cache, layout)));
        },
        py::arg("tree"), py::arg("path"), py::kw_only(), py::arg("cache") = true, py::arg("layout") = "normal",
        "Writes `tree` as RBF to `path`; the file is opened only once the whole tree is written in memory.");
    module.def("to_text", &toText, py::arg("tree"), py::kw_only(), py::arg("sort") = kSortByDefault,
               py::arg("separator") = "|", py::arg("exact") = false, py::arg("ucs") = py::none(),
               py::arg("ucs_threshold") = 100,
               "The text form of `tree`, byte for byte the tool's: entries in tree order (sorted by key with "
               "sort=True, as the tool writes them without -s).");
    module.def("from_text", &fromText, py::arg("text"), py::kw_only(), py::arg("exact") = false,
               "The tree of text (bytes, or a str encoded as UTF-8), read as the tool reads it.");
}

}  // namespace halvane

#include "python/JsonBinding.h"

#include <bit>
#include <cmath>
#include <string>

#include "halvane/MemoryFile.h"
#include "json/ConvertJsonToRbf.h"
#include "json/ConvertRbfToJson.h"
#include "python/Bytes.h"
#include "python/Conversions.h"
#include "python/Instances.h"
#include "python/Table.h"
#include "python/TreeRead.h"
#include "python/TreeWrite.h"
#include "python/Values.h"

namespace halvane {

namespace py = pybind11;

namespace {

// A dict whose items() are the entries of one table, a key as often as it
// has entries: json's encoders, the C one and the Python one, take an
// object's members from items() and so write every entry, in order. The
// dict itself holds the entries too (the last of a repeated key), so that
// it is empty only when the table is. Made once, owned by the module.
PyObject* gJsonObjectType = nullptr;

py::object makeJsonObjectType() {
    py::dict members;
    members["__slots__"] = py::make_tuple("_entries");
    members["__module__"] = "halvane";
    members["__doc__"] = "A table as json_default gives it to the json module: items() are its entries in order.";
    py::object type = py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(&PyType_Type))(
        "JsonObject", py::make_tuple(py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(&PyDict_Type))),
        members);
    type.attr("items") =
        py::cpp_function([](py::handle self) { return self.attr("_entries"); }, py::name("items"), py::is_method(type));
    return type;
}

// A float as the tool's JSON holds it: a number when it has a fraction, else
// a typed float, {"@float": the number} for a whole number and the words
// "-0", "inf", "-inf" and "nan" for those that no JSON number keeps. A
// number is the float's exact value, which reads back to the same 32 bits.
py::object jsonFloat(Float32 bits) {
    float value = std::bit_cast<float>(bits.bits);
    if (std::isfinite(value) && std::trunc(value) != value) return py::float_(value);
    py::object payload = py::float_(value);
    if (std::isnan(value))
        payload = py::str("nan");
    else if (std::isinf(value))
        payload = py::str(value < 0 ? "-inf" : "inf");
    else if (value == 0 && std::signbit(value))
        payload = py::str("-0");
    py::dict typed;
    typed["@float"] = payload;
    return typed;
}

py::object jsonValue(const Value& value) {
    switch (value.index()) {
        case 0: return textToPython(std::get<0>(value));
        case 3: return jsonFloat(std::get<3>(value));
        default: return valueToPython(value);  // bool, int and Table (which json hands back here)
    }
}

// A key that starts with '@' gets one more, so that "@float" alone marks a
// typed float.
py::str jsonKey(const std::string& key) { return textToPython(key.starts_with('@') ? "@" + key : key); }

py::object jsonTable(const Table& table) {
    py::list entries;
    py::dict members;
    for (size_t i = 0; i < table.entries().size(); ++i) {
        const Entry& e = table.entries()[i];
        py::str key = jsonKey(e.key);
        py::object value = jsonValue(e.value);
        entries.append(py::make_tuple(key, value));
        members[key] = value;
    }
    py::object object = py::reinterpret_borrow<py::object>(gJsonObjectType)(members);
    object.attr("_entries") = entries;
    return object;
}

py::object jsonDefault(py::handle value) {
    if (py::isinstance<Table>(value)) return jsonTable(initialised<Table>(value));
    if (py::isinstance<Float32>(value)) return jsonFloat(initialised<Float32>(value));
    throw py::type_error("Object of type " + py::str(py::type::of(value).attr("__name__")).cast<std::string>() +
                         " is not JSON serializable");
}

py::str toJson(py::handle tree, bool sort) {
    std::string rbf = writeRbf(initialised<Table>(tree), {});
    MemoryFile input(rbf), output;
    convertRbfToJson(&input, &output, JsonWriterSettings{sort});
    return py::str(output.written());
}

py::object fromJson(py::handle text) {
    std::string bytes = bytesArgument(text, true);
    MemoryFile input(bytes), output;
    convertJsonToRbf(&input, &output);
    return readRbf(output.written(), false);
}

}  // namespace

void bindJson(py::module_& module) {
    gJsonObjectType = makeJsonObjectType().release().ptr();
    module.def("to_json", &toJson, py::arg("tree"), py::kw_only(), py::arg("sort") = kSortByDefault,
               "The tool's JSON for `tree`, as a str whose UTF-8 is the tool's bytes: entries in tree order (sorted "
               "by key with sort=True, as the tool writes them without -s).");
    module.def("from_json", &fromJson, py::arg("text"),
               "The tree of JSON (a str, or bytes holding UTF-8), read as the tool reads it.");
    module.def("json_default", &jsonDefault, py::arg("value"),
               "For json.dump(s)'s `default`: a Table as an object of its entries, with the tool's mapping of "
               "floats and keys; a Float32 as a float. Anything else is a TypeError, as json expects.");
}

}  // namespace halvane

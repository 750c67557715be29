#include "python/TableBinding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "python/Table.h"
#include "python/Values.h"

namespace py = pybind11;

namespace {

Entry* findFirst(Table& table, const std::string& key) {
    auto it = std::find_if(table.entries.begin(), table.entries.end(), [&](const Entry& e) { return e.key == key; });
    return it == table.entries.end() ? nullptr : &*it;
}

// A key that is not a str is in no table, as in a dict.
Entry* findFirst(Table& table, py::handle key) {
    if (!PyUnicode_Check(key.ptr())) return nullptr;
    return findFirst(table, keyFromPython(key));
}

// From a mapping (its items in its order) or from an iterable of (key, value)
// pairs, which may repeat a key.
Table makeTable(py::handle source) {
    Table table;
    py::object pairs =
        py::hasattr(source, "keys") ? source.attr("items")() : py::reinterpret_borrow<py::object>(source);
    for (py::handle item : py::iter(pairs)) {
        if (!PySequence_Check(item.ptr()) || PyUnicode_Check(item.ptr()) || py::len(item) != 2)
            throw py::value_error("a Table is made from a mapping or from (key, value) pairs");
        py::sequence pair = py::reinterpret_borrow<py::sequence>(item);
        table.entries.push_back({keyFromPython(pair[0]), valueFromPython(pair[1])});
    }
    return table;
}

bool sameValue(const Value& a, const Value& b) {
    if (a.index() != b.index()) return false;
    if (a.index() != 2) return a == b;
    int equal = PyObject_RichCompareBool(std::get<2>(a).ptr(), std::get<2>(b).ptr(), Py_EQ);
    if (equal < 0) throw py::error_already_set();
    return equal == 1;
}

bool sameTable(const Table& a, const Table& b) {
    if (a.entries.size() != b.entries.size()) return false;
    for (size_t i = 0; i < a.entries.size(); ++i) {
        if (a.entries[i].key != b.entries[i].key || !sameValue(a.entries[i].value, b.entries[i].value)) return false;
    }
    return true;
}

std::string tableRepr(const Table& table) {
    if (table.entries.empty()) return "Table()";
    std::string text = "Table([";
    for (const Entry& e : table.entries) {
        if (&e != &table.entries.front()) text += ", ";
        text += "(" + py::repr(keyToPython(e.key)).cast<std::string>() + ", " +
                py::repr(valueToPython(e.value)).cast<std::string>() + ")";
    }
    return text + "])";
}

py::list keyList(const Table& table) {
    py::list keys;
    for (const Entry& e : table.entries) keys.append(keyToPython(e.key));
    return keys;
}

}  // namespace

void bindTable(py::module_& module) {
    py::class_<Table>(module, "Table",
                      "A table of an attribute tree: entries in order, duplicate keys kept. Indexing reads and "
                      "replaces the first entry with a key; append() adds another.")
        .def(py::init<>())
        .def(py::init(&makeTable), py::arg("entries"))
        .def("__len__", [](const Table& t) { return t.entries.size(); })
        .def("__contains__", [](Table& t, py::handle key) { return findFirst(t, key) != nullptr; })
        .def("__getitem__",
             [](Table& t, py::handle key) {
                 Entry* e = findFirst(t, key);
                 if (!e) throw py::key_error(py::repr(key).cast<std::string>());
                 return valueToPython(e->value);
             })
        .def("__setitem__",
             [](Table& t, py::handle key, py::handle value) {
                 std::string bytes = keyFromPython(key);
                 Value v = valueFromPython(value);
                 if (Entry* e = findFirst(t, bytes))
                     e->value = std::move(v);
                 else
                     t.entries.push_back({std::move(bytes), std::move(v)});
             })
        .def("__delitem__",
             [](Table& t, py::handle key) {
                 std::string bytes = keyFromPython(key);
                 auto removed = std::erase_if(t.entries, [&](const Entry& e) { return e.key == bytes; });
                 if (removed == 0) throw py::key_error(py::repr(key).cast<std::string>());
             })
        .def(
            "get",
            [](Table& t, py::handle key, py::object fallback) {
                Entry* e = findFirst(t, key);
                return e ? valueToPython(e->value) : fallback;
            },
            py::arg("key"), py::arg("default") = py::none())
        .def(
            "append",
            [](Table& t, py::handle key, py::handle value) {
                t.entries.push_back({keyFromPython(key), valueFromPython(value)});
            },
            py::arg("key"), py::arg("value"), "Adds an entry after the others, even when the key is already there.")
        .def("keys", &keyList, "The keys in order, a key as often as it has entries.")
        .def("values",
             [](const Table& t) {
                 py::list values;
                 for (const Entry& e : t.entries) values.append(valueToPython(e.value));
                 return values;
             })
        .def("items",
             [](const Table& t) {
                 py::list items;
                 for (const Entry& e : t.entries)
                     items.append(py::make_tuple(keyToPython(e.key), valueToPython(e.value)));
                 return items;
             })
        .def("__iter__", [](const Table& t) { return py::iter(keyList(t)); })
        .def("__eq__",
             [](const Table& a, py::handle b) -> py::object {
                 if (!py::isinstance<Table>(b)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
                 return py::bool_(sameTable(a, b.cast<const Table&>()));
             })
        .def("__repr__", &tableRepr);
}

void bindFloat32(py::module_& module) {
    py::class_<Float32>(module, "Float32",
                        "A float by its 32 bits, for values a Python float cannot carry (NaN payloads). Stored "
                        "into a Table as these bits exactly.")
        .def(py::init([](double value) { return nearestFloat32(value); }), py::arg("value"))
        .def_static(
            "from_bits", [](uint32_t bits) { return Float32{bits}; }, py::arg("bits"))
        .def_property_readonly("bits", [](const Float32& f) { return f.bits; })
        .def("__float__", &widen)
        .def("__eq__",
             [](const Float32& a, py::handle b) -> py::object {
                 if (!py::isinstance<Float32>(b)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
                 return py::bool_(a == b.cast<Float32>());
             })
        .def("__hash__", [](const Float32& f) { return f.bits; })
        .def("__repr__", [](const Float32& f) {
            double value = widen(f);
            if (std::isfinite(value)) return "Float32(" + py::repr(py::float_(value)).cast<std::string>() + ")";
            char bits[11];
            std::snprintf(bits, sizeof bits, "0x%08X", f.bits);
            return std::string("Float32.from_bits(") + bits + ")";
        });
}

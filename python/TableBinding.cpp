/*
 * Gives Python the Table and Float32 classes. Keys and values are converted on the way in and out,
 * lookups go to the first entry with a key, and the listing methods walk the entries in order.
 * Entries that hold a nested Table also involve the garbage collector: each path that stores one
 * calls a tracking function, because tables can form cycles. Values may run Python code when they
 * are compared, printed or released, so the order of steps around those points matters.
 */
#include "python/TableBinding.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "python/Instances.h"
#include "python/Table.h"
#include "python/TableType.h"
#include "python/Values.h"

namespace halvane {

namespace py = pybind11;

namespace {

// A key that is not a str is in no table, as in a dict.
Entry* findFirst(Table& table, py::handle key) {
    if (!PyUnicode_Check(key.ptr())) return nullptr;
    return table.findFirst(keyFromPython(key));
}

// From a mapping (its items in its order) or from an iterable of (key, value)
// pairs, which may repeat a key.
Table makeTable(py::handle source) {
    std::vector<Entry> entries;
    // A Table has `keys` too, so one can be made from another: the entries are new, but a nested
    // Table is shared between both.
    py::object pairs =
        py::hasattr(source, "keys") ? source.attr("items")() : py::reinterpret_borrow<py::object>(source);
    for (py::handle item : py::iter(pairs)) {
        // A str is a sequence as well, so without its own test "ab" would pass as the key "a" with
        // the value "b".
        if (!PySequence_Check(item.ptr()) || PyUnicode_Check(item.ptr()) || py::len(item) != 2)
            throw py::value_error("a Table is made from a mapping or from (key, value) pairs");
        py::sequence pair = py::reinterpret_borrow<py::sequence>(item);
        entries.push_back({keyFromPython(pair[0]), valueFromPython(pair[1])});
        // The walk in trackTree stops at a tracked table and relies on those below it being
        // tracked already. A child that came untracked from a file therefore has its own tree
        // tracked before the new Table holds it.
        if (entries.back().value.index() == kTableValue)
            trackBelowNew(std::get<kTableValue>(entries.back().value).ptr());
    }
    return Table(std::move(entries));
}

// Comparing nested tables runs Python code, which may change either table:
// the loops look at the sizes again at each entry, and the tables compared
// are held while they are compared.
bool sameValue(const Value& a, const Value& b) {
    // The kinds must agree, so True, 1 and 1.0 are three different values here, although Python
    // calls them equal.
    if (a.index() != b.index()) return false;
    // Floats compare by their bits: a NaN equals a NaN with the same payload, and 0.0 differs from
    // -0.0.
    if (a.index() != kTableValue) return a == b;
    py::object x = std::get<kTableValue>(a), y = std::get<kTableValue>(b);
    int equal = PyObject_RichCompareBool(x.ptr(), y.ptr(), Py_EQ);
    if (equal < 0) throw py::error_already_set();
    return equal == 1;
}

bool sameTable(const Table& a, const Table& b) {
    if (a.entries().size() != b.entries().size()) return false;
    for (size_t i = 0; i < a.entries().size() && i < b.entries().size(); ++i) {
        if (a.entries()[i].key != b.entries()[i].key || !sameValue(a.entries()[i].value, b.entries()[i].value))
            return false;
    }
    // A nested comparison may have shortened a table and ended the loop early, so the sizes must
    // still agree at the end.
    return a.entries().size() == b.entries().size();
}

// Written as the constructor takes it: one entry `a` with the value 1 gives Table([('a', 1)]), and
// repeated keys stay visible.
std::string tableRepr(Table& table) {
    if (table.entries().empty()) return "Table()";
    std::string text = "Table([";
    for (size_t i = 0; i < table.entries().size(); ++i) {
        if (i != 0) text += ", ";
        // Key and value become objects of their own before either repr runs, so nothing points
        // into the entries if that code changes the table.
        py::str key = textToPython(table.entries()[i].key);
        py::object value = valueToPython(table.entries()[i].value);
        text += "(" + py::repr(key).cast<std::string>() + ", " + py::repr(value).cast<std::string>() + ")";
    }
    return text + "])";
}

// The keys, values or (key, value) pairs of every entry in order.
template <class Make>
py::list listOf(const Table& table, Make make) {
    py::list list;
    for (size_t i = 0; i < table.entries().size(); ++i) list.append(make(table.entries()[i]));
    return list;
}

// A new list each time. __iter__ walks such a list, so a loop over a table can add or delete
// entries without disturbing its own iteration.
py::list keyList(Table& table) {
    return listOf(table, [](const Entry& e) { return textToPython(e.key); });
}

}  // namespace

void bindTable(py::module_& module) {
    // The type setup adds the collector's traverse and clear functions. __setitem__ and append
    // take `self` as a handle, not through method(), because tracking needs the Python object as
    // well as the Table inside it.
    py::class_<Table>(module, "Table",
                      "A table of an attribute tree: entries in order, duplicate keys kept. Indexing reads and "
                      "replaces the first entry with a key; append() adds another.",
                      py::custom_type_setup(&setUpTableType))
        .def(py::init<>())
        .def(py::init(&makeTable), py::arg("entries"))
        .def("__len__", method(+[](Table& t) { return t.entries().size(); }))
        .def("__contains__", method(+[](Table& t, py::handle key) { return findFirst(t, key) != nullptr; }))
        .def("__getitem__", method(+[](Table& t, py::handle key) {
                 Entry* e = findFirst(t, key);
                 if (!e) throw py::key_error(py::repr(key).cast<std::string>());
                 return valueToPython(e->value);
             }))
        .def("__setitem__",
             [](py::handle self, py::handle key, py::handle value) {
                 Table& t = initialised<Table>(self);
                 // Both conversions can raise, so they come before the table is touched, and a
                 // refused key or value leaves it as it was.
                 std::string bytes = keyFromPython(key);
                 Value v = valueFromPython(value);
                 // Read before `v` is moved from. The pointer owns nothing; the caller's `value`
                 // argument keeps the child alive until tracking is done.
                 PyObject* child = v.index() == kTableValue ? std::get<kTableValue>(v).ptr() : nullptr;
                 // Holds the replaced value until the function ends. Releasing it may free a whole
                 // tree and run Python code, which must not happen while the entry is being
                 // changed.
                 Value old;
                 if (Entry* e = t.findFirst(bytes))
                     old = t.replace(*e, std::move(v));
                 else
                     t.append({std::move(bytes), std::move(v)});
                 // Must follow the store: an untracked parent is walked from itself and becomes
                 // tracked because it now holds a table, while a tracked one needs only the
                 // child's tree walked.
                 if (child) trackAfterAdding(self.ptr(), child);
             })
        .def("__delitem__", method(+[](Table& t, py::handle key) {
                 // Removes every entry with the key, not just the first, and an empty result means
                 // there was none. A key that is not a str raises TypeError here, whereas indexing
                 // with it raises KeyError.
                 if (t.eraseAll(keyFromPython(key)).empty()) throw py::key_error(py::repr(key).cast<std::string>());
             }))
        .def("get", method(+[](Table& t, py::handle key, py::object fallback) {
                 Entry* e = findFirst(t, key);
                 return e ? valueToPython(e->value) : fallback;
             }),
             py::arg("key"), py::arg("default") = py::none())
        .def("raw", method(+[](Table& t, py::handle key) {
                 Entry* e = findFirst(t, key);
                 if (!e) throw py::key_error(py::repr(key).cast<std::string>());
                 if (e->value.index() != 0)
                     throw py::type_error("the value of " + py::repr(key).cast<std::string>() + " is not a string");
                 return py::bytes(std::get<0>(e->value));
             }),
             py::arg("key"), "The bytes of the string that is the value of the first entry with `key`, as in the file.")
        .def(
            "append",
            [](py::handle self, py::handle key, py::handle value) {
                Table& t = initialised<Table>(self);
                Entry entry{keyFromPython(key), valueFromPython(value)};
                PyObject* child =
                    entry.value.index() == kTableValue ? std::get<kTableValue>(entry.value).ptr() : nullptr;
                t.append(std::move(entry));
                if (child) trackAfterAdding(self.ptr(), child);
            },
            py::arg("key"), py::arg("value"), "Adds an entry after the others, even when the key is already there.")
        .def("keys", method(&keyList), "The keys in order, a key as often as it has entries.")
        .def("values",
             method(+[](Table& t) { return listOf(t, [](const Entry& e) { return valueToPython(e.value); }); }))
        .def("items", method(+[](Table& t) {
                 return listOf(
                     t, [](const Entry& e) { return py::make_tuple(textToPython(e.key), valueToPython(e.value)); });
             }))
        .def("__iter__", method(+[](Table& t) { return py::iter(keyList(t)); }))
        .def("__eq__", method(+[](Table& a, py::handle b) -> py::object {
                 // NotImplemented lets Python ask the other operand and then fall back to
                 // identity, so comparing with another type gives False, not an error.
                 if (!py::isinstance<Table>(b)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
                 return py::bool_(sameTable(a, initialised<Table>(b)));
             }))
        .def("__repr__", method(&tableRepr));
}

void bindFloat32(py::module_& module) {
    py::class_<Float32>(module, "Float32",
                        "A float by its 32 bits, for values a Python float cannot carry (NaN payloads). Stored "
                        "into a Table as these bits exactly.")
        .def(py::init([](double value) { return nearestFloat32(value); }), py::arg("value"))
        .def_static(
            "from_bits", [](uint32_t bits) { return Float32{bits}; }, py::arg("bits"))
        .def_property_readonly("bits", method(+[](Float32& f) { return f.bits; }))
        .def("__float__", method(+[](Float32& f) { return widen(f); }))
        .def("__eq__", method(+[](Float32& a, py::handle b) -> py::object {
                 if (!py::isinstance<Float32>(b)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
                 // __hash__ returns the same bits that are compared here, so equal values hash
                 // alike.
                 return py::bool_(a == initialised<Float32>(b));
             }))
        .def("__hash__", method(+[](Float32& f) { return f.bits; }))
        .def("__repr__", method(+[](Float32& f) {
                 double value = widen(f);
                 // Widening is exact, so the printed number rounds back to the same bits.
                 // Infinities and NaNs are printed by their bits instead: positive infinity gives
                 // Float32.from_bits(0x7F800000).
                 if (std::isfinite(value)) return "Float32(" + py::repr(py::float_(value)).cast<std::string>() + ")";
                 // Room for "0x", eight digits and the closing null.
                 char bits[11];
                 std::snprintf(bits, sizeof bits, "0x%08X", f.bits);
                 return std::string("Float32.from_bits(") + bits + ")";
             }));
}

}  // namespace halvane

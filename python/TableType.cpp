#include "python/TableType.h"

#include <vector>

#include "python/Instances.h"
#include "python/Table.h"

namespace halvane {

namespace {

int traverseTable(PyObject* self, visitproc visit, void* arg) {
    Py_VISIT(Py_TYPE(self));
    Table* table = initialisedOrNull<Table>(self);
    if (!table) return 0;
    for (const Entry& e : table->entries())
        if (e.value.index() == kTableValue) Py_VISIT(std::get<kTableValue>(e.value).ptr());
    return 0;
}

int clearTable(PyObject* self) {
    if (Table* table = initialisedOrNull<Table>(self)) table->clear();
    return 0;
}

// Below the deferral depth this is pybind11's own deallocation; past it
// Python sets the table aside and frees it once the stack has unwound.
void deallocTable(PyObject* self) {
    PyObject_GC_UnTrack(self);
    Py_TRASHCAN_BEGIN(self, deallocTable);
    pybind11::detail::pybind11_object_dealloc(self);
    Py_TRASHCAN_END;
}

// Tracks `root` and the tables below it that hold a table, stopping at those
// already tracked, whose own tables are tracked by the rule. No Python code
// runs meanwhile, so the tables stay as they are.
void trackTree(PyObject* root) {
    if (PyObject_GC_IsTracked(root)) return;
    std::vector<PyObject*> pending{root};
    while (!pending.empty()) {
        PyObject* next = pending.back();
        pending.pop_back();
        Table* table = initialisedOrNull<Table>(next);
        if (!table || PyObject_GC_IsTracked(next)) continue;
        size_t before = pending.size();
        for (const Entry& e : table->entries())
            if (e.value.index() == kTableValue) pending.push_back(std::get<kTableValue>(e.value).ptr());
        if (pending.size() != before) PyObject_GC_Track(next);
    }
}

}  // namespace

void untrackReadTable(PyObject* table) { PyObject_GC_UnTrack(table); }

void trackAfterAdding(PyObject* parent, PyObject* child) { trackTree(PyObject_GC_IsTracked(parent) ? child : parent); }

void trackBelowNew(PyObject* child) { trackTree(child); }

void setUpTableType(PyHeapTypeObject* heapType) {
    PyTypeObject* type = &heapType->ht_type;
    type->tp_flags |= Py_TPFLAGS_HAVE_GC;
    type->tp_traverse = traverseTable;
    type->tp_clear = clearTable;
    type->tp_dealloc = deallocTable;
}

}  // namespace halvane

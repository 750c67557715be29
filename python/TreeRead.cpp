#include "python/TreeRead.h"

#include <memory>
#include <string_view>

#include "attrlib/ConverterRecords.h"
#include "attrlib/QuorException.h"
#include "attrlib/RbfAttributeFile.h"
#include "python/Table.h"

namespace py = pybind11;

namespace {

py::object readTable(IAttributeTable* view);

Value readValue(IAttributeValue* child) {
    switch (child->getType()) {
        case eAttributeString: {
            uint32_t length = 0;
            const char* bytes = child->getValueString(length);
            return std::string(bytes, length);
        }
        case eAttributeBoolean: return child->getValueBoolean();
        case eAttributeTable: {
            std::unique_ptr<IAttributeTable> table(child->getValueTable());
            return readTable(table.get());
        }
        case eAttributeFloat: return Float32{child->getRawValue()};
        case eAttributeInteger: return child->getValueInteger();
        default: {
            uint32_t length = 0;
            const char* key = child->getNameText(length);
            throw new QuorException(nullptr, u"The entry '%S' has the type code %lu, which has no Python value",
                                    std::string_view(key, length), child->getType());
        }
    }
}

py::object readTable(IAttributeTable* view) {
    Table table;
    uint32_t count = view->getChildCount();
    table.entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        std::unique_ptr<IAttributeValue> child(view->getChild(i));
        uint32_t length = 0;
        const char* key = child->getNameText(length);
        table.entries.push_back({std::string(key, length), readValue(child.get())});
    }
    return py::cast(std::move(table));
}

}  // namespace

py::object readRbf(IFile* file, bool sort) {
    RbfAttributeFile rbf;
    rbf.setSortValues(sort);
    try {
        rbf.load(file);
    } catch (QuorException* e) {
        throw new QuorException(kConverterSource, eLineRbfLoad, u"Cannot load input RBF", e);
    }
    std::unique_ptr<IAttributeTable> root(rbf.getRootTable());
    return readTable(root.get());
}

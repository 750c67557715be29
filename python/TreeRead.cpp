#include "python/TreeRead.h"

#include <memory>
#include <string_view>
#include <vector>

#include "attrlib/ConverterRecords.h"
#include "attrlib/MemoryFile.h"
#include "attrlib/QuorException.h"
#include "attrlib/RbfAttributeFile.h"
#include "python/Table.h"
#include "python/TableType.h"

namespace py = pybind11;

namespace {

// Builds the Tables, measuring each table's entries and each key and string
// before they are made, so a file past the bound is refused having built no
// more than the bound allows. The loader has bounded the depth of the
// recursion, and the measure cannot overflow: each step adds less than 2^40
// to a sum kept below 2^60.
class TreeReader {
public:
    explicit TreeReader(uint64_t fileSize)
        : fileSize_(fileSize), limit_(kPythonEntryMeasure * (kPythonEntriesBase + fileSize)) {}

    py::object readTable(IAttributeTable* view) {
        uint32_t count = view->getChildCount();
        measure(kPythonEntryMeasure * count);
        std::vector<Entry> entries;
        entries.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            std::unique_ptr<IAttributeValue> child(view->getChild(i));
            uint32_t length = 0;
            const char* key = child->getNameText(length);
            measure(length);
            entries.push_back({std::string(key, length), readValue(child.get())});
        }
        py::object made = py::cast(Table(std::move(entries)));
        untrackReadTable(made.ptr());
        return made;
    }

private:
    uint64_t fileSize_;
    uint64_t limit_;
    uint64_t measured_ = 0;

    // Refused as the tool refuses a file it cannot load.
    void measure(uint64_t bytes) {
        measured_ += bytes;
        if (measured_ <= limit_) return;
        throw new QuorException(kConverterSource, eLineRbfLoad, u"Cannot load input RBF",
                                new QuorException(nullptr,
                                                  u"the tree measures more than %lu bytes as Python tables (%lu for "
                                                  u"each entry, plus its key and string, a shared table counted for "
                                                  u"each parent), the most for a file of %lu bytes",
                                                  limit_, kPythonEntryMeasure, fileSize_));
    }

    Value readValue(IAttributeValue* child) {
        switch (child->getType()) {
            case eAttributeString: {
                uint32_t length = 0;
                const char* bytes = child->getValueString(length);
                measure(length);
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
};

}  // namespace

py::object readRbf(const std::string& bytes, bool sort) {
    MemoryFile file(bytes);
    RbfAttributeFile rbf;
    rbf.setSortValues(sort);
    try {
        rbf.load(&file);
    } catch (QuorException* e) {
        throw new QuorException(kConverterSource, eLineRbfLoad, u"Cannot load input RBF", e);
    }
    std::unique_ptr<IAttributeTable> root(rbf.getRootTable());
    return TreeReader(bytes.size()).readTable(root.get());
}

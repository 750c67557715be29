#include "python/TreeRead.h"

#include <memory>
#include <string_view>
#include <vector>

#include "convert/ConverterRecords.h"
#include "halvane/MemoryFile.h"
#include "halvane/QuorException.h"
#include "halvane/RbfAttributeFile.h"
#include "halvane/Replay.h"
#include "python/Table.h"
#include "python/TableType.h"

namespace halvane {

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

    struct ReadValue {
        TreeReader& reader;
        IAttributeValue& child;

        Value string(std::string_view bytes) {
            reader.measure(bytes.size());
            return std::string(bytes);
        }
        Value boolean(bool value) { return value; }
        Value table(IAttributeTable& inner) { return reader.readTable(&inner); }
        // The stored bits, NaN payloads included.
        Value floating(float) { return Float32{child.getRawValue()}; }
        Value integer(int32_t value) { return value; }
        [[noreturn]] Value unknown(uint32_t type) {
            throw new QuorException(nullptr, u"The entry '%S' has the type code %lu, which has no Python value",
                                    halvane::keyOf(child), type);
        }
    };

    Value readValue(IAttributeValue* child) { return halvane::visitValue(*child, ReadValue{*this, *child}); }
};

}  // namespace

py::object readRbf(const std::string& bytes, bool sort) {
    MemoryFile file(bytes);
    RbfAttributeFile rbf;
    loadConversionInput(rbf, &file, sort);
    std::unique_ptr<IAttributeTable> root(rbf.getRootTable());
    return TreeReader(bytes.size()).readTable(root.get());
}

}  // namespace halvane

// The table and value views that a loaded RBF file hands out. They read the
// loaded bytes directly; load() has checked every reference they follow.
#include <bit>
#include <iterator>

#include "RbfImage.h"
#include "Recycler.h"
#include "halvane/IAttributeTable.h"
#include "halvane/QuorException.h"

namespace halvane {

namespace {

// A walk reads each table's children in turn, each a data item somewhere
// in the file: that many ahead are asked for as it goes.
constexpr uint32_t kAhead = 8;

// The position in the list is the type number, so 3 gives "float"; numbers from 5 up give
// "unknown" instead of reading past the end.
const char* typeName(uint32_t type) {
    static const char* const names[] = {"string", "boolean", "table", "float", "integer"};
    return type < std::size(names) ? names[type] : "unknown";
}

// Holds just an item number and a reference, and looks everything up in the image at each call, so
// the image must outlive the view.
class RbfValueView final : public IAttributeValue {
public:
    RbfValueView(const RbfImage& image, uint32_t data) : image_(image), data_(data) {}

    // The block size is fixed at this class's own size, which holds because the class is final and
    // no larger object can be derived from it.
    static void* operator new(size_t) { return Recycler<sizeof(RbfValueView)>::take(); }
    static void operator delete(void* p) { Recycler<sizeof(RbfValueView)>::give(p); }

    // Goes from the item to its key number, then to the dictionary number that rbfPrepareKeys()
    // stored for that key.
    uint32_t getName() override { return image_.keyName[image_.dataKey(data_)]; }
    uint32_t getType() override { return image_.dataType(data_); }
    const char* getNameText(uint32_t& length) override {
        return image_.stringAt(image_.keyOffset(image_.dataKey(data_)), length);
    }
    uint32_t getRawValue() override { return image_.dataValue(data_); }
    uint32_t getDataNumber() override { return data_; }
    const char* getTypeName() override { return typeName(getType()); }

    uint32_t getValueTableNumber() override { return valueOf(eAttributeTable); }
    bool getValueBoolean() override { return valueOf(eAttributeBoolean) != 0; }
    // Each call makes a new view for the caller to delete; an item of another type throws before
    // one is made.
    IAttributeTable* getValueTable() override { return rbfMakeTable(image_, valueOf(eAttributeTable)); }
    float getValueFloat() override { return std::bit_cast<float>(valueOf(eAttributeFloat)); }
    int32_t getValueInteger() override { return static_cast<int32_t>(valueOf(eAttributeInteger)); }
    const char* getValueString(uint32_t& length) override { return image_.stringAt(valueOf(eAttributeString), length); }

private:
    // The typed getters pass through here, so asking an integer item for a float throws instead of
    // returning its bits as a float. getRawValue() skips the check.
    uint32_t valueOf(uint32_t wanted) {
        uint32_t type = image_.dataType(data_);
        if (type != wanted)
            throw new QuorException(nullptr, u"data item %lu is of type %S, not %S", data_, typeName(type),
                                    typeName(wanted));
        return image_.dataValue(data_);
    }

    const RbfImage& image_;
    uint32_t data_;
};

class RbfTableView final : public IAttributeTable {
public:
    RbfTableView(const RbfImage& image, uint32_t table)
        : image_(image), table_(table), count_(image.childCount(table)) {
        // An empty table keeps children_ null, which is harmless because getChild() then refuses
        // every index.
        if (count_ == 0) return;
        children_ = image.order + image.firstChild(table);
        // A single child is in order already, so it is read from the shared run without a copy.
        if (image.viewsSort && count_ > 1) {
            own_.assign(children_, children_ + count_);
            RbfSortScratch scratch;
            rbfSortRun(image, own_.data(), count_, scratch);
            children_ = own_.data();
        }
        // Asks for children 0 to 7; getChild() carries on from there, one further item for each
        // child handed out.
        for (uint32_t i = 0; i < count_ && i < kAhead; ++i) image.prefetchData(children_[i]);
    }

    static void* operator new(size_t) { return Recycler<sizeof(RbfTableView)>::take(); }
    static void operator delete(void* p) { Recycler<sizeof(RbfTableView)>::give(p); }

    uint32_t getChildCount() override { return count_; }
    IAttributeValue* getChild(uint32_t index) override {
        if (index >= count_)
            throw new QuorException(nullptr, u"table %lu has %lu children, so no child %lu", table_, count_, index);
        // With 20 children, child 0 asks for item 8 and child 11 for item 19; from child 12 on
        // nothing is left to ask for.
        if (index + kAhead < count_) image_.prefetchData(children_[index + kAhead]);
        return new RbfValueView(image_, children_[index]);
    }
    uint32_t getTableNumber() override { return table_; }

private:
    const RbfImage& image_;
    uint32_t table_;
    uint32_t count_;
    const uint32_t* children_ = nullptr;
    // Only when this table's run overlaps another's: its own sorted copy.
    std::vector<uint32_t> own_;
};

}  // namespace

IAttributeTable* rbfMakeTable(const RbfImage& image, uint32_t table) { return new RbfTableView(image, table); }

}  // namespace halvane

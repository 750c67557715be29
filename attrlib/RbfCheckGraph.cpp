// The check of the table graph: finding cycles and measuring, bottom-up, how
// deep each table nests, how many entries a full walk of it visits and how
// much text they make. Files in either layout take one pass in table order;
// others, and any file with a fault, a depth-first walk without recursion
// that visits each table once.
#include <algorithm>

#include "RbfImage.h"
#include "halvane/IAttributeTable.h"
#include "halvane/QuorException.h"
#include "halvane/RbfLimits.h"

namespace halvane {

namespace {

enum : uint8_t { kUnseen = 0, kOpen = 1, kDone = 2 };

// Data items of a table asked for ahead of its walk.
constexpr uint32_t kAhead = 16;

struct Frame {
    uint32_t table;
    uint32_t next;  // index entry to look at next
    uint32_t end;
    uint32_t height;     // levels below this table seen so far, itself included
    uint64_t expansion;  // entries a full walk visits, so far
    uint64_t text;       // their text measure (RbfLimits.h), so far
};

class GraphCheck {
public:
    explicit GraphCheck(const RbfImage& image) : image_(image), listedLimit_(rbfListedLimit(image.size)) {
        measure_.assignZeroed(image.tables);
        stack_.reserve(kRbfMaxDepth);
    }

    // The root first, so that the bounds are reported as seen from it; then
    // every other table, so that no cycle goes unnoticed.
    void run() {
        if (passesInTableOrder()) return;
        static_assert(kUnseen == 0);
        state_.assignZeroed(image_.tables);
        walkFrom(image_.root);
        for (uint32_t t = 0; t < image_.tables; ++t)
            if (state_[t] == kUnseen) walkFrom(t);
    }

private:
    // Both layouts number tables so that each table's children come before it
    // (normal: the root is the last table) or after it (canonical: the root
    // is the first). Then one pass over the tables in that order measures
    // each from its children's measures, reading the index in order rather
    // than following it at random as the walk does. A file the pass accepts,
    // the walk would accept too: every bound is on a sum that only grows, and
    // tables that each hold only earlier (or only later) tables form no
    // cycle. The pass gives up at the first table that breaks the order or a
    // bound; the walk then runs, and accepts the file or words its fault.
    bool passesInTableOrder() {
        uint32_t tables = image_.tables;
        bool upward = image_.root == tables - 1;
        if (!upward && image_.root != 0) return false;
        uint64_t listed = 0;
        for (uint32_t n = 0; n < tables; ++n) {
            uint32_t t = upward ? n : tables - 1 - n;
            uint32_t count = image_.childCount(t);
            listed += count;
            if (listed > listedLimit_) return false;
            uint32_t first = image_.firstChild(t);
            uint32_t height = 1;
            uint64_t expansion = count, text = 0;
            for (uint32_t i = first; i < first + count; ++i) {
                uint32_t ahead = upward ? i + kAhead : i - kAhead;
                if (ahead < image_.indexes) image_.prefetchData(image_.indexEntry(ahead));
                uint32_t d = image_.indexEntry(i);
                text += entryText(d);
                if (image_.dataType(d) == eAttributeTable) {
                    uint32_t child = image_.dataValue(d);
                    if (upward ? child >= t : child <= t) return false;
                    height = std::max(height, measure_[child].height + 1u);
                    expansion += measure_[child].expansion;
                    if (expansion > kRbfExpansionCap) return false;
                    text += measure_[child].text + kRbfTextPerLevel * measure_[child].expansion;
                }
                if (text > kRbfTextCap) return false;
            }
            if (height > kRbfMaxDepth) return false;
            measure_[t] = Measure{text, static_cast<uint32_t>(expansion), static_cast<uint16_t>(height)};
        }
        return true;
    }

    void walkFrom(uint32_t start) {
        start_ = start;
        open(start, 0);
        while (!stack_.empty()) {
            Frame& f = stack_.back();
            if (f.next == f.end) {
                close();
                continue;
            }
            uint32_t i = f.next++;
            uint32_t d = image_.indexEntry(i);
            f.text += entryText(d);
            checkText(f);
            if (image_.dataType(d) != eAttributeTable) continue;
            uint32_t child = image_.dataValue(d);
            if (state_[child] == kOpen) cycle(child, d);
            if (state_[child] == kDone)
                addChild(child, d);
            else
                open(child, d);
        }
    }

    void open(uint32_t t, uint32_t viaData) {
        if (stack_.size() == kRbfMaxDepth) tooDeep(t, viaData);
        uint32_t count = image_.childCount(t);
        listed_ += count;
        if (listed_ > listedLimit_)
            throw new QuorException(nullptr,
                                    u"the tables list more than %lu children in all (reached at table %lu), the "
                                    u"limit for a file of %lu bytes",
                                    listedLimit_, t, image_.size);
        state_[t] = kOpen;
        uint32_t first = image_.firstChild(t);
        for (uint32_t i = first; i < first + std::min(count, kAhead); ++i) image_.prefetchData(image_.indexEntry(i));
        stack_.push_back(Frame{t, first, first + count, 1, count, 0});
        checkExpansion(stack_.back());
    }

    void close() {
        Frame f = stack_.back();
        stack_.pop_back();
        state_[f.table] = kDone;
        measure_[f.table] = Measure{f.text, static_cast<uint32_t>(f.expansion), static_cast<uint16_t>(f.height)};
        if (!stack_.empty()) {
            Frame& parent = stack_.back();
            parent.height = std::max(parent.height, f.height + 1);
            parent.expansion += f.expansion;
            checkExpansion(parent);
            parent.text += f.text + kRbfTextPerLevel * f.expansion;
            checkText(parent);
        }
    }

    void addChild(uint32_t child, uint32_t viaData) {
        if (stack_.size() + measure_[child].height > kRbfMaxDepth) tooDeep(child, viaData);
        Frame& f = stack_.back();
        f.height = std::max(f.height, measure_[child].height + 1u);
        f.expansion += measure_[child].expansion;
        checkExpansion(f);
        f.text += measure_[child].text + kRbfTextPerLevel * measure_[child].expansion;
        checkText(f);
    }

    // The measure of one entry one level below its table.
    uint64_t entryText(uint32_t d) const {
        uint32_t keyLength, valueLength = 0;
        image_.stringAt(image_.keyOffset(image_.dataKey(d)), keyLength);
        if (image_.dataType(d) == eAttributeString) image_.stringAt(image_.dataValue(d), valueLength);
        return kRbfTextPerEntry + kRbfTextPerLevel + 2 * uint64_t(keyLength) + 2 * uint64_t(valueLength);
    }

    // Every table's expansion is kept at or below the limit, so the sums
    // above, each of a bounded count of such terms, cannot overflow.
    void checkExpansion(const Frame& f) {
        if (f.expansion > kRbfExpansionCap)
            throw new QuorException(nullptr,
                                    u"table %lu expands to more than %lu entries when walked in full, the limit for "
                                    u"any RBF file",
                                    f.table, kRbfExpansionCap);
    }

    // Every term added is below 2^48 (a table's own measure is kept within the
    // limit), and every sum is checked at once, so none can overflow.
    void checkText(const Frame& f) {
        if (f.text > kRbfTextCap)
            throw new QuorException(nullptr,
                                    u"table %lu stands for more than %lu bytes of text when written in full, the "
                                    u"limit for any RBF file",
                                    f.table, kRbfTextCap);
    }

    [[noreturn]] void cycle(uint32_t child, uint32_t viaData) {
        if (child == stack_.back().table)
            throw new QuorException(nullptr, u"table %lu contains itself (through data item %lu)", child, viaData);
        throw new QuorException(nullptr, u"table %lu contains itself by way of table %lu (through data item %lu)",
                                child, stack_.back().table, viaData);
    }

    [[noreturn]] void tooDeep(uint32_t t, uint32_t viaData) {
        throw new QuorException(nullptr,
                                u"tables nest more than %lu levels deep: table %lu (through data item %lu) lies too "
                                u"far below table %lu",
                                kRbfMaxDepth, t, viaData, start_);
    }

    const RbfImage& image_;
    uint64_t listedLimit_;
    LargeArray<uint8_t> state_;
    // Per table, its three measures side by side: a table child reads all of
    // them, and one array is one block of memory to fault in, not three.
    struct Measure {
        uint64_t text;
        uint32_t expansion;
        uint16_t height;  // at most kRbfMaxDepth
    };
    LargeArray<Measure> measure_;
    std::vector<Frame> stack_;
    uint64_t listed_ = 0;
    uint32_t start_ = 0;
};

}  // namespace

uint64_t rbfListedLimit(uint64_t fileSize) {
    return std::min(kRbfExpansionCap, kRbfListedBase + kRbfListedPerByte * fileSize);
}

void rbfCheckGraph(const RbfImage& image) { GraphCheck(image).run(); }

}  // namespace halvane

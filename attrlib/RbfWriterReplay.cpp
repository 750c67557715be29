#include <bit>
#include <cassert>

#include "RbfWriterImpl.h"

namespace halvane {

// Walks the tree depth first, each table's children in key order, and feeds
// it to `target`. A table met again is passed by the number the target gave
// it the first time, so shared tables are replayed once.
void RbfWriter::Impl::replay(IAttributeBuilder* target, uint32_t root) const {
    assert(queued == 0 && "no table is open, so no entry waits for its data item");
    struct Frame {
        uint32_t table;
        size_t begin;  // its children in `pending`
        size_t next;
    };
    std::vector<uint32_t> ranks = keyRanks();
    LargeArray<uint32_t> replayed;
    replayed.assign(tables.size(), kNone);
    std::vector<uint32_t> pending;
    std::vector<Frame> stack;
    std::vector<uint64_t> order;

    auto enter = [&](uint32_t table) {
        target->pushTable();
        sortChildren(table, ranks, order);
        size_t begin = pending.size();
        uint32_t first = tables[table].firstIndex;
        for (uint64_t o : order) pending.push_back(index[first + static_cast<uint32_t>(o)]);
        stack.push_back({table, begin, begin});
    };

    enter(root);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == pending.size()) {
            uint32_t number = target->popTable();
            replayed[frame.table] = number;
            pending.resize(frame.begin);
            stack.pop_back();
            target->setValueTable(number);
            if (!stack.empty()) target->setTable();
            continue;
        }
        const RbfDataRecord& item = items[pending[frame.next++]];
        std::string_view key = stringAt(keyTexts[item.key]);
        target->setKey(key.data(), static_cast<uint32_t>(key.size()));
        switch (item.type) {
            case kTable:
                if (replayed[item.value] == kNone) {
                    enter(item.value);  // its key stays held in the target until it closes
                    continue;
                }
                target->setValueTable(replayed[item.value]);
                break;
            case kString: {
                std::string_view text = stringAt(item.value);
                target->setValueString(text.data(), static_cast<uint32_t>(text.size()));
                break;
            }
            case kBoolean: target->setValueBoolean(item.value != 0); break;
            case kFloat: target->setValueFloat(std::bit_cast<float>(item.value)); break;
            default: target->setValueInteger(static_cast<int32_t>(item.value)); break;
        }
        target->setTable();
    }
}

}  // namespace halvane

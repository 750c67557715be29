#include <algorithm>
#include <cassert>
#include <numeric>

#include "RbfWriterImpl.h"

namespace halvane {

std::vector<uint32_t> RbfWriter::Impl::keyRanks() const {
    std::vector<uint32_t> byText(keyTexts.size());
    std::iota(byText.begin(), byText.end(), 0u);
    // string_view compares as unsigned bytes, a shorter prefix first.
    std::sort(byText.begin(), byText.end(),
              [&](uint32_t a, uint32_t b) { return stringAt(keyTexts[a]) < stringAt(keyTexts[b]); });
    std::vector<uint32_t> ranks(keyTexts.size());
    for (uint32_t i = 0; i < byText.size(); ++i) ranks[byText[i]] = i;
    return ranks;
}

void RbfWriter::Impl::sortChildren(uint32_t table, const std::vector<uint32_t>& ranks,
                                   std::vector<uint64_t>& order) const {
    assert(queued == 0 && "every stored entry has its data item");
    const RbfTableRecord& t = tables[table];
    order.clear();
    for (uint32_t i = 0; i < t.childCount; ++i)
        order.push_back(uint64_t(ranks[items[index[t.firstIndex + i]].key]) << 32 | i);
    // The position in the low half keeps equal keys in stored order.
    if (!std::is_sorted(order.begin(), order.end())) std::sort(order.begin(), order.end());
}

}  // namespace halvane

#include "convert/TableTextMemo.h"

#include <algorithm>

#include "LargeMemory.h"

namespace halvane {

namespace {

// Kept texts in all for one writer, whatever its threads, and the least for
// any one thread.
constexpr uint32_t kTotalBudget = 4u << 20;
constexpr uint32_t kThreadBudget = 256u << 10;

}  // namespace

uint32_t TableTextMemo::budgetFor(uint32_t threads) {
    return std::max(kThreadBudget, kTotalBudget / std::max(threads, 1u));
}

TableTextMemo::TableTextMemo(uint32_t tables, uint32_t budget)
    : seen_((uint64_t(tables) + 63) / 64), texts_(nullptr, FreeTexts{budget}), budget_(budget) {}

void TableTextMemo::FreeTexts::operator()(uint8_t* texts) const { largeFree(texts, bytes); }

// The slot of `table` at `depth`, or the empty slot where it would go.
TableTextMemo::Slot& TableTextMemo::slotFor(uint32_t table, uint32_t depth) {
    size_t mask = slots_.size() - 1;
    size_t i = size_t(((uint64_t(table) << 32 | depth) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    while (slots_[i].table != 0 && (slots_[i].table != table + 1 || slots_[i].depth != depth)) i = (i + 1) & mask;
    return slots_[i];
}

TableTextMemo::Use TableTextMemo::use(uint32_t table, uint32_t depth) {
    uint64_t& word = seen_[table / 64];
    uint64_t bit = uint64_t(1) << (table % 64);
    if (!(word & bit)) {
        word |= bit;
        return {};
    }
    if (!slots_.empty()) {
        const Slot& slot = slotFor(table, depth);
        if (slot.table != 0) return {{reinterpret_cast<const char*>(texts_.get()) + slot.at, slot.length}, false};
    }
    return {{}, !keeping_ && used_ < budget_};
}

OutputCopy& TableTextMemo::startKeeping() {
    keeping_ = true;
    keptFrom_ = used_;
    // The whole budget at once: memory is taken as the texts fill it, and
    // the texts never move.
    if (!texts_) texts_.reset(static_cast<uint8_t*>(largeAllocate(budget_)));
    copy_ = OutputCopy{texts_.get(), used_, std::min<size_t>(budget_, keptFrom_ + kLongest), false};
    return copy_;
}

void TableTextMemo::kept(uint32_t table, uint32_t depth) {
    keeping_ = false;
    if (copy_.lost || copy_.size == keptFrom_) return;
    if (slots_.empty()) slots_.resize(1024);
    slotFor(table, depth) = Slot{table + 1, depth, uint32_t(keptFrom_), uint32_t(copy_.size - keptFrom_)};
    used_ = copy_.size;
    if (++filled_ * 2 > slots_.size()) grow();
}

void TableTextMemo::grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& s : old)
        if (s.table != 0) slotFor(s.table - 1, s.depth) = s;
}

}  // namespace halvane

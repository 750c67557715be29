#include "convert/TreePieces.h"

#include <memory>

namespace halvane {

namespace {

// Pieces a thread: enough that a thread finishing early finds more work
// while another writes a large piece.
constexpr uint32_t kPiecesPerThread = 16;

}  // namespace

TreePieces planTreePieces(RbfAttributeFile& file, uint32_t threads, uint32_t minItems) {
    TreePieces plan;
    if (threads < 2 || uint64_t(file.getTableCount()) + file.getDataCount() < minItems) return plan;
    std::unique_ptr<IAttributeTable> root(file.getRootTable());
    plan.rootEntries = root->getChildCount();
    if (plan.rootEntries == 0) return plan;
    uint64_t wanted = uint64_t(threads) * kPiecesPerThread;
    uint64_t spots = plan.rootEntries;
    // A root of few entries is split at its tables' entries instead.
    if (plan.rootEntries < wanted) {
        plan.innerEntries.assign(plan.rootEntries, 0);
        for (uint32_t i = 0; i < plan.rootEntries; ++i) {
            std::unique_ptr<IAttributeValue> value(root->getChild(i));
            if (value->getType() != eAttributeTable) continue;
            std::unique_ptr<IAttributeTable> table(value->getValueTable());
            plan.innerEntries[i] = table->getChildCount();
            if (plan.innerEntries[i]) spots += uint64_t(plan.innerEntries[i]) + 1;
        }
    }
    uint64_t perPiece = (spots + wanted - 1) / wanted;
    uint64_t taken = 0;
    for (TreeSpot s = plan.first(0); s.entry < plan.rootEntries; s = plan.next(s), ++taken)
        if (taken % perPiece == 0) plan.starts.push_back(s);
    if (plan.starts.size() < 2) plan.starts.clear();
    return plan;
}

}  // namespace halvane

// A loaded tree's written form cut into pieces of whole entries, for
// writing it on several threads (writeInOrder): the root's entries, or,
// when the root has few, the entries of its tables too, so that the pieces
// come out of similar size.
//
// A writer that writes pieces has, besides its usual walk:
//   openDocument(tree)        what comes before the root's first entry
//   enterDocument(tree)       the state openDocument leaves, writing nothing
//   closeDocument()           what comes after the root's last entry
//   writeMember(item, index)  one whole entry, the index'th of its table
//   openMember(item, index)   a table entry up to its first inner entry
//   enterMember(item)         the state openMember leaves, writing nothing
//   closeMember()             the end of that table entry
// Entries are named by their data item in the tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "halvane/IAttributeTable.h"
#include "halvane/RbfAttributeFile.h"
#include "halvane/RbfTree.h"

namespace halvane {

struct TreeSpot {
    static constexpr uint32_t kWhole = UINT32_MAX;     // a root entry written whole
    static constexpr uint32_t kOpen = UINT32_MAX - 1;  // a split root entry's opening
    static constexpr uint32_t kClose = UINT32_MAX - 2;
    uint32_t entry = 0;  // index in the root; the root's entry count at the end
    uint32_t inner = 0;  // kWhole, kOpen, kClose, or the index of an inner entry

    bool operator==(const TreeSpot&) const = default;
};

struct TreePieces {
    uint32_t rootEntries = 0;
    std::vector<uint32_t> innerEntries;  // per root entry when the root is split deeper; 0: written whole
    std::vector<TreeSpot> starts;        // each piece's first spot; empty: not worth splitting

    TreeSpot first(uint32_t entry) const {
        bool split = entry < innerEntries.size() && innerEntries[entry] > 0;
        return {entry, split ? TreeSpot::kOpen : TreeSpot::kWhole};
    }
    TreeSpot next(TreeSpot s) const {
        if (s.inner == TreeSpot::kWhole || s.inner == TreeSpot::kClose) return first(s.entry + 1);
        uint32_t n = innerEntries[s.entry];
        uint32_t i = s.inner == TreeSpot::kOpen ? 0 : s.inner + 1;
        return {s.entry, i < n ? i : TreeSpot::kClose};
    }
    TreeSpot end(size_t piece) const { return piece + 1 < starts.size() ? starts[piece + 1] : first(rootEntries); }
};

// Items (tables and data) below which one thread is as fast: starting
// threads and handing blocks over costs more than they save.
inline constexpr uint32_t kSplitMinItems = 20000;

// Pieces for `threads` threads, or none when one thread should write the
// file: one thread, fewer than `minItems` items, an empty root.
TreePieces planTreePieces(RbfAttributeFile& file, uint32_t threads, uint32_t minItems);

// Writes piece `piece` of the loaded `tree` with `writer`, which starts fresh.
template <class Writer>
void writeTreePiece(const TreePieces& plan, size_t piece, const RbfTree& tree, Writer& writer) {
    TreeSpot spot = plan.starts[piece];
    TreeSpot end = plan.end(piece);
    RbfChildren root(tree, tree.root());
    std::optional<RbfChildren> inner;  // of the split root entry being written
    if (piece == 0)
        writer.openDocument(tree);
    else
        writer.enterDocument(tree);
    if (spot.inner != TreeSpot::kWhole && spot.inner != TreeSpot::kOpen) {
        uint32_t outer = root.at(tree, spot.entry);
        inner.emplace(tree, tree.value(outer));
        writer.enterMember(outer);
    }
    for (; spot != end; spot = plan.next(spot)) {
        if (spot.inner == TreeSpot::kWhole) {
            writer.writeMember(root.at(tree, spot.entry), spot.entry);
        } else if (spot.inner == TreeSpot::kOpen) {
            uint32_t outer = root.at(tree, spot.entry);
            inner.emplace(tree, tree.value(outer));
            writer.openMember(outer, spot.entry);
        } else if (spot.inner == TreeSpot::kClose) {
            writer.closeMember();
        } else {
            writer.writeMember(inner->at(tree, spot.inner), spot.inner);
        }
    }
    if (end.entry == plan.rootEntries) writer.closeDocument();
}

}  // namespace halvane

// Direct reading of a loaded RBF file's tree, for code that visits every
// entry, as the converters do: plain inline reads of the loaded bytes, with
// no view made and no virtual call per entry. It reads what the views read
// and hands out each table's children in the same order; the views remain
// the interface for everything else. A tree and the children taken from it
// are valid while the file stays loaded. Nothing is checked here: load()
// has checked every reference these follow, so any data item number they
// hand out may be read.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "halvane/RbfFormat.h"

namespace halvane {

struct RbfImage;

class RbfTree {
public:
    // Made by RbfAttributeFile::getTree().
    explicit RbfTree(const RbfImage& image);

    uint32_t root() const { return root_; }
    uint32_t keyCount() const { return keys_; }

    // The fields of data item `item`.
    uint32_t key(uint32_t item) const { return field(item, 0); }
    uint32_t type(uint32_t item) const { return field(item, kRbfDataTypeAt); }
    uint32_t value(uint32_t item) const { return field(item, kRbfDataValueAt); }

    // Key number `key`'s text, not terminated.
    std::string_view keyText(uint32_t key) const { return stringAt(rbfLe32(keyAt_ + uint64_t(key) * kRbfKeySize)); }
    // The string entry at `offset` of the block: a string item's value.
    std::string_view stringAt(uint32_t offset) const {
        return {reinterpret_cast<const char*>(block_ + offset + kRbfStringLengthSize), rbfLe32(block_ + offset)};
    }

private:
    friend class RbfChildren;

    uint32_t field(uint32_t item, uint32_t at) const { return rbfLe32(dataAt_ + uint64_t(item) * kRbfDataSize + at); }

    const RbfImage* image_;
    const unsigned char* tableAt_;
    const unsigned char* dataAt_;
    const unsigned char* keyAt_;
    const unsigned char* block_;
    const uint32_t* order_;
    uint32_t root_;
    uint32_t keys_;
    bool sortsEachTable_;  // see RbfChildren
};

// One table's children as data item numbers, in the order its view hands
// them out. The loader has put nearly every file's runs in that order in
// place; when sorting is on but runs of different tables overlap, this
// sorts its own copy, as a view does.
class RbfChildren {
public:
    RbfChildren(const RbfTree& tree, uint32_t table) {
        const unsigned char* record = tree.tableAt_ + uint64_t(table) * kRbfTableSize;
        count_ = rbfLe32(record);
        if (count_ == 0) return;
        items_ = tree.order_ + rbfLe32(record + kRbfTableFirstIndexAt);
        if (tree.sortsEachTable_ && count_ > 1) sortOwnCopy(tree);
        for (uint32_t i = 0; i < count_ && i < kAhead; ++i) prefetch(tree, items_[i]);
    }

    uint32_t size() const { return count_; }
    // The `i`'th child, below size(). A walk reads the children in turn,
    // each a data item somewhere in the file: one a few places on is asked
    // for into the cache as it goes.
    uint32_t at(const RbfTree& tree, uint32_t i) const {
        if (i + kAhead < count_) prefetch(tree, items_[i + kAhead]);
        return items_[i];
    }

private:
    static constexpr uint32_t kAhead = 8;

    static void prefetch(const RbfTree& tree, uint32_t item) {
#if defined(__GNUC__) || defined(__clang__)
        __builtin_prefetch(tree.dataAt_ + uint64_t(item) * kRbfDataSize);
#else
        (void)tree;
        (void)item;
#endif
    }
    void sortOwnCopy(const RbfTree& tree);

    const uint32_t* items_ = nullptr;
    uint32_t count_ = 0;
    std::vector<uint32_t> own_;
};

}  // namespace halvane

// A loaded RBF file: its bytes as read, with typed access to the records,
// plus what load() derives from them. Only the loader's own files use this.
// The accessors do not check their arguments: load() has validated every
// reference before anything reads through them.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "LargeArray.h"
#include "Prefetch.h"
#include "halvane/RbfFormat.h"

namespace halvane {

struct RbfImage {
    // The whole file, header included, so that offsets match the file's.
    LargeArray<unsigned char> bytes;
    uint64_t size = 0;

    uint16_t flags = 0;
    uint32_t root = 0;
    uint32_t tables = 0, indexes = 0, data = 0, keys = 0, stringBytes = 0;
    const unsigned char* tableAt = nullptr;
    const unsigned char* indexAt = nullptr;
    const unsigned char* dataAt = nullptr;
    const unsigned char* keyAt = nullptr;
    const unsigned char* block = nullptr;

    // Derived by load().
    std::vector<uint32_t> keyName;  // key number -> RgdDictionary number
    std::vector<uint32_t> keyRank;  // key number -> place of its text among the file's key texts
    // The index with each table's run in the order its views hand out: the
    // index section of `bytes` itself, rewritten in place as native words
    // and sorted run by run. When sorting is on but runs of different tables
    // overlap, no single order serves them all; the runs here are then in
    // file order and each table view sorts its own copy.
    const uint32_t* order = nullptr;
    bool viewsSort = false;

    uint32_t childCount(uint32_t t) const { return rbfLe32(tableAt + uint64_t(t) * kRbfTableSize); }
    uint32_t firstChild(uint32_t t) const {
        return rbfLe32(tableAt + uint64_t(t) * kRbfTableSize + kRbfTableFirstIndexAt);
    }
    uint32_t indexEntry(uint32_t i) const { return rbfLe32(indexAt + uint64_t(i) * kRbfIndexSize); }
    uint32_t dataKey(uint32_t d) const { return rbfLe32(dataAt + uint64_t(d) * kRbfDataSize); }
    uint32_t dataType(uint32_t d) const { return rbfLe32(dataAt + uint64_t(d) * kRbfDataSize + kRbfDataTypeAt); }
    uint32_t dataValue(uint32_t d) const { return rbfLe32(dataAt + uint64_t(d) * kRbfDataSize + kRbfDataValueAt); }
    // Data items are read in the index's order, which is random in memory.
    void prefetchData(uint32_t d) const { prefetchRead(dataAt + uint64_t(d) * kRbfDataSize); }
    uint32_t keyOffset(uint32_t k) const { return rbfLe32(keyAt + uint64_t(k) * kRbfKeySize); }
    // The string entry at `offset` of the block: its bytes and their count.
    const char* stringAt(uint32_t offset, uint32_t& length) const {
        length = rbfLe32(block + offset);
        return reinterpret_cast<const char*>(block + offset + kRbfStringLengthSize);
    }
};

// A view of table `table`; the caller deletes it, before the image goes.
class IAttributeTable;
IAttributeTable* rbfMakeTable(const RbfImage& image, uint32_t table);

// Reads the file into `image` and checks the header: signature, version,
// flags and the exact size. Throws a QuorException* on any failure.
class IFile;
void rbfReadImage(IFile* file, RbfImage& image);
// Checks every record and reference (one pass over the sections).
void rbfCheckRecords(const RbfImage& image);
// Checks the table graph: no cycles, the nesting bound, the expansion bound.
void rbfCheckGraph(const RbfImage& image);
// Interns the key texts and ranks them by text.
void rbfPrepareKeys(RbfImage& image);
// Fills `order` (and `viewsSort`) for the given sort switch.
void rbfPrepareOrder(RbfImage& image, bool sort);

struct RbfSortScratch {
    std::vector<uint64_t> keys;
    std::vector<uint32_t> items;
};
// Sorts the data item numbers in `run` by key text, ties keeping their order.
void rbfSortRun(const RbfImage& image, uint32_t* run, uint32_t count, RbfSortScratch& scratch);

}  // namespace halvane

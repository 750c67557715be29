/*
 * Lays the writer's records out as an RBF file: header, tables, index, data items, keys, then the
 * string block. The normal layout sends the stored arrays as they are, since their numbers and
 * offsets already refer to each other. The canonical layout first builds renumbered copies of what
 * the root reaches, then sends those through the same put helpers. Both need an empty item queue,
 * and neither changes the stored records.
 */
#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

#include "RbfOutput.h"
#include "RbfWriterImpl.h"

namespace halvane {

namespace {

struct Counts {
    uint32_t tables, index, items, keys, stringBytes;
};

// Lowest byte first whatever the machine's own order: 0x0102 stored in 2 bytes becomes 02 01.
void storeLe(unsigned char* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

void putHeader(RbfOutput& out, uint16_t flags, uint32_t root, const Counts& c) {
    unsigned char h[kRbfHeaderSize];
    std::memcpy(h + kRbfSignatureAt, kRbfSignature, sizeof kRbfSignature);
    storeLe(h + kRbfVersionAt, kRbfVersion, 2);
    storeLe(h + kRbfFlagsAt, flags, 2);
    storeLe(h + kRbfRootAt, root, 4);
    storeLe(h + kRbfTableCountAt, c.tables, 4);
    storeLe(h + kRbfIndexCountAt, c.index, 4);
    storeLe(h + kRbfDataCountAt, c.items, 4);
    storeLe(h + kRbfKeyCountAt, c.keys, 4);
    storeLe(h + kRbfStringBytesAt, c.stringBytes, 4);
    out.putBytes(reinterpret_cast<const char*>(h), kRbfHeaderSize);
}

// The records are runs of 32-bit words, so on a little-endian machine
// their memory is already the file's bytes.
static_assert(sizeof(RbfTableRecord) == kRbfTableSize && sizeof(RbfDataRecord) == kRbfDataSize);
static_assert(kRbfIndexSize == sizeof(uint32_t) && kRbfKeySize == sizeof(uint32_t));
constexpr bool kFileOrder = std::endian::native == std::endian::little;

template <class Records>
void putTables(RbfOutput& out, const Records& tables) {
    // The raw copy relies on the size assertions above: a padded record would put stray bytes into
    // the file.
    if constexpr (kFileOrder) {
        out.putBytes(reinterpret_cast<const char*>(tables.data()), tables.size() * sizeof(RbfTableRecord));
    } else {
        for (const RbfTableRecord& t : tables) {
            out.putU32(t.childCount);
            out.putU32(t.firstIndex);
        }
    }
}

template <class Words>
void putWords(RbfOutput& out, const Words& words) {
    if constexpr (kFileOrder) {
        out.putBytes(reinterpret_cast<const char*>(words.data()), words.size() * sizeof(uint32_t));
    } else {
        for (uint32_t w : words) out.putU32(w);
    }
}

template <class Records>
void putItems(RbfOutput& out, const Records& items) {
    if constexpr (kFileOrder) {
        out.putBytes(reinterpret_cast<const char*>(items.data()), items.size() * sizeof(RbfDataRecord));
    } else {
        for (const RbfDataRecord& d : items) {
            out.putU32(d.key);
            out.putU32(d.type);
            out.putU32(d.value);
        }
    }
}

}  // namespace

// Every stored record goes out, even one the root does not reach. The narrowing casts lose
// nothing, because checkCount() held each count to 32 bits as the records were added.
void RbfWriter::Impl::writeNormal(IFile* file, uint32_t root) const {
    assert(queued == 0 && "no table is open, so no entry waits for its data item");
    RbfOutput out(file);
    Counts counts{static_cast<uint32_t>(tables.size()), static_cast<uint32_t>(index.size()),
                  static_cast<uint32_t>(items.size()), static_cast<uint32_t>(keyTexts.size()),
                  static_cast<uint32_t>(block.size())};
    putHeader(out, 0, root, counts);
    putTables(out, tables);
    putWords(out, index);
    putItems(out, items);
    putWords(out, keyTexts);
    out.putBytes(block.data(), block.size());
    out.flush();
}

// Renumbers everything reachable from the root along one walk: tables
// breadth first, each table's children in key order, and every data item,
// key and string entry at its first use on the way.
void RbfWriter::Impl::writeCanonical(IFile* file, uint32_t root) const {
    assert(queued == 0 && "no table is open, so no entry waits for its data item");
    // String entries lie back to back, so their offsets are sorted and an
    // entry's number is found by binary search.
    LargeArray<uint32_t> entryOffsets;
    entryOffsets.makeRoom(stringCount);
    // Each step skips a length prefix and its text: texts of 3 and 5 bytes put entries at 0, 7 and
    // 16.
    for (size_t at = 0; at < block.size(); at += kRbfStringLengthSize + stringAt(static_cast<uint32_t>(at)).size())
        entryOffsets.push_back(static_cast<uint32_t>(at));

    LargeArray<uint32_t> newTable, newItem, newKey, newString;
    // kNone marks what the walk has not met yet. It cannot clash with a real number or offset, as
    // those stay below counts that are themselves at most kMaxCount. Equal records stored under
    // different numbers stay separate here; nothing is merged.
    newTable.assign(tables.size(), kNone);
    newItem.assign(items.size(), kNone);
    newKey.assign(keyTexts.size(), kNone);
    newString.assign(entryOffsets.size(), kNone);

    LargeArray<uint32_t> tableOrder;  // old numbers, in new order
    tableOrder.push_back(root);
    LargeArray<RbfTableRecord> outTables;
    LargeArray<uint32_t> outIndex;
    LargeArray<RbfDataRecord> outItems;
    LargeArray<uint32_t> outKeys;
    LargeArray<uint32_t> stringOrder;  // old offsets, in new order
    uint32_t stringBytes = 0;
    newTable[root] = 0;

    // Takes an entry's old offset and returns its new one, which is the total size of the entries
    // placed before it. A key and a value that share an entry get the same result.
    auto useString = [&](uint32_t offset) {
        size_t entry = std::lower_bound(entryOffsets.begin(), entryOffsets.end(), offset) - entryOffsets.begin();
        if (newString[entry] == kNone) {
            newString[entry] = stringBytes;
            stringBytes += static_cast<uint32_t>(kRbfStringLengthSize + stringAt(offset).size());
            stringOrder.push_back(offset);
        }
        return newString[entry];
    };

    std::vector<uint32_t> ranks = keyRanks();
    std::vector<uint64_t> order;
    // tableOrder doubles as the queue of the walk: it grows inside the loop, so its size is read
    // again on each pass. `table` refers into `tables`, which stays put while that happens.
    for (size_t q = 0; q < tableOrder.size(); ++q) {
        const RbfTableRecord& table = tables[tableOrder[q]];
        sortChildren(tableOrder[q], ranks, order);
        // Taken before the children are appended, so firstIndex points at the first of them.
        outTables.push_back({table.childCount, static_cast<uint32_t>(outIndex.size())});
        for (uint64_t o : order) {
            // The cast drops the rank in the high half: 0x0000000200000005 is rank 2, position 5.
            uint32_t old = index[table.firstIndex + static_cast<uint32_t>(o)];
            if (newItem[old] == kNone) {
                const RbfDataRecord& d = items[old];
                // The key's text is placed before a string value's, which fixes their order in the
                // string block.
                if (newKey[d.key] == kNone) {
                    newKey[d.key] = static_cast<uint32_t>(outKeys.size());
                    outKeys.push_back(useString(keyTexts[d.key]));
                }
                uint32_t v = d.value;
                if (d.type == kString) {
                    v = useString(d.value);
                } else if (d.type == kTable) {
                    // A table's number is its place in tableOrder, known before its record is
                    // built, so an item can name a table still waiting its turn.
                    if (newTable[d.value] == kNone) {
                        newTable[d.value] = static_cast<uint32_t>(tableOrder.size());
                        tableOrder.push_back(d.value);
                    }
                    v = newTable[d.value];
                }
                newItem[old] = static_cast<uint32_t>(outItems.size());
                outItems.push_back({newKey[d.key], d.type, v});
            }
            // One index entry per child, even when several children share one data item.
            outIndex.push_back(newItem[old]);
        }
    }

    // Output starts only now because the header comes first and needs the final counts.
    RbfOutput out(file);
    Counts counts{static_cast<uint32_t>(outTables.size()), static_cast<uint32_t>(outIndex.size()),
                  static_cast<uint32_t>(outItems.size()), static_cast<uint32_t>(outKeys.size()), stringBytes};
    putHeader(out, kRbfFlagCanonical, 0, counts);
    putTables(out, outTables);
    putWords(out, outIndex);
    putItems(out, outItems);
    putWords(out, outKeys);
    // Entries are copied with their length prefixes in the order useString() placed them, so they
    // land at the offsets it handed out.
    for (uint32_t offset : stringOrder)
        out.putBytes(block.data() + offset, kRbfStringLengthSize + stringAt(offset).size());
    out.flush();
}

}  // namespace halvane

// Inner state of RbfWriter, shared by the files that build the tree
// (RbfWriter.cpp), order it (RbfWriterOrder.cpp), replay it
// (RbfWriterReplay.cpp) and write it (RbfWriterFile.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "LargeArray.h"
#include "RbfHashIndex.h"
#include "halvane/RbfFormat.h"
#include "halvane/RbfWriter.h"

namespace halvane {

struct RbfTableRecord {
    uint32_t childCount;
    uint32_t firstIndex;
};

// What a full walk of a table meets, as the loader measures it
// (RbfLimits.h): kept for every table so that each new table is measured
// from its entries alone.
struct RbfTableMeasure {
    uint64_t text;       // the text measure, at most kRbfTextCap
    uint32_t expansion;  // entries, at most kRbfExpansionCap
    uint16_t height;     // levels it spans, itself included
};

struct RbfDataRecord {
    uint32_t key;  // file key number
    uint32_t type;
    uint32_t value;  // for a string, the offset of its entry in the block

    bool operator==(const RbfDataRecord&) const = default;
};

struct RbfWriter::Impl {
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    static constexpr uint64_t kMaxCount = 0xFFFFFFFFu;
    // A pending key not yet in the file. Key numbers never reach it: each
    // key takes at least 4 bytes of a string block below 4 GB.
    static constexpr uint32_t kNewKey = 0xFFFFFFFEu;
    static constexpr uint32_t kString = eAttributeString;
    static constexpr uint32_t kBoolean = eAttributeBoolean;
    static constexpr uint32_t kTable = eAttributeTable;
    static constexpr uint32_t kFloat = eAttributeFloat;
    static constexpr uint32_t kInteger = eAttributeInteger;

    struct OpenTable {
        size_t childStart;  // where its children begin in `children`
        uint32_t heldKey;   // the key pending at pushTable, pending again at popTable
        uint32_t heldKeyLength;
        uint32_t childHeight;    // greatest height among its table children so far
        size_t heldKeyTextsEnd;  // newKeyTexts up to here belong to this level and outer ones
        uint64_t expansion = 0;  // its measure so far
        uint64_t text = 0;
    };

    // Caching is fixed by initialise(): the caches must hold every record
    // stored since, or none.
    bool cachingAsked = true;
    bool caching = true;

    // The records of the file, numbered and ordered as the normal layout
    // writes them. Each grows ahead of a push (makeRoom), so that the push
    // itself cannot throw after a cache already names the new record.
    LargeArray<RbfTableRecord> tables;
    LargeArray<RbfTableMeasure> measures;  // per table
    LargeArray<uint32_t> index;
    LargeArray<RbfDataRecord> items;
    LargeArray<uint32_t> keyTexts;  // per file key: offset of its text entry
    LargeArray<char> block;         // the string block, exactly as written
    uint32_t stringCount = 0;

    // The caches, with caching on: every string entry (by its number in
    // the block, whose offset stringOffsets gives), data item and table.
    LargeArray<uint32_t> stringOffsets;
    RbfHashIndex stringIndex;
    RbfHashIndex itemIndex;
    RbfHashIndex tableIndex;
    RbfHashIndex keyIndex;  // file keys by text, caching or not

    // The record counts and string bytes the file would have without caching.
    uint64_t plainTables = 0;
    uint64_t plainIndex = 0;
    uint64_t plainItems = 0;
    uint64_t plainStringBytes = 0;

    // The tree under construction.
    uint32_t pendingKey = kNone;  // file key, or kNewKey
    uint32_t pendingKeyLength = 0;
    // The texts of the kNewKey keys held by open tables, outermost first,
    // then that of the pending key.
    std::vector<char> newKeyTexts;
    bool hasValue = false;
    uint32_t valueType = 0;
    uint32_t value = 0;  // as in RbfDataRecord, except strings
    // A pending string value: its bytes, unless it is a numbered text
    // whose entry is known, and then that entry.
    std::string pendingString;
    uint32_t pendingStringLength = 0;
    uint32_t pendingStringEntry = kNone;
    uint32_t pendingStringNumber = kNone;  // the numbered text that learns its entry when stored

    // The texts numbered by addText, each with what it stands for once
    // that is known: the file key of its text, and (with caching) the
    // string entry of its text. Until then its entries take the way of
    // setKey and setValueString.
    struct NumberedText {
        uint32_t at;  // its bytes in numberedBytes
        uint32_t length;
        uint32_t key = kNone;
        uint32_t entry = kNone;
    };
    LargeArray<NumberedText> numbers;
    LargeArray<char> numberedBytes;
    NumberedText& numbered(uint32_t number);
    std::vector<OpenTable> open;
    LargeArray<uint32_t> children;  // data items of the open tables, innermost last

    // With caching on, stored entries wait here, a few at a time, to have
    // their data item looked up (their key and string value are already in
    // place). The cache slot each will probe is fetched from memory when it
    // is queued and read only after later entries have been parsed, so
    // those slow fetches overlap instead of each stalling the parse. They
    // are looked up in the order stored, so numbers do not change.
    // Entries queue only while a table is open, and popTable() empties the
    // queue before it closes one: with no table open the queue is empty.
    // Everything that reads `children` or `items` empties the queue first
    // or, relying on that, asserts that it is empty.
    struct QueuedItem {
        RbfDataRecord item;
        uint64_t hash;
    };
    static constexpr uint32_t kQueueLength = 8;
    QueuedItem queue[kQueueLength];
    uint32_t queueFirst = 0;
    uint32_t queued = 0;
    // Entries that may queue before makeQueueRoom() must look again. Only
    // queued entries add items while caching, as addItem() runs only
    // without it.
    size_t queueRoom = 0;

    // Building (RbfWriter.cpp).
    size_t heldKeyTextsEnd() const { return open.empty() ? 0 : open.back().heldKeyTextsEnd; }
    uint32_t findKey(const char* text, uint32_t length, uint64_t hash);
    uint32_t keyFor(const char* text, uint32_t length);  // numbers a new key
    void rebuildKeyIndex();
    uint32_t addString(const char* bytes, uint32_t count, bool shared);
    // A string value of `count` bytes is pending: in pendingString, or
    // already stored as `entry`.
    void pendString(uint32_t count, uint32_t entry) {
        valueType = kString;
        pendingStringLength = count;
        pendingStringEntry = entry;
        pendingStringNumber = kNone;
    }
    // The entry of the pending string, added unless known or found.
    uint32_t storePendingString();
    // Throws when `count` passes kMaxCount.
    static void checkCount(uint64_t count, const char* what) {
        if (count > kMaxCount) tooMany(what);
    }
    [[noreturn]] static void tooMany(const char* what);
    uint32_t addItem(uint32_t key, uint32_t type, uint32_t value);
    uint32_t lookUpItem(const RbfDataRecord& item, uint64_t hash);
    void queueItem(uint32_t key, uint32_t type, uint32_t value);
    void makeQueueRoom();
    void resolveFirstQueued();
    void resolveQueue();
    // Data items, counting those that the queued entries will add.
    uint64_t itemCount() const;
    uint32_t addTable(const uint32_t* childItems, size_t count, const RbfTableMeasure& measure);
    void rebuildStringIndex();
    void rebuildItemIndex();
    void rebuildTableIndex();
    void releaseCaches();
    // The pending value as the root table: an empty table when nothing is
    // pending, an error when a non-table is, or when tables are still open.
    uint32_t rootTable();
    uint64_t bytesSaved() const;

    std::string_view stringAt(uint32_t offset) const;

    // Ordering (RbfWriterOrder.cpp).
    // Per file key, its position when all key texts are sorted byte-wise.
    std::vector<uint32_t> keyRanks() const;
    // Fills `order` with the positions of a table's children ordered by
    // key text, ties in stored order: (rank << 32 | position), ascending.
    void sortChildren(uint32_t table, const std::vector<uint32_t>& ranks, std::vector<uint64_t>& order) const;

    void replay(IAttributeBuilder* target, uint32_t root) const;  // RbfWriterReplay.cpp
    void writeNormal(IFile* file, uint32_t root) const;           // RbfWriterFile.cpp
    void writeCanonical(IFile* file, uint32_t root) const;        // RbfWriterFile.cpp
};

// Inline: setKey() calls it for every entry.
inline uint32_t RbfWriter::Impl::findKey(const char* text, uint32_t length, uint64_t hash) {
    return keyIndex.find(hash, [&](uint32_t k) {
        std::string_view held = stringAt(keyTexts[k]);
        return held.size() == length && rbfSameBytes(held.data(), text, length);
    });
}

inline std::string_view RbfWriter::Impl::stringAt(uint32_t offset) const {
    const unsigned char* at = reinterpret_cast<const unsigned char*>(block.data()) + offset;
    uint32_t length = at[0] | (uint32_t(at[1]) << 8) | (uint32_t(at[2]) << 16) | (uint32_t(at[3]) << 24);
    return std::string_view(block.data() + offset + kRbfStringLengthSize, length);
}

}  // namespace halvane

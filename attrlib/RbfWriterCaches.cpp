// The writer's records and the caches that find equal ones: keys by text,
// string entries, data items and tables.
#include <algorithm>
#include <cassert>
#include <cstring>

#include "Prefetch.h"
#include "RbfWriterImpl.h"
#include "halvane/QuorException.h"

namespace halvane {

void RbfWriter::Impl::tooMany(const char* what) {
    throw new QuorException(nullptr, u"An RBF file cannot hold more than 4294967295 %S", what);
}

uint32_t RbfWriter::Impl::keyFor(const char* text, uint32_t length) {
    uint64_t hash = rbfHashBytes(text, length);
    if (!keyIndex.hasRoom()) rebuildKeyIndex();
    uint32_t key = findKey(text, length, hash);
    if (key != RbfHashIndex::kNotFound) return key;
    checkCount(keyTexts.size() + uint64_t(1), "keys");
    keyTexts.makeRoom(1);
    // Distinct keys have distinct texts, so a key text needs no lookup
    // unless it may share its entry with string values.
    uint32_t offset = addString(text, length, caching);
    key = static_cast<uint32_t>(keyTexts.size());
    keyTexts.push_back(offset);
    keyIndex.insert(hash, key);
    plainStringBytes += kRbfStringLengthSize + uint64_t(length);
    return key;
}

void RbfWriter::Impl::rebuildKeyIndex() {
    keyIndex.rebuild(static_cast<uint32_t>(keyTexts.size()), [&](uint32_t k) {
        std::string_view text = stringAt(keyTexts[k]);
        return rbfHashBytes(text.data(), text.size());
    });
}

uint32_t RbfWriter::Impl::addString(const char* bytes, uint32_t count, bool shared) {
    uint64_t entryBytes = kRbfStringLengthSize + uint64_t(count);
    checkCount(block.size() + entryBytes, "bytes of strings");
    checkCount(stringCount + uint64_t(1), "strings");
    block.makeRoom(entryBytes);
    if (shared) {
        if (!stringIndex.hasRoom()) rebuildStringIndex();
        uint64_t hash = rbfHashBytes(bytes, count);
        uint32_t found = stringIndex.find(hash, [&](uint32_t n) {
            std::string_view held = stringAt(stringOffsets[n]);
            return held.size() == count && rbfSameBytes(held.data(), bytes, count);
        });
        if (found != RbfHashIndex::kNotFound) return stringOffsets[found];
        stringOffsets.makeRoom(1);
        stringIndex.insert(hash, stringCount);
        stringOffsets.push_back(static_cast<uint32_t>(block.size()));
    }
    uint32_t offset = static_cast<uint32_t>(block.size());
    const char length[kRbfStringLengthSize] = {char(count), char(count >> 8), char(count >> 16), char(count >> 24)};
    block.append(length, kRbfStringLengthSize);
    block.append(bytes, count);
    ++stringCount;
    return offset;
}

uint32_t RbfWriter::Impl::addItem(uint32_t key, uint32_t type, uint32_t itemValue) {
    resolveQueue();
    checkCount(items.size() + uint64_t(1), "data items");
    items.makeRoom(1);
    RbfDataRecord item{key, type, itemValue};
    if (!caching) {
        items.push_back(item);
        return static_cast<uint32_t>(items.size() - 1);
    }
    if (!itemIndex.hasRoom()) rebuildItemIndex();
    return lookUpItem(item, rbfHashTriple(key, type, itemValue));
}

// With room made in the index and in `items`, so it cannot throw. Inline:
// every entry comes through here, and a call would save and restore most
// registers each time.
inline uint32_t RbfWriter::Impl::lookUpItem(const RbfDataRecord& item, uint64_t hash) {
    uint32_t found = itemIndex.find(hash, [&](uint32_t n) { return items[n] == item; });
    if (found != RbfHashIndex::kNotFound) return found;
    uint32_t number = static_cast<uint32_t>(items.size());
    itemIndex.insert(hash, number);
    items.push_back(item);
    return number;
}

void RbfWriter::Impl::queueItem(uint32_t key, uint32_t type, uint32_t itemValue) {
    if (queueRoom == 0) makeQueueRoom();
    --queueRoom;
    if (queued == kQueueLength) resolveFirstQueued();
    QueuedItem& q = queue[(queueFirst + queued) % kQueueLength];
    q.item = {key, type, itemValue};
    q.hash = rbfHashTriple(key, type, itemValue);
    itemIndex.prefetch(q.hash);
    ++queued;
}

void RbfWriter::Impl::makeQueueRoom() {
    // Room for every queued item and the next, as if each were new, so that
    // looking them up later cannot fail.
    checkCount(items.size() + queued + uint64_t(1), "data items");
    if (!itemIndex.hasRoom(queued + 1)) {
        resolveQueue();
        rebuildItemIndex();
    }
    items.makeRoom(queued + 1);
    children.makeRoom(queued + 1);
    // Looking up a queued item adds at most one item, one child and one
    // index slot, and takes it off the queue: each of those counts plus
    // `queued` grows only as entries queue. So the room left now, under
    // each bound, holds for that many entries, and the checks above would
    // pass for each; the first they would stop comes here again.
    size_t room = size_t(kMaxCount - (items.size() + queued));
    room = std::min(room, itemIndex.room() - queued);
    room = std::min(room, items.capacity() - items.size() - queued);
    room = std::min(room, children.capacity() - children.size() - queued);
    queueRoom = room;
}

void RbfWriter::Impl::resolveFirstQueued() {
    const QueuedItem& q = queue[queueFirst];
    children.push_back(lookUpItem(q.item, q.hash));
    queueFirst = (queueFirst + 1) % kQueueLength;
    --queued;
}

uint64_t RbfWriter::Impl::itemCount() const {
    // A queued entry adds an item when it matches neither a stored item nor
    // an earlier queued entry (that one adds it, or matched it before).
    uint64_t count = items.size();
    for (uint32_t i = 0; i < queued; ++i) {
        const QueuedItem& q = queue[(queueFirst + i) % kQueueLength];
        bool known = itemIndex.contains(q.hash, [&](uint32_t n) { return items[n] == q.item; });
        for (uint32_t j = 0; j < i && !known; ++j) known = queue[(queueFirst + j) % kQueueLength].item == q.item;
        count += known ? 0 : 1;
    }
    return count;
}

void RbfWriter::Impl::resolveQueue() {
    if (queued > 1) {
        // Their slots are near by now. Fetching the records they name before
        // comparing any lets those fetches overlap too.
        for (uint32_t i = 0; i < queued; ++i) {
            uint32_t n = itemIndex.firstCandidate(queue[(queueFirst + i) % kQueueLength].hash);
            if (n != RbfHashIndex::kNotFound) prefetchRead(items.data() + n);
        }
    }
    while (queued) resolveFirstQueued();
}

uint32_t RbfWriter::Impl::addTable(const uint32_t* childItems, size_t count, const RbfTableMeasure& measure) {
    assert(queued == 0 && "the table's children all have their data items");
    checkCount(tables.size() + uint64_t(1), "tables");
    checkCount(index.size() + uint64_t(count), "index entries");
    tables.makeRoom(1);
    measures.makeRoom(1);
    index.makeRoom(count);
    uint32_t number = static_cast<uint32_t>(tables.size());
    if (caching) {
        if (!tableIndex.hasRoom()) rebuildTableIndex();
        uint64_t hash = rbfHashWords(childItems, count);
        uint32_t found = tableIndex.find(hash, [&](uint32_t n) {
            const RbfTableRecord& t = tables[n];
            return t.childCount == count &&
                   (count == 0 || std::memcmp(index.data() + t.firstIndex, childItems, count * 4) == 0);
        });
        if (found != RbfHashIndex::kNotFound) return found;
        tableIndex.insert(hash, number);
    }
    tables.push_back({static_cast<uint32_t>(count), static_cast<uint32_t>(index.size())});
    measures.push_back(measure);
    index.append(childItems, count);
    return number;
}

void RbfWriter::Impl::rebuildStringIndex() {
    stringIndex.rebuild(static_cast<uint32_t>(stringOffsets.size()), [&](uint32_t n) {
        std::string_view text = stringAt(stringOffsets[n]);
        return rbfHashBytes(text.data(), text.size());
    });
}

void RbfWriter::Impl::rebuildItemIndex() {
    itemIndex.rebuild(static_cast<uint32_t>(items.size()),
                      [&](uint32_t n) { return rbfHashTriple(items[n].key, items[n].type, items[n].value); });
}

void RbfWriter::Impl::rebuildTableIndex() {
    tableIndex.rebuild(static_cast<uint32_t>(tables.size()), [&](uint32_t n) {
        return rbfHashWords(index.data() + tables[n].firstIndex, tables[n].childCount);
    });
}

void RbfWriter::Impl::releaseCaches() {
    resolveQueue();
    stringIndex.release();
    itemIndex.release();
    queueRoom = 0;
    tableIndex.release();
    keyIndex.release();
}

}  // namespace halvane

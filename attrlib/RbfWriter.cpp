#include "attrlib/RbfWriter.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "attrlib/QuorException.h"
#include "attrlib/RbfLimits.h"
#include "attrlib/RbfWriterImpl.h"

namespace {

const char16_t* const kSource = u"attrlib/RbfWriter";
constexpr uint64_t kMaxCount = 0xFFFFFFFFu;

void checkCount(uint64_t count, const char* what) {
    if (count > kMaxCount)
        throw new QuorException(kSource, __LINE__, nullptr,
                                u"An RBF file cannot hold more than 4294967295 %S", what);
}

}  // namespace

uint32_t RbfWriter::Impl::findKey(const char* text, uint32_t length, uint64_t hash) {
    return keyIndex.find(hash, [&](uint32_t k) {
        std::string_view held = stringAt(keyTexts[k]);
        return held.size() == length && (length == 0 || std::memcmp(held.data(), text, length) == 0);
    });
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
    keyIndex.insert(key);
    plainStringBytes += uint64_t(4) + length;
    return key;
}

void RbfWriter::Impl::rebuildKeyIndex() {
    keyIndex.rebuild(keyTexts.size());
    for (uint32_t k = 0; k < keyTexts.size(); ++k) {
        std::string_view text = stringAt(keyTexts[k]);
        keyIndex.add(rbfHashBytes(text.data(), text.size()), k);
    }
}

uint32_t RbfWriter::Impl::addString(const char* bytes, uint32_t count, bool shared) {
    uint64_t entryBytes = uint64_t(4) + count;
    checkCount(block.size() + entryBytes, "bytes of strings");
    checkCount(stringCount + uint64_t(1), "strings");
    block.makeRoom(entryBytes);
    if (shared) {
        if (!stringIndex.hasRoom()) rebuildStringIndex();
        uint32_t found = stringIndex.find(rbfHashBytes(bytes, count), [&](uint32_t n) {
            std::string_view held = stringAt(stringOffsets[n]);
            return held.size() == count && (count == 0 || std::memcmp(held.data(), bytes, count) == 0);
        });
        if (found != RbfHashIndex::kNotFound) return stringOffsets[found];
        stringOffsets.makeRoom(1);
        stringIndex.insert(stringCount);
        stringOffsets.push_back(static_cast<uint32_t>(block.size()));
    }
    uint32_t offset = static_cast<uint32_t>(block.size());
    const char length[4] = {char(count), char(count >> 8), char(count >> 16), char(count >> 24)};
    block.append(length, 4);
    block.append(bytes, count);
    ++stringCount;
    return offset;
}

uint32_t RbfWriter::Impl::addItem(uint32_t key, uint32_t type, uint32_t itemValue) {
    checkCount(items.size() + uint64_t(1), "data items");
    items.makeRoom(1);
    uint32_t number = static_cast<uint32_t>(items.size());
    if (caching) {
        if (!itemIndex.hasRoom()) rebuildItemIndex();
        uint32_t found = itemIndex.find(rbfHashTriple(key, type, itemValue), [&](uint32_t n) {
            const RbfDataRecord& d = items[n];
            return d.key == key && d.type == type && d.value == itemValue;
        });
        if (found != RbfHashIndex::kNotFound) return found;
        itemIndex.insert(number);
    }
    items.push_back({key, type, itemValue});
    return number;
}

uint32_t RbfWriter::Impl::addTable(const uint32_t* childItems, size_t count, uint32_t height) {
    checkCount(tables.size() + uint64_t(1), "tables");
    checkCount(index.size() + uint64_t(count), "index entries");
    tables.makeRoom(1);
    heights.makeRoom(1);
    index.makeRoom(count);
    uint32_t number = static_cast<uint32_t>(tables.size());
    if (caching) {
        if (!tableIndex.hasRoom()) rebuildTableIndex();
        uint32_t found = tableIndex.find(rbfHashWords(childItems, count), [&](uint32_t n) {
            const RbfTableRecord& t = tables[n];
            return t.childCount == count &&
                   (count == 0 || std::memcmp(index.data() + t.firstIndex, childItems, count * 4) == 0);
        });
        if (found != RbfHashIndex::kNotFound) return found;
        tableIndex.insert(number);
    }
    tables.push_back({static_cast<uint32_t>(count), static_cast<uint32_t>(index.size())});
    heights.push_back(static_cast<uint16_t>(height));
    index.append(childItems, count);
    return number;
}

void RbfWriter::Impl::rebuildStringIndex() {
    stringIndex.rebuild(stringOffsets.size());
    for (uint32_t n = 0; n < stringOffsets.size(); ++n) {
        std::string_view text = stringAt(stringOffsets[n]);
        stringIndex.add(rbfHashBytes(text.data(), text.size()), n);
    }
}

void RbfWriter::Impl::rebuildItemIndex() {
    itemIndex.rebuild(items.size());
    for (uint32_t n = 0; n < items.size(); ++n)
        itemIndex.add(rbfHashTriple(items[n].key, items[n].type, items[n].value), n);
}

void RbfWriter::Impl::rebuildTableIndex() {
    tableIndex.rebuild(tables.size());
    for (uint32_t n = 0; n < tables.size(); ++n)
        tableIndex.add(rbfHashWords(index.data() + tables[n].firstIndex, tables[n].childCount), n);
}

uint32_t RbfWriter::Impl::rootTable() {
    if (!open.empty())
        throw new QuorException(kSource, __LINE__, nullptr, u"Cannot finish the tree: %lu tables are still open",
                                open.size());
    if (hasValue) {
        if (valueType != kTable)
            throw new QuorException(kSource, __LINE__, nullptr, u"The outermost value must be a table");
        return value;
    }
    uint32_t root = addTable(nullptr, 0, 1);
    ++plainTables;
    hasValue = true;
    valueType = kTable;
    value = root;
    return root;
}

uint64_t RbfWriter::Impl::bytesSaved() const {
    // Both files hold the same header and key records, so only the other
    // sections differ.
    uint64_t plain = 8 * plainTables + 4 * plainIndex + 12 * plainItems + plainStringBytes;
    uint64_t actual = 8 * uint64_t(tables.size()) + 4 * uint64_t(index.size()) + 12 * uint64_t(items.size()) +
                      uint64_t(block.size());
    return plain - actual;
}

RbfWriter::RbfWriter() : impl_(std::make_unique<Impl>()) {}
RbfWriter::~RbfWriter() = default;

void RbfWriter::setCachingEnabled(bool enabled) { impl_->cachingAsked = enabled; }

void RbfWriter::initialise() {
    bool caching = impl_->cachingAsked;
    impl_ = std::make_unique<Impl>();
    impl_->cachingAsked = caching;
    impl_->caching = caching;
}

void RbfWriter::setKey(const char* bytes, uint32_t count) {
    Impl& w = *impl_;
    // A key already in the file is pending by its number. A new one is
    // numbered when first stored, so until then its text is kept.
    w.newKeyTexts.resize(w.heldKeyTextsEnd());
    uint32_t key = w.findKey(bytes, count, rbfHashBytes(bytes, count));
    if (key == RbfHashIndex::kNotFound) {
        key = Impl::kNewKey;
        if (count) w.newKeyTexts.insert(w.newKeyTexts.end(), bytes, bytes + count);
    }
    w.pendingKey = key;
}

void RbfWriter::setValueInteger(int32_t value) {
    impl_->hasValue = true;
    impl_->valueType = Impl::kInteger;
    impl_->value = static_cast<uint32_t>(value);
}

void RbfWriter::setValueFloat(float value) {
    impl_->hasValue = true;
    impl_->valueType = Impl::kFloat;
    impl_->value = std::bit_cast<uint32_t>(value);
}

void RbfWriter::setValueString(const char* bytes, uint32_t count) {
    if (count)
        impl_->pendingString.assign(bytes, count);
    else
        impl_->pendingString.clear();
    impl_->hasValue = true;
    impl_->valueType = Impl::kString;
}

void RbfWriter::setValueBoolean(bool value) {
    impl_->hasValue = true;
    impl_->valueType = Impl::kBoolean;
    impl_->value = value ? 1 : 0;
}

void RbfWriter::setValueTable(uint32_t tableIndex) {
    if (tableIndex >= impl_->tables.size())
        throw new QuorException(kSource, __LINE__, nullptr, u"Table %lu does not exist; the writer holds %lu tables",
                                tableIndex, impl_->tables.size());
    impl_->hasValue = true;
    impl_->valueType = Impl::kTable;
    impl_->value = tableIndex;
}

void RbfWriter::pushTable() {
    Impl& w = *impl_;
    if (w.open.size() >= kRbfMaxDepth)
        throw new QuorException(kSource, __LINE__, nullptr, u"Tables are nested deeper than %lu levels",
                                kRbfMaxDepth);
    w.open.push_back({w.children.size(), w.pendingKey, 0, w.newKeyTexts.size()});
    w.pendingKey = Impl::kNone;
    w.hasValue = false;
}

uint32_t RbfWriter::popTable() {
    Impl& w = *impl_;
    if (w.open.empty())
        throw new QuorException(kSource, __LINE__, nullptr, u"Cannot close a table: no table is open");
    const Impl::OpenTable& top = w.open.back();
    size_t count = w.children.size() - top.childStart;
    uint32_t table = w.addTable(w.children.data() + top.childStart, count, top.childHeight + 1);
    w.plainTables += 1;
    w.plainIndex += count;
    w.children.resize(top.childStart);
    w.pendingKey = top.heldKey;
    w.newKeyTexts.resize(top.heldKeyTextsEnd);
    w.hasValue = false;
    w.open.pop_back();
    return table;
}

void RbfWriter::setTable() {
    Impl& w = *impl_;
    if (w.open.empty())
        throw new QuorException(kSource, __LINE__, nullptr, u"Cannot store an entry: no table is open");
    if (w.pendingKey == Impl::kNone || !w.hasValue)
        throw new QuorException(kSource, __LINE__, nullptr, u"Cannot store an entry: it needs both a key and a value");
    uint32_t height = 0;
    if (w.valueType == Impl::kTable) {
        height = w.heights[w.value];
        if (w.open.size() + height > kRbfMaxDepth)
            throw new QuorException(kSource, __LINE__, nullptr, u"Tables are nested deeper than %lu levels",
                                    kRbfMaxDepth);
    }
    uint32_t key = w.pendingKey;
    if (key == Impl::kNewKey) {
        // Found again: the same text may have been stored inside a table
        // that opened after this key was set.
        size_t at = w.heldKeyTextsEnd();
        key = w.keyFor(w.newKeyTexts.data() + at, static_cast<uint32_t>(w.newKeyTexts.size() - at));
        w.newKeyTexts.resize(at);
    }
    uint32_t stored = w.value;
    if (w.valueType == Impl::kString) {
        uint32_t length = static_cast<uint32_t>(w.pendingString.size());
        stored = w.addString(w.pendingString.data(), length, w.caching);
        w.plainStringBytes += uint64_t(4) + length;
    }
    uint32_t item = w.addItem(key, w.valueType, stored);
    w.children.push_back(item);
    w.plainItems += 1;
    w.open.back().childHeight = std::max(w.open.back().childHeight, height);
    w.pendingKey = Impl::kNone;
    w.hasValue = false;
}

void RbfWriter::rewriteInAltLayout(RbfWriter* target) {
    if (target == nullptr || target == this)
        throw new QuorException(kSource, __LINE__, nullptr, u"The alternative layout needs a second writer");
    impl_->replay(target, impl_->rootTable());
}

void RbfWriter::writeToFile(IFile* file, bool canonical) {
    if (file == nullptr) throw new QuorException(kSource, __LINE__, nullptr, u"No file to write the RBF to");
    uint32_t root = impl_->rootTable();
    if (canonical)
        impl_->writeCanonical(file, root);
    else
        impl_->writeNormal(file, root);
}

uint32_t RbfWriter::getTableCount() const { return static_cast<uint32_t>(impl_->tables.size()); }
uint32_t RbfWriter::getKeyCount() const { return static_cast<uint32_t>(impl_->keyTexts.size()); }
uint32_t RbfWriter::getDataCount() const { return static_cast<uint32_t>(impl_->items.size()); }
uint32_t RbfWriter::getIndexCount() const { return static_cast<uint32_t>(impl_->index.size()); }
uint32_t RbfWriter::getStringCount() const { return impl_->stringCount; }
uint32_t RbfWriter::getStringBytes() const { return static_cast<uint32_t>(impl_->block.size()); }

uint32_t RbfWriter::getBytesSavedByCaching() const {
    return static_cast<uint32_t>(std::min<uint64_t>(impl_->bytesSaved(), kMaxCount));
}

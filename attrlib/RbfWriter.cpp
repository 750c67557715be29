/*
 * Turns a stream of key, value and table calls into numbered records held in Impl, then writes
 * them out as an RBF file. Between pushTable() and popTable(), an entry is made by setKey(), one
 * value setter and setTable(). The number popTable() returns goes to setValueTable(), which hangs
 * the finished table in its parent or leaves it pending as the root. write() then sends the
 * records out directly, or replays the tree into a second writer for the other layout.
 */
#include "halvane/RbfWriter.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "RbfWriterImpl.h"
#include "halvane/QuorException.h"
#include "halvane/RbfLimits.h"

namespace halvane {

// The root is the value left pending after the last table closed. If there is none, an empty table
// is added and made the pending value, so a second call returns the same root instead of adding
// another.
uint32_t RbfWriter::Impl::rootTable() {
    if (!open.empty())
        throw new QuorException(nullptr, u"Cannot finish the tree: %lu tables are still open", open.size());
    if (hasValue) {
        if (valueType != kTable) throw new QuorException(nullptr, u"The outermost value must be a table");
        return value;
    }
    uint32_t root = addTable(nullptr, 0, RbfTableMeasure{0, 0, 1});
    ++plainTables;
    hasValue = true;
    valueType = kTable;
    value = root;
    return root;
}

// The plain figures count every table, entry, item and string as if nothing were shared. The
// subtraction is unsigned, so it relies on the plain total being at least the actual one.
uint64_t RbfWriter::Impl::bytesSaved() const {
    // Both files hold the same header and key records, so only the other
    // sections differ.
    uint64_t plain =
        kRbfTableSize * plainTables + kRbfIndexSize * plainIndex + kRbfDataSize * plainItems + plainStringBytes;
    uint64_t actual = kRbfTableSize * uint64_t(tables.size()) + kRbfIndexSize * uint64_t(index.size()) +
                      kRbfDataSize * itemCount() + uint64_t(block.size());
    return plain - actual;
}

RbfWriter::RbfWriter() : impl_(std::make_unique<Impl>()) {}

RbfWriter::RbfWriter(const RbfWriteSettings& settings) : RbfWriter() {
    layout_ = settings.layout;
    // The setting is only noted here and takes effect in the initialise() that follows, so the
    // order of these two calls matters.
    setCachingEnabled(settings.cacheData && settings.layout == RbfLayout::Normal);
    initialise();
}

void RbfWriter::write(IFile& file) {
    if (layout_ == RbfLayout::Normal) {
        writeToFile(&file, false);
        return;
    }
    RbfWriter second;
    second.initialise();
    rewriteInAltLayout(&second);
    second.writeToFile(&file, true);
}
RbfWriter::~RbfWriter() = default;

void RbfWriter::setCachingEnabled(bool enabled) { impl_->cachingAsked = enabled; }

// Replaces the whole Impl, dropping all records and pending state; just the caching choice is
// carried over.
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
    // Kept for known keys as well as new ones, since setTable() counts the key's length in the
    // text measure.
    w.pendingKeyLength = count;
}

void RbfWriter::setValueInteger(int32_t value) {
    impl_->hasValue = true;
    impl_->valueType = Impl::kInteger;
    impl_->value = static_cast<uint32_t>(value);
}

void RbfWriter::setValueFloat(float value) {
    impl_->hasValue = true;
    impl_->valueType = Impl::kFloat;
    // The float's bits are stored unchanged, so 1.0f is held as 0x3F800000.
    impl_->value = std::bit_cast<uint32_t>(value);
}

void RbfWriter::setValueString(const char* bytes, uint32_t count) {
    if (count)
        impl_->pendingString.assign(bytes, count);
    else
        impl_->pendingString.clear();
    impl_->hasValue = true;
    impl_->pendString(count, Impl::kNone);
}

void RbfWriter::setValueBoolean(bool value) {
    impl_->hasValue = true;
    impl_->valueType = Impl::kBoolean;
    impl_->value = value ? 1 : 0;
}

// A table gets its number after its children are stored, and only existing numbers are accepted
// here, so a table cannot come to contain itself.
void RbfWriter::setValueTable(uint32_t tableIndex) {
    if (tableIndex >= impl_->tables.size())
        throw new QuorException(nullptr, u"Table %lu does not exist; the writer holds %lu tables", tableIndex,
                                impl_->tables.size());
    impl_->hasValue = true;
    impl_->valueType = Impl::kTable;
    impl_->value = tableIndex;
}

void RbfWriter::pushTable() {
    Impl& w = *impl_;
    if (w.open.size() >= kRbfMaxDepth)
        throw new QuorException(nullptr, u"Tables are nested deeper than %lu levels", kRbfMaxDepth);
    w.resolveQueue();  // the outer table's items come before the new table's
    // Sets aside the key that the new table will be stored under. The recorded end of newKeyTexts
    // protects that key's text while keys are set inside the new table.
    w.open.push_back({w.children.size(), w.pendingKey, w.pendingKeyLength, 0, w.newKeyTexts.size()});
    w.pendingKey = Impl::kNone;
    w.hasValue = false;
}

uint32_t RbfWriter::popTable() {
    Impl& w = *impl_;
    if (w.open.empty()) throw new QuorException(nullptr, u"Cannot close a table: no table is open");
    // Queued items must reach children before the count below is taken.
    w.resolveQueue();
    const Impl::OpenTable& top = w.open.back();
    size_t count = w.children.size() - top.childStart;
    // An empty table has height 1, and a table holding it has height 2. The expansion fits 32 bits
    // because setTable() keeps it at or below 2^28.
    RbfTableMeasure measure{top.text, static_cast<uint32_t>(top.expansion), static_cast<uint16_t>(top.childHeight + 1)};
    uint32_t table = w.addTable(w.children.data() + top.childStart, count, measure);
    w.plainTables += 1;
    w.plainIndex += count;
    w.children.resize(top.childStart);
    // Brings back the key set before pushTable(), so the caller can pass the returned number to
    // setValueTable() and call setTable() without setting the key again.
    w.pendingKey = top.heldKey;
    w.pendingKeyLength = top.heldKeyLength;
    w.newKeyTexts.resize(top.heldKeyTextsEnd);
    w.hasValue = false;
    // Comes last because top refers to this element.
    w.open.pop_back();
    return table;
}

// Stores the pending key and value in the innermost open table. The nesting, expansion and text
// checks come before any record is added, so an entry they refuse leaves the tables as they were.
void RbfWriter::setTable() {
    Impl& w = *impl_;
    if (w.open.empty()) throw new QuorException(nullptr, u"Cannot store an entry: no table is open");
    if (w.pendingKey == Impl::kNone || !w.hasValue)
        throw new QuorException(nullptr, u"Cannot store an entry: it needs both a key and a value");
    uint32_t height = 0;
    // The entry's measure one level below its table, as the loader takes it.
    uint64_t expansion = 1;
    uint64_t text = kRbfTextPerEntry + kRbfTextPerLevel + 2 * uint64_t(w.pendingKeyLength);
    if (w.valueType == Impl::kTable) {
        const RbfTableMeasure& below = w.measures[w.value];
        height = below.height;
        // With 1000 tables open, a table of height 24 just fits the limit of 1024 and one of
        // height 25 is refused.
        if (w.open.size() + height > kRbfMaxDepth)
            throw new QuorException(nullptr, u"Tables are nested deeper than %lu levels", kRbfMaxDepth);
        // The entry counts itself and everything below it: a table that expands to 3 entries adds
        // 4, and adds them again wherever else it is used.
        expansion += below.expansion;
        // Every entry below moves one level deeper in the text, so each adds one more
        // kRbfTextPerLevel.
        text += below.text + kRbfTextPerLevel * below.expansion;
    } else if (w.valueType == Impl::kString) {
        text += 2 * uint64_t(w.pendingStringLength);
    }
    // Every table's measure stays within the bounds every file keeps, so that
    // whatever this writer writes loads; the sums cannot overflow, as each
    // term is below 2^36 and each sum is checked as it grows.
    Impl::OpenTable& into = w.open.back();
    if (into.expansion + expansion > kRbfExpansionCap)
        throw new QuorException(nullptr,
                                u"The tree expands to more than %lu entries when walked in full, the limit for any "
                                u"RBF file",
                                kRbfExpansionCap);
    if (into.text + text > kRbfTextCap)
        throw new QuorException(nullptr,
                                u"The tree stands for more than %lu bytes of text when written in full, the limit "
                                u"for any RBF file",
                                kRbfTextCap);
    uint32_t key = w.pendingKey;
    if (key == Impl::kNewKey) {
        // Found again: the same text may have been stored inside a table
        // that opened after this key was set.
        size_t at = w.heldKeyTextsEnd();
        // The pending key's text is the last one in newKeyTexts, so it runs from the end of the
        // held texts to the end of the vector.
        key = w.keyFor(w.newKeyTexts.data() + at, static_cast<uint32_t>(w.newKeyTexts.size() - at));
        w.newKeyTexts.resize(at);
    }
    uint32_t stored = w.value;
    if (w.valueType == Impl::kString) {
        uint32_t length = w.pendingStringLength;
        stored = w.storePendingString();
        // Counted each time a string is stored, even if its bytes are shared, because bytesSaved()
        // compares against a file without sharing.
        w.plainStringBytes += kRbfStringLengthSize + uint64_t(length);
    }
    // Queued items have no place in children until resolveQueue() runs, which is why pushTable()
    // and popTable() call it first.
    if (w.caching)
        w.queueItem(key, w.valueType, stored);
    else
        w.children.push_back(w.addItem(key, w.valueType, stored));
    w.plainItems += 1;
    into.childHeight = std::max(into.childHeight, height);
    into.expansion += expansion;
    into.text += text;
    // Key and value are both used up, so the next entry must set each of them again.
    w.pendingKey = Impl::kNone;
    w.hasValue = false;
}

void RbfWriter::rewriteInAltLayout(IAttributeBuilder* target) {
    if (target == nullptr || target == static_cast<IAttributeBuilder*>(this))
        throw new QuorException(nullptr, u"The canonical layout needs a second writer");
    // Must precede releaseCaches(), as it may still add the empty root table.
    uint32_t root = impl_->rootTable();
    // The target builds caches of its own; this writer's are rebuilt from
    // its records should it be used again.
    impl_->releaseCaches();
    impl_->replay(target, root);
}

void RbfWriter::writeToFile(IFile* file, bool canonical) {
    if (file == nullptr) throw new QuorException(nullptr, u"No file to write the RBF to");
    // Throws if a table is still open, before anything is written to the file.
    uint32_t root = impl_->rootTable();
    if (canonical)
        impl_->writeCanonical(file, root);
    else
        impl_->writeNormal(file, root);
}

uint32_t RbfWriter::getTableCount() const { return static_cast<uint32_t>(impl_->tables.size()); }
uint32_t RbfWriter::getKeyCount() const { return static_cast<uint32_t>(impl_->keyTexts.size()); }
uint32_t RbfWriter::getDataCount() const { return static_cast<uint32_t>(impl_->itemCount()); }
uint32_t RbfWriter::getIndexCount() const { return static_cast<uint32_t>(impl_->index.size()); }
uint32_t RbfWriter::getStringCount() const { return impl_->stringCount; }
uint32_t RbfWriter::getStringBytes() const { return static_cast<uint32_t>(impl_->block.size()); }

uint32_t RbfWriter::getBytesSavedByCaching() const {
    // A saving too large for the return type is cut to kMaxCount instead of wrapping round.
    return static_cast<uint32_t>(std::min<uint64_t>(impl_->bytesSaved(), Impl::kMaxCount));
}

}  // namespace halvane

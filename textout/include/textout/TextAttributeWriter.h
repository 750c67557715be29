// Writes an attribute tree as indented text through an OutputBuffer. Each
// entry is one line: the indent guide, the key, ": " and the value; a table
// value opens with "{" and closes with "};" on a line of its own. Every line
// ends with CR LF.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "convert/OutputBuffer.h"
#include "convert/TableTextMemo.h"
#include "halvane/IAttributeTable.h"
#include "halvane/IFile.h"
#include "halvane/RbfTree.h"
#include "textout/TextWriterSettings.h"

namespace halvane {

class TextAttributeWriter {
public:
    // Writes the header line (into the buffer), unless `header` is false:
    // a piece of a file after its first. `output` is not owned.
    explicit TextAttributeWriter(IFile* output, const TextWriterSettings& settings = {}, bool header = true);
    // Releases the guide, then flushes, discarding a flush error: the path
    // taken when an exception is passing. On success call finish() first.
    ~TextAttributeWriter();
    TextAttributeWriter(const TextAttributeWriter&) = delete;
    TextAttributeWriter& operator=(const TextAttributeWriter&) = delete;

    // Any tree behind the library's views.
    void writeTable(IAttributeTable* table);
    // A loaded file's whole tree, read directly: the same text as writeTable
    // gives for its root view, with no view made per entry.
    void writeTree(const RbfTree& tree);
    // The pieces of a loaded file's tree for writing it on several threads
    // (convert/TreePieces.h); entries are named by their data item. The
    // tree must outlive the writer.
    void openDocument(const RbfTree& tree) {
        useTree(tree);
        openTable();
    }
    void enterDocument(const RbfTree& tree) {
        useTree(tree);
        deepen();
    }
    void closeDocument() { closeTable(); }
    void writeMember(uint32_t item, uint32_t) { writeEntry(item); }
    void openMember(uint32_t item, uint32_t);
    void enterMember(uint32_t) { deepen(); }
    void closeMember() { closeTable(); }
    // Flushes the buffer, letting a write error pass up.
    void finish() { out_.flush(); }
    // Tables of the tree met again are copied from `memo`, which must
    // outlive the writer, instead of walked (convert/TableTextMemo.h).
    void useMemo(TableTextMemo* memo) { memo_ = memo; }

private:
    static constexpr int32_t kIndentStep = 2;  // per table level: separator and a space
    static constexpr size_t kKeyCacheSize = 256;
    static constexpr int kIntegerTextMax = 11;  // "-2147483648"
    enum : uint8_t { kUnchecked, kBare, kQuoted };

    struct EntryValue;

    void openTable();
    void closeTable();
    // One level deeper: the guide two bytes wider.
    void deepen();
    void writeEntry(IAttributeValue* value);
    // The tree the walk below reads, with its keys not yet checked.
    void useTree(const RbfTree& tree);
    // The same entry and table walk for that tree: data item `item`, table
    // number `table`.
    void writeEntry(uint32_t item);
    void writeTableOf(uint32_t table);
    void writeChildrenOf(uint32_t table);
    // The guide, the key (quoted unless `bare`) and ": ".
    void writeKey(std::string_view key, bool bare);
    void writeIndent();
    // A file stores each key once and names it from many entries: whether
    // a key is written bare is worked out once per key. Behind views, by
    // where its text lies in the loaded file (a small cache; a miss just
    // checks again); in a tree, by its number.
    bool isBare(const char* key, uint32_t length);
    bool isBareKey(uint32_t key);
    void writeString(std::string_view bytes);
    void writeDoubledQuotes(const char* bytes, uint32_t count);
    void writeBoolean(bool value);
    void writeFloat(float value);
    void writeInteger(int32_t x);
    void writeUnknown() { out_.writeLiteral("?;\r\n"); }

    int32_t indent_ = 0;                // width of the guide before the next line
    int32_t guideLength_ = 0;           // size of `guide_`
    std::unique_ptr<uint8_t[]> guide_;  // separator, space, separator, ...
    OutputBuffer out_;
    char scratch_[32];  // numbers are formatted here
    TextWriterSettings settings_;
    const char* checkedKeys_[kKeyCacheSize] = {};
    bool bareKeys_[kKeyCacheSize] = {};
    const RbfTree* tree_ = nullptr;
    std::vector<uint8_t> keyForms_;  // per key number of `tree_`: kUnchecked, kBare or kQuoted
    TableTextMemo* memo_ = nullptr;
};

}  // namespace halvane

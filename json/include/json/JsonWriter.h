// Writes an attribute tree as JSON through an OutputBuffer: each table an
// object, one member a line, indented by two spaces a level, LF line ends.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "convert/OutputBuffer.h"
#include "convert/TableTextMemo.h"
#include "halvane/IFile.h"
#include "halvane/RbfTree.h"
#include "json/JsonText.h"

namespace halvane {

class JsonWriter {
public:
    explicit JsonWriter(IFile* output) : out(output) {}

    // A loaded file's tree: the root object and a final line feed. Throws a
    // QuorException* for a type code JSON cannot hold.
    void writeTree(const RbfTree& tree);
    // The pieces of a document for writing it on several threads
    // (convert/TreePieces.h); the root has at least one entry. The tree
    // must outlive the writer.
    void openDocument(const RbfTree& tree) {
        useTree(tree);
        openObject();
    }
    void enterDocument(const RbfTree& tree) {
        useTree(tree);
        depth = 1;
    }
    void closeDocument() {
        closeObject();
        out.writeLiteral("\n");
    }
    void writeMember(uint32_t item, uint32_t index) {
        if (index) out.writeLiteral(",\n");
        writeEntry(item);
    }
    void openMember(uint32_t item, uint32_t index);
    void enterMember(uint32_t item) {
        path.push_back(tree_->keyText(tree_->key(item)));
        ++depth;
    }
    void closeMember() {
        closeObject();
        path.pop_back();
    }
    // Flushes the buffer, letting a write error pass up.
    void finish() { out.flush(); }
    // Tables of the tree met again are copied from `memo`, which must
    // outlive the writer, instead of walked (convert/TableTextMemo.h).
    void useMemo(TableTextMemo* memo) { memo_ = memo; }

private:
    enum : uint8_t { kUnchecked, kPlain, kEscaped };
    static constexpr uint32_t kIntegerTextMax = 11;  // "-2147483648"

    OutputBuffer out;
    const RbfTree* tree_ = nullptr;
    std::vector<uint8_t> keyForms_;      // per key number of `tree_`
    uint32_t depth = 0;                  // open objects below the root
    std::vector<std::string_view> path;  // keys of the open objects, for refusals
    char scratch[kJsonFloatTextMax];     // numbers are formatted here
    TableTextMemo* memo_ = nullptr;

    void writeTable(uint32_t table);
    void writeMembersOf(uint32_t table);
    // "{" of an object with members, and after its last member "}".
    void openObject() {
        out.writeLiteral("{\n");
        ++depth;
    }
    void closeObject() {
        --depth;
        out.writeLiteral("\n");
        writeIndent();
        out.writeLiteral("}");
    }
    void useTree(const RbfTree& tree);
    // The indent, the key (`plain`: written as it is) and ": ".
    void writeKey(std::string_view key, bool plain);
    // The same for a key to escape, or one that does not fit in place.
    void writeKeyThroughBuffer(std::string_view key);
    // Where to format a number of at most `longest` bytes; endNumber() then
    // takes that place and the number's end.
    char* numberSpace(uint32_t longest);
    void endNumber(char* at, char* end);
    // Whether key number `key` of the tree needs no escape, worked out once
    // per key: a file names each key from many entries.
    bool isPlainKey(uint32_t key);
    void writeEntry(uint32_t item);
    void writeIndent();
    [[noreturn]] void refuseType(std::string_view key, uint32_t type);
};

}  // namespace halvane

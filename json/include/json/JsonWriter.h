// Writes an attribute tree as JSON through an OutputBuffer: each table an
// object, one member a line, indented by two spaces a level, LF line ends.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "convert/OutputBuffer.h"
#include "halvane/IAttributeTable.h"
#include "halvane/IFile.h"
#include "halvane/Replay.h"
#include "json/JsonText.h"

namespace halvane {

class JsonWriter {
public:
    explicit JsonWriter(IFile* output) : out(output) {}

    // The root object and a final line feed. Throws a QuorException* for a
    // type code JSON cannot hold.
    void writeDocument(IAttributeTable& root);
    // The pieces of a document for writing it on several threads
    // (convert/TreePieces.h); the root has at least one entry.
    void openDocument() { openObject(); }
    void enterDocument() { depth = 1; }
    void closeDocument() {
        closeObject();
        out.writeLiteral("\n");
    }
    void writeMember(IAttributeValue& value, uint32_t index) {
        if (index) out.writeLiteral(",\n");
        writeEntry(value);
    }
    void openMember(IAttributeValue& value, uint32_t index);
    void enterMember(IAttributeValue& value) {
        path.push_back(halvane::keyOf(value));
        ++depth;
    }
    void closeMember() {
        closeObject();
        path.pop_back();
    }
    // Flushes the buffer, letting a write error pass up.
    void finish() { out.flush(); }

private:
    struct EntryValue;

    OutputBuffer out;
    uint32_t depth = 0;                  // open objects below the root
    std::vector<std::string_view> path;  // keys of the open objects, for refusals
    char scratch[kJsonFloatTextMax];     // numbers are formatted here

    void writeTable(IAttributeTable& table);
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
    // The indent, the key and ": ".
    void writeKey(std::string_view key);
    void writeEntry(IAttributeValue& value);
    void writeIndent();
    [[noreturn]] void refuseType(std::string_view key, uint32_t type);
};

}  // namespace halvane

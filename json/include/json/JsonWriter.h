// Writes an attribute tree as JSON through an OutputBuffer: each table an
// object, one member a line, indented by two spaces a level, LF line ends.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "convert/OutputBuffer.h"
#include "halvane/IAttributeTable.h"
#include "halvane/IFile.h"
#include "json/JsonText.h"

namespace halvane {

class JsonWriter {
public:
    explicit JsonWriter(IFile* output) : out(output) {}

    // The root object and a final line feed. Throws a QuorException* for a
    // type code JSON cannot hold.
    void writeDocument(IAttributeTable& root);
    // Flushes the buffer, letting a write error pass up.
    void finish() { out.flush(); }

private:
    struct EntryValue;

    OutputBuffer out;
    uint32_t depth = 0;                  // open objects below the root
    std::vector<std::string_view> path;  // keys of the open objects, for refusals
    char scratch[kJsonFloatTextMax];     // numbers are formatted here

    void writeTable(IAttributeTable& table);
    void writeEntry(IAttributeValue& value);
    void writeIndent();
    [[noreturn]] void refuseType(std::string_view key, uint32_t type);
};

}  // namespace halvane

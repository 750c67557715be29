// Writes an attribute tree as indented text through an OutputBuffer. Each
// entry is one line: the indent guide, the key, ": " and the value; a table
// value opens with "{" and closes with "};" on a line of its own. Every line
// ends with CR LF.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "convert/OutputBuffer.h"
#include "halvane/IAttributeTable.h"
#include "halvane/IFile.h"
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

    void writeTable(IAttributeTable* table);
    // The pieces of a file for writing it on several threads (convert/TreePieces.h).
    void openDocument() { openTable(); }
    void enterDocument() { indent_ += kIndentStep; }
    void closeDocument() { closeTable(); }
    void writeMember(IAttributeValue& value, uint32_t) { writeEntry(&value); }
    void openMember(IAttributeValue& value, uint32_t);
    void enterMember(IAttributeValue&) { indent_ += kIndentStep; }
    void closeMember() { closeTable(); }
    // Flushes the buffer, letting a write error pass up.
    void finish() { out_.flush(); }

private:
    static constexpr int32_t kIndentStep = 2;  // per table level: separator and a space
    static constexpr size_t kKeyCacheSize = 256;

    struct EntryValue;

    void openTable();
    void closeTable();
    void writeEntry(IAttributeValue* value);
    // The guide, the key and ": ".
    void writeKey(IAttributeValue* value);
    void writeIndent();
    // A file stores each key once and names it from many entries: whether
    // a key is written bare is worked out once per key, by where its text
    // lies in the loaded file (a small cache; a miss just checks again).
    bool isBare(const char* key, uint32_t length);
    void writeString(std::string_view bytes);
    void writeDoubledQuotes(const char* bytes, uint32_t count);
    void writeInteger(int32_t x);

    int32_t indent_ = 0;                // width of the guide before the next line
    int32_t guideLength_ = 0;           // size of `guide_`
    std::unique_ptr<uint8_t[]> guide_;  // separator, space, separator, ...
    OutputBuffer out_;
    char scratch_[32];  // numbers are formatted here
    TextWriterSettings settings_;
    const char* checkedKeys_[kKeyCacheSize] = {};
    bool bareKeys_[kKeyCacheSize] = {};
};

}  // namespace halvane

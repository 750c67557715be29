// Writes an attribute tree as indented text through an OutputBuffer. Each
// entry is one line: the indent guide, the key, ": " and the value; a table
// value opens with "{" and closes with "};" on a line of its own. Every line
// ends with CR LF.
#pragma once

#include <cstdint>
#include <memory>

#include "attrlib/IAttributeTable.h"
#include "attrlib/IFile.h"
#include "textout/OutputBuffer.h"
#include "textout/TextWriterSettings.h"

struct TextAttributeWriter {
    int32_t indent = 0;                // width of the guide before the next line
    int32_t indentStep = 2;            // per table level: separator and a space
    int32_t guideLength = 0;           // size of `guide`
    std::unique_ptr<uint8_t[]> guide;  // separator, space, separator, ...
    OutputBuffer out;
    char scratch[32];  // numbers are formatted here
    TextWriterSettings settings;
    static constexpr size_t kKeyCacheSize = 256;
    const char* checkedKeys[kKeyCacheSize] = {};
    bool bareKeys[kKeyCacheSize] = {};

    // Writes the header line (into the buffer).
    explicit TextAttributeWriter(IFile* output, const TextWriterSettings& settings = {});
    // Releases the guide, then flushes, discarding a flush error: the path
    // taken when an exception is passing. On success call finish() first.
    ~TextAttributeWriter();
    TextAttributeWriter(const TextAttributeWriter&) = delete;
    TextAttributeWriter& operator=(const TextAttributeWriter&) = delete;

    void writeTable(IAttributeTable* table);
    void writeEntry(IAttributeValue* value);
    void writeIndent();
    // Flushes the buffer, letting a write error pass up.
    void finish() { out.flush(); }

private:
    // A file stores each key once and names it from many entries: whether
    // a key is written bare is worked out once per key, by where its text
    // lies in the loaded file (a small cache; a miss just checks again).
    bool isBare(const char* key, uint32_t length);

    void writeString(IAttributeValue* value);
    void writeDoubledQuotes(const char* bytes, uint32_t count);
    void writeInteger(int32_t x);
};

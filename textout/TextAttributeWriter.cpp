#include "textout/TextAttributeWriter.h"

#include <charconv>
#include <cstring>

#include "attrlib/KeyBytes.h"
#include "attrlib/UcsFile.h"
#include "textout/FloatText.h"

TextAttributeWriter::TextAttributeWriter(IFile* output, const TextWriterSettings& settings)
    : out(output), settings(settings) {
    out.writeLiteral("-- Made by Halvane\r\n");
}

// The guide goes first; `out` then flushes as the members are destroyed.
TextAttributeWriter::~TextAttributeWriter() { guide.reset(); }

void TextAttributeWriter::writeIndent() {
    if (guideLength < indent) {
        guide.reset();
        guideLength = 2 * (2 * indent - guideLength);
        guide.reset(new uint8_t[static_cast<uint32_t>(guideLength)]);
        std::memset(guide.get(), ' ', static_cast<uint32_t>(guideLength));
        for (int32_t i = 0; i < guideLength; i += 2) guide[i] = settings.separator;
    }
    if (indent > 0) out.write(guide.get(), static_cast<uint32_t>(indent));
}

void TextAttributeWriter::writeTable(IAttributeTable* table) {
    uint32_t n = table->getChildCount();
    out.writeLiteral("{\r\n");
    indent += indentStep;
    for (uint32_t i = 0; i < n; ++i) {
        std::unique_ptr<IAttributeValue> child(table->getChild(i));
        writeEntry(child.get());
    }
    indent -= indentStep;
    if (indent < 0) indent = 0;
    writeIndent();
    out.writeLiteral("};\r\n");
}

void TextAttributeWriter::writeEntry(IAttributeValue* value) {
    // The key's text straight from the file, not through the process-wide
    // dictionary, which other conversions may be adding to.
    uint32_t keyLength = 0;
    const char* key = value->getNameText(keyLength);
    writeIndent();
    if (isBare(key, keyLength)) {
        out.write(key, keyLength);
    } else {
        // Quoted only when bare it would not read back, so that a file of
        // bare keys is written as it always was.
        out.writeLiteral("\"");
        writeDoubledQuotes(key, keyLength);
        out.writeLiteral("\"");
    }
    out.writeLiteral(": ");
    switch (value->getType()) {
        case eAttributeString: writeString(value); break;
        case eAttributeBoolean:
            if (value->getValueBoolean())
                out.writeLiteral("true;\r\n");
            else
                out.writeLiteral("false;\r\n");
            break;
        case eAttributeTable: {
            std::unique_ptr<IAttributeTable> table(value->getValueTable());
            writeTable(table.get());
            break;
        }
        case eAttributeFloat: {
            float x = value->getValueFloat();
            char* end = settings.exactFloats ? formatFloatExact(x, scratch) : formatFloat(x, scratch);
            std::memcpy(end, ";\r\n", 3);
            out.write(scratch, static_cast<uint32_t>(end + 3 - scratch));
            break;
        }
        case eAttributeInteger: writeInteger(value->getValueInteger()); break;
        default: out.writeLiteral("?;\r\n"); break;
    }
}

bool TextAttributeWriter::isBare(const char* key, uint32_t length) {
    size_t slot = size_t((reinterpret_cast<uintptr_t>(key) * 0x9E3779B97F4A7C15ull) >> 56) % kKeyCacheSize;
    if (checkedKeys[slot] != key) {
        checkedKeys[slot] = key;
        bareKeys[slot] = isKeyText(key, length);
    }
    return bareKeys[slot];
}

void TextAttributeWriter::writeString(IAttributeValue* value) {
    out.writeLiteral("\"");
    uint32_t len = 0;
    const char* p = value->getValueString(len);
    writeDoubledQuotes(p, len);
    out.writeLiteral("\";\r\n");
}

// Every double quote is written twice; all other bytes once, unchanged.
void TextAttributeWriter::writeDoubledQuotes(const char* p, uint32_t len) {
    for (uint32_t i = 0; i < len; ++i) {
        if (p[i] != '"') continue;
        out.write(p, i);
        out.writeLiteral("\"");
        p += i;
        len -= i;
        i = 0;  // the quote now starts the rest; scanning goes on after it
    }
    out.write(p, len);
}

void TextAttributeWriter::writeInteger(int32_t x) {
    char* end = std::to_chars(scratch, scratch + sizeof scratch, x).ptr;
    UcsFile* ucs = settings.ucsFile;
    if (!ucs) {
        std::memcpy(end, ";\r\n", 3);
        out.write(scratch, static_cast<uint32_t>(end + 3 - scratch));
        return;
    }
    // A number below the threshold gets no comment, so it is not looked up.
    QuorString* text = x >= settings.ucsThreshold ? (*ucs)[static_cast<uint32_t>(x)] : nullptr;
    *end++ = ';';
    out.write(scratch, static_cast<uint32_t>(end - scratch));
    if (text) {
        out.writeLiteral(" -- ");
        out.writeWide(text->getCharacters(), text->length());
    }
    out.writeLiteral("\r\n");
}

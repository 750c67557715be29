#include "json/JsonWriter.h"

#include <charconv>
#include <memory>

#include "attrlib/QuorException.h"
#include "json/JsonText.h"

namespace {

constexpr char kSpaces[] = "                                                                ";

}  // namespace

void JsonWriter::writeDocument(IAttributeTable* root) {
    writeTable(root);
    out.writeLiteral("\n");
}

void JsonWriter::writeIndent() {
    uint32_t width = 2 * depth;
    while (width) {
        uint32_t n = width < sizeof kSpaces - 1 ? width : uint32_t(sizeof kSpaces - 1);
        out.write(kSpaces, n);
        width -= n;
    }
}

void JsonWriter::writeTable(IAttributeTable* table) {
    uint32_t n = table->getChildCount();
    if (n == 0) {
        out.writeLiteral("{}");
        return;
    }
    out.writeLiteral("{\n");
    ++depth;
    for (uint32_t i = 0; i < n; ++i) {
        if (i) out.writeLiteral(",\n");
        std::unique_ptr<IAttributeValue> child(table->getChild(i));
        writeEntry(child.get());
    }
    --depth;
    out.writeLiteral("\n");
    writeIndent();
    out.writeLiteral("}");
}

void JsonWriter::writeEntry(IAttributeValue* value) {
    // The key's text straight from the file, not through the process-wide
    // dictionary, which other conversions may be adding to.
    uint32_t keyLength = 0;
    const char* key = value->getNameText(keyLength);
    uint32_t type = value->getType();
    if (type > eAttributeInteger) refuseType(std::string_view(key, keyLength), type);
    writeIndent();
    writeJsonKey(out, key, keyLength);
    out.writeLiteral(": ");
    switch (type) {
        case eAttributeString: {
            uint32_t length = 0;
            const char* bytes = value->getValueString(length);
            writeJsonString(out, bytes, length);
            break;
        }
        case eAttributeBoolean:
            if (value->getValueBoolean())
                out.writeLiteral("true");
            else
                out.writeLiteral("false");
            break;
        case eAttributeTable: {
            std::unique_ptr<IAttributeTable> table(value->getValueTable());
            path.emplace_back(key, keyLength);
            writeTable(table.get());
            path.pop_back();
            break;
        }
        case eAttributeFloat: {
            char* end = formatJsonFloat(value->getValueFloat(), scratch);
            out.write(scratch, uint32_t(end - scratch));
            break;
        }
        default: {
            char* end = std::to_chars(scratch, scratch + sizeof scratch, value->getValueInteger()).ptr;
            out.write(scratch, uint32_t(end - scratch));
            break;
        }
    }
}

void JsonWriter::refuseType(std::string_view key, uint32_t type) {
    std::string keys;
    for (std::string_view k : path) {
        keys += '/';
        keys += k;
    }
    keys += '/';
    keys += key;
    QuorString shown = QuorString::fromUtf8(keys).escapeControls();
    throw new QuorException(nullptr, u"Cannot write JSON: the entry at %s has type code %lu, which JSON cannot hold",
                            shown, type);
}

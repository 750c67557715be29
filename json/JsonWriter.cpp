#include "json/JsonWriter.h"

#include <bit>
#include <charconv>
#include <string>

#include "halvane/QuorException.h"
#include "json/JsonText.h"

namespace halvane {

namespace {

constexpr char kSpaces[] = "                                                                ";

}  // namespace

// Inlined: it runs once per entry.
[[gnu::always_inline]] inline void JsonWriter::writeKey(std::string_view key) {
    writeIndent();
    writeJsonKey(out, key.data(), uint32_t(key.size()));
    out.writeLiteral(": ");
}

void JsonWriter::writeDocument(const RbfTree& tree) {
    tree_ = &tree;
    writeTable(tree.root());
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

void JsonWriter::writeTable(uint32_t table) {
    RbfChildren children(*tree_, table);
    uint32_t n = children.size();
    if (n == 0) {
        out.writeLiteral("{}");
        return;
    }
    openObject();
    for (uint32_t i = 0; i < n; ++i) {
        if (i) out.writeLiteral(",\n");
        writeEntry(children.at(*tree_, i));
    }
    closeObject();
}

void JsonWriter::openMember(uint32_t item, uint32_t index) {
    if (index) out.writeLiteral(",\n");
    std::string_view key = tree_->keyText(tree_->key(item));
    writeKey(key);
    path.push_back(key);
    openObject();
}

void JsonWriter::writeEntry(uint32_t item) {
    // The key's text straight from the file, not through the process-wide
    // dictionary, which other conversions may be adding to. A type JSON
    // cannot hold is refused before anything of the entry is written.
    std::string_view key = tree_->keyText(tree_->key(item));
    uint32_t type = tree_->type(item), value = tree_->value(item);
    if (type > eAttributeInteger) refuseType(key, type);
    writeKey(key);
    switch (type) {
        case eAttributeString: {
            std::string_view bytes = tree_->stringAt(value);
            writeJsonString(out, bytes.data(), uint32_t(bytes.size()));
            break;
        }
        case eAttributeBoolean:
            if (value)
                out.writeLiteral("true");
            else
                out.writeLiteral("false");
            break;
        case eAttributeTable:
            path.push_back(key);
            writeTable(value);
            path.pop_back();
            break;
        case eAttributeFloat: {
            char* end = formatJsonFloat(std::bit_cast<float>(value), scratch);
            out.write(scratch, uint32_t(end - scratch));
            break;
        }
        default: {  // an integer: other types were refused above
            char* end = std::to_chars(scratch, scratch + sizeof scratch, static_cast<int32_t>(value)).ptr;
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

}  // namespace halvane

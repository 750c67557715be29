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

// Inlined: it runs once per entry. Most keys need no escape and lie not
// deep: the indent, the quoted key and ": " then go in place in one step
// while the buffer has room. The others, and every key while the buffer is
// nearly full, go through write().
[[gnu::always_inline]] inline void JsonWriter::writeKey(std::string_view key, bool plain) {
    uint32_t width = 2 * depth, size = uint32_t(key.size());
    bool inPlace = plain && width < sizeof kSpaces && size < OutputBuffer::kSize;
    uint8_t* to = inPlace ? out.room(width + size + 4) : nullptr;
    if (!to) return writeKeyThroughBuffer(key);
    to = OutputBuffer::put(to, kSpaces, width);
    *to++ = '"';
    to = OutputBuffer::put(to, key.data(), size);
    out.advance(OutputBuffer::put(to, "\": ", 3));
}

void JsonWriter::writeTree(const RbfTree& tree) {
    useTree(tree);
    writeTable(tree.root());
    out.writeLiteral("\n");
}

void JsonWriter::writeMembersOf(uint32_t table) {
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
    uint32_t keyNumber = tree_->key(item);
    std::string_view key = tree_->keyText(keyNumber);
    writeKey(key, isPlainKey(keyNumber));
    path.push_back(key);
    openObject();
}

void JsonWriter::writeEntry(uint32_t item) {
    // The key's text straight from the file, not through the process-wide
    // dictionary, which other conversions may be adding to. A type JSON
    // cannot hold is refused before anything of the entry is written.
    uint32_t keyNumber = tree_->key(item), type = tree_->type(item), value = tree_->value(item);
    std::string_view key = tree_->keyText(keyNumber);
    if (type > eAttributeInteger) refuseType(key, type);
    writeKey(key, isPlainKey(keyNumber));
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
            char* at = numberSpace(kJsonFloatTextMax);
            endNumber(at, formatJsonFloat(std::bit_cast<float>(value), at));
            break;
        }
        default: {  // an integer: other types were refused above
            char* at = numberSpace(kIntegerTextMax);
            endNumber(at, std::to_chars(at, at + kIntegerTextMax, static_cast<int32_t>(value)).ptr);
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

// A number is formatted in place while the buffer has room for the
// longest, else in the scratch and written from there.
char* JsonWriter::numberSpace(uint32_t longest) {
    uint8_t* room = out.room(longest);
    return room ? reinterpret_cast<char*>(room) : scratch;
}

void JsonWriter::endNumber(char* at, char* end) {
    if (at == scratch)
        out.write(scratch, uint32_t(end - scratch));
    else
        out.advance(reinterpret_cast<uint8_t*>(end));
}

void JsonWriter::writeKeyThroughBuffer(std::string_view key) {
    writeIndent();
    writeJsonKey(out, key.data(), uint32_t(key.size()));
    out.writeLiteral(": ");
}

void JsonWriter::useTree(const RbfTree& tree) {
    tree_ = &tree;
    keyForms_.assign(tree.keyCount(), kUnchecked);
}

bool JsonWriter::isPlainKey(uint32_t key) {
    uint8_t& form = keyForms_[key];
    if (form == kUnchecked) {
        std::string_view text = tree_->keyText(key);
        form = isPlainJsonKey(text.data(), uint32_t(text.size())) ? kPlain : kEscaped;
    }
    return form == kPlain;
}

void JsonWriter::writeIndent() {
    uint32_t width = 2 * depth;
    while (width) {
        uint32_t n = width < sizeof kSpaces - 1 ? width : uint32_t(sizeof kSpaces - 1);
        out.write(kSpaces, n);
        width -= n;
    }
}

// Placed after refuseType, whose line its message names. A table's text
// depends only on the table and its depth.
void JsonWriter::writeTable(uint32_t table) {
    writeTableWith(memo_, out, table, depth, [&] { writeMembersOf(table); });
}

}  // namespace halvane

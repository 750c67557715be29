#include "json/JsonWriter.h"

#include <charconv>
#include <memory>

#include "halvane/QuorException.h"
#include "halvane/Replay.h"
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

// Writes the value of the entry whose key has just been written.
struct JsonWriter::EntryValue {
    JsonWriter& w;
    std::string_view key;

    void string(std::string_view bytes) { writeJsonString(w.out, bytes.data(), uint32_t(bytes.size())); }
    void boolean(bool value) {
        if (value)
            w.out.writeLiteral("true");
        else
            w.out.writeLiteral("false");
    }
    void table(IAttributeTable& inner) {
        w.path.push_back(key);
        w.writeTable(inner);
        w.path.pop_back();
    }
    void floating(float value) {
        char* end = formatJsonFloat(value, w.scratch);
        w.out.write(w.scratch, uint32_t(end - w.scratch));
    }
    void integer(int32_t value) {
        char* end = std::to_chars(w.scratch, w.scratch + sizeof w.scratch, value).ptr;
        w.out.write(w.scratch, uint32_t(end - w.scratch));
    }
    [[noreturn]] void unknown(uint32_t type) { w.refuseType(key, type); }
};

void JsonWriter::writeDocument(IAttributeTable& root) {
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

void JsonWriter::writeTable(IAttributeTable& table) {
    uint32_t n = table.getChildCount();
    if (n == 0) {
        out.writeLiteral("{}");
        return;
    }
    openObject();
    for (uint32_t i = 0; i < n; ++i) {
        if (i) out.writeLiteral(",\n");
        std::unique_ptr<IAttributeValue> child(table.getChild(i));
        writeEntry(*child);
    }
    closeObject();
}

void JsonWriter::openMember(IAttributeValue& value, uint32_t index) {
    if (index) out.writeLiteral(",\n");
    std::string_view key = halvane::keyOf(value);
    writeKey(key);
    path.push_back(key);
    openObject();
}

void JsonWriter::writeEntry(IAttributeValue& value) {
    // The key's text straight from the file, not through the process-wide
    // dictionary, which other conversions may be adding to. A type JSON
    // cannot hold is refused before anything of the entry is written.
    std::string_view key = halvane::keyOf(value);
    uint32_t type = value.getType();
    if (type > eAttributeInteger) refuseType(key, type);
    writeKey(key);
    halvane::visitValue(value, type, EntryValue{*this, key});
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

#include "textout/TextAttributeWriter.h"

#include <bit>
#include <charconv>
#include <cstring>

#include "convert/FloatText.h"
#include "halvane/KeyBytes.h"
#include "halvane/Replay.h"
#include "halvane/UcsFile.h"

namespace halvane {

TextAttributeWriter::TextAttributeWriter(IFile* output, const TextWriterSettings& settings, bool header)
    : out_(output), settings_(settings) {
    if (header) out_.writeLiteral("-- Made by Halvane\r\n");
}

// The guide goes first; `out_` then flushes as the members are destroyed.
TextAttributeWriter::~TextAttributeWriter() { guide_.reset(); }

// The guide is made longer as the nesting deepens, so that writing it, once
// a line, only copies.
void TextAttributeWriter::deepen() {
    indent_ += kIndentStep;
    if (guideLength_ >= indent_) return;
    guide_.reset();
    guideLength_ = 2 * (2 * indent_ - guideLength_);
    guide_.reset(new uint8_t[static_cast<uint32_t>(guideLength_)]);
    std::memset(guide_.get(), ' ', static_cast<uint32_t>(guideLength_));
    for (int32_t i = 0; i < guideLength_; i += 2) guide_[i] = settings_.separator;
}

inline void TextAttributeWriter::writeIndent() {
    if (indent_ > 0) out_.write(guide_.get(), static_cast<uint32_t>(indent_));
}

// Inlined: it runs once per entry.
[[gnu::always_inline]] inline void TextAttributeWriter::writeKey(std::string_view key, bool bare) {
    uint32_t indent = static_cast<uint32_t>(indent_), size = static_cast<uint32_t>(key.size());
    // Most keys are bare and short: the guide, the key and ": " go in place
    // in one step while the buffer has room.
    if (bare && size < OutputBuffer::kSize) {
        if (uint8_t* to = out_.room(indent + size + 2)) {
            to = OutputBuffer::put(to, guide_.get(), indent);
            to = OutputBuffer::put(to, key.data(), size);
            *to++ = ':';
            *to++ = ' ';
            out_.advance(to);
            return;
        }
    }
    writeIndent();
    if (bare) {
        out_.write(key.data(), uint32_t(key.size()));
    } else {
        // Quoted only when bare it would not read back, so that a file of
        // bare keys is written as it always was.
        out_.writeLiteral("\"");
        writeDoubledQuotes(key.data(), uint32_t(key.size()));
        out_.writeLiteral("\"");
    }
    out_.writeLiteral(": ");
}

void TextAttributeWriter::openTable() {
    out_.writeLiteral("{\r\n");
    deepen();
}

void TextAttributeWriter::closeTable() {
    indent_ -= kIndentStep;
    if (indent_ < 0) indent_ = 0;
    writeIndent();
    out_.writeLiteral("};\r\n");
}

void TextAttributeWriter::writeTable(IAttributeTable* table) {
    uint32_t n = table->getChildCount();
    openTable();
    for (uint32_t i = 0; i < n; ++i) {
        std::unique_ptr<IAttributeValue> child(table->getChild(i));
        writeEntry(child.get());
    }
    closeTable();
}

// Writes the value of the entry whose key has just been written, and the
// line's end.
struct TextAttributeWriter::EntryValue {
    TextAttributeWriter& w;

    void string(std::string_view bytes) { w.writeString(bytes); }
    void boolean(bool value) { w.writeBoolean(value); }
    void table(IAttributeTable& inner) { w.writeTable(&inner); }
    void floating(float x) { w.writeFloat(x); }
    void integer(int32_t x) { w.writeInteger(x); }
    void unknown(uint32_t) { w.writeUnknown(); }
};

void TextAttributeWriter::writeEntry(IAttributeValue* value) {
    // The key's text straight from the file, not through the process-wide
    // dictionary, which other conversions may be adding to.
    uint32_t keyLength = 0;
    const char* key = value->getNameText(keyLength);
    writeKey({key, keyLength}, isBare(key, keyLength));
    halvane::visitValue(*value, EntryValue{*this});
}

void TextAttributeWriter::writeTree(const RbfTree& tree) {
    useTree(tree);
    writeTableOf(tree.root());
}

void TextAttributeWriter::useTree(const RbfTree& tree) {
    tree_ = &tree;
    keyForms_.assign(tree.keyCount(), kUnchecked);
}

// A table's text depends only on the table and the width of the guide.
void TextAttributeWriter::writeTableOf(uint32_t table) {
    writeTableWith(memo_, out_, table, static_cast<uint32_t>(indent_), [&] { writeChildrenOf(table); });
}

void TextAttributeWriter::writeChildrenOf(uint32_t table) {
    RbfChildren children(*tree_, table);
    openTable();
    for (uint32_t i = 0; i < children.size(); ++i) writeEntry(children.at(*tree_, i));
    closeTable();
}

void TextAttributeWriter::openMember(uint32_t item, uint32_t) {
    uint32_t key = tree_->key(item);
    writeKey(tree_->keyText(key), isBareKey(key));
    openTable();
}

// The same walk over the value's type as visitValue.
void TextAttributeWriter::writeEntry(uint32_t item) {
    const RbfTree& tree = *tree_;
    uint32_t key = tree.key(item);
    writeKey(tree.keyText(key), isBareKey(key));
    uint32_t value = tree.value(item);
    switch (tree.type(item)) {
        case eAttributeString: writeString(tree.stringAt(value)); break;
        case eAttributeBoolean: writeBoolean(value != 0); break;
        case eAttributeTable: writeTableOf(value); break;
        case eAttributeFloat: writeFloat(std::bit_cast<float>(value)); break;
        case eAttributeInteger: writeInteger(static_cast<int32_t>(value)); break;
        default: writeUnknown(); break;
    }
}

bool TextAttributeWriter::isBareKey(uint32_t key) {
    uint8_t& form = keyForms_[key];
    if (form == kUnchecked) {
        std::string_view text = tree_->keyText(key);
        form = isKeyText(text.data(), text.size()) ? kBare : kQuoted;
    }
    return form == kBare;
}

bool TextAttributeWriter::isBare(const char* key, uint32_t length) {
    size_t slot = size_t((reinterpret_cast<uintptr_t>(key) * 0x9E3779B97F4A7C15ull) >> 56) % kKeyCacheSize;
    if (checkedKeys_[slot] != key) {
        checkedKeys_[slot] = key;
        bareKeys_[slot] = isKeyText(key, length);
    }
    return bareKeys_[slot];
}

void TextAttributeWriter::writeString(std::string_view bytes) {
    // Most strings are short and hold no quote: they go in place in one step
    // while the buffer has room.
    uint32_t size = static_cast<uint32_t>(bytes.size());
    if (size < OutputBuffer::kSize && !std::memchr(bytes.data(), '"', size)) {
        if (uint8_t* to = out_.room(size + 5)) {
            *to++ = '"';
            to = OutputBuffer::put(to, bytes.data(), size);
            out_.advance(OutputBuffer::put(to, "\";\r\n", 4));
            return;
        }
    }
    out_.writeLiteral("\"");
    writeDoubledQuotes(bytes.data(), uint32_t(bytes.size()));
    out_.writeLiteral("\";\r\n");
}

// Every double quote is written twice; all other bytes once, unchanged.
// Quotes are rare: memchr finds them faster than a loop over the bytes.
void TextAttributeWriter::writeDoubledQuotes(const char* p, uint32_t len) {
    while (const char* quote = static_cast<const char*>(std::memchr(p, '"', len))) {
        // The quote is written with the bytes before it and again on its own.
        uint32_t upTo = static_cast<uint32_t>(quote + 1 - p);
        out_.write(p, upTo);
        out_.writeLiteral("\"");
        p += upTo;
        len -= upTo;
    }
    out_.write(p, len);
}

void TextAttributeWriter::writeBoolean(bool value) {
    if (value)
        out_.writeLiteral("true;\r\n");
    else
        out_.writeLiteral("false;\r\n");
}

// A number and the line's end are formatted in place while the buffer has
// room for the longest, else in the scratch and written from there.
void TextAttributeWriter::writeFloat(float x) {
    uint8_t* room = out_.room(kFloatTextMax + 3);
    char* at = room ? reinterpret_cast<char*>(room) : scratch_;
    char* end = settings_.exactFloats ? formatFloatExact(x, at) : formatFloat(x, at);
    std::memcpy(end, ";\r\n", 3);
    if (room)
        out_.advance(reinterpret_cast<uint8_t*>(end + 3));
    else
        out_.write(scratch_, static_cast<uint32_t>(end + 3 - scratch_));
}

void TextAttributeWriter::writeInteger(int32_t x) {
    UcsFile* ucs = settings_.ucsFile;
    if (!ucs) {
        uint8_t* room = out_.room(kIntegerTextMax + 3);
        char* at = room ? reinterpret_cast<char*>(room) : scratch_;
        char* end = std::to_chars(at, at + kIntegerTextMax, x).ptr;
        std::memcpy(end, ";\r\n", 3);
        if (room)
            out_.advance(reinterpret_cast<uint8_t*>(end + 3));
        else
            out_.write(scratch_, static_cast<uint32_t>(end + 3 - scratch_));
        return;
    }
    char* end = std::to_chars(scratch_, scratch_ + sizeof scratch_, x).ptr;
    // A number below the threshold gets no comment, so it is not looked up.
    QuorString* text = x >= settings_.ucsThreshold ? (*ucs)[static_cast<uint32_t>(x)] : nullptr;
    *end++ = ';';
    out_.write(scratch_, static_cast<uint32_t>(end - scratch_));
    if (text) {
        out_.writeLiteral(" -- ");
        out_.writeWide(text->getCharacters(), text->length());
    }
    out_.writeLiteral("\r\n");
}

}  // namespace halvane

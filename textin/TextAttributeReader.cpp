#include "textin/TextAttributeReader.h"

#include <bit>
#include <cstring>
#include <iterator>
#include <limits>
#include <string_view>

#include "attrlib/ConverterRecords.h"
#include "attrlib/IAttributeBuilder.h"
#include "attrlib/QuorException.h"
#include "attrlib/RbfLimits.h"
#include "textin/ByteClass.h"
#include "textin/NumberScanner.h"
#include "textin/StringScanner.h"

namespace {

constexpr uint8_t kAnyState = 0xFE;
constexpr uint8_t kNoState = 0xFF;

// For each byte class: the one state in which it is accepted, and the error
// raised in every other state. parse() handles first what is accepted in any
// state (white space, line feeds, a doubled minus that starts a comment) and
// the boolean literals where a value is expected; 't' and 'f' are key
// letters otherwise.
struct ClassRule {
    uint8_t acceptedIn;
    const char16_t* unexpected;
};

constexpr ClassRule kClassRules[] = {
    /* Invalid    */ {kNoState, u"Invalid character"},
    /* Blank      */ {kAnyState, nullptr},
    /* LineFeed   */ {kAnyState, nullptr},
    /* Minus      */ {ExpectValue, u"Unexpected number"},
    /* Digit      */ {ExpectValue, u"Unexpected number"},
    /* Quote      */ {ExpectValue, u"Unexpected string"},
    /* BoolLetter */ {ExpectKey, u"Unexpected key"},
    /* KeyLetter  */ {ExpectKey, u"Unexpected key"},
    /* Colon      */ {ExpectSeparator, u"Unexpected key/value seperator"},
    /* Semicolon  */ {ExpectTerminator, u"Unexpected end of statement"},
    /* OpenBrace  */ {ExpectValue, u"Unexpected table"},
    /* CloseBrace */ {ExpectKey, u"Unexpected end of table"},
    /* Guide      */ {ExpectKey, u"Unexpected character"},
};
static_assert(std::size(kClassRules) == size_t(ByteClass::Guide) + 1);

// Indexed by eReaderState.
constexpr const char16_t* kExpectation[] = {
    u"(was expecting a ':')",       u"(was expecting a value)",     u"(was expecting a key or end of table)",
    u"(was expecting a semicolon)", u"(was expecting end of file)",
};

}  // namespace

TextAttributeReader::TextAttributeReader(IFile* file, IAttributeBuilder* builder, int32_t maxTokenBytes)
    : input(file, maxTokenBytes), builder(builder) {}

void TextAttributeReader::parse() {
    state = ExpectValue;
    line = 1;
    try {
        readAll();
    } catch (const InputBufferFull& full) {
        if (full.outOfMemory)
            throw new QuorException(kConverterSource, eLineTextSyntax, nullptr,
                                    u"Error while reading text file:\nOut of memory for a token of %li bytes",
                                    full.bytes);
        throw new QuorException(kConverterSource, eLineTextSyntax, nullptr,
                                u"Error while reading text file:\nA single token is longer than %li bytes", full.bytes);
    }
    if (!tableLines.empty())
        throw new QuorException(
            kConverterSource, eLineUnbalancedTable, nullptr,
            u"Error while reading text file; on line %li:\nUnbalanced table ('{' without a matching '}')",
            tableLines.back());
}

void TextAttributeReader::readAll() {
    skipByteOrderMark();
    while (input.ensure(0)) {
        ByteClass cls = kByteClass[input[0]];
        switch (cls) {
            case ByteClass::Blank:
            case ByteClass::LineFeed: skipLayout(); continue;
            case ByteClass::Guide:
                if (state == ExpectKey) {
                    skipLayout();
                    continue;
                }
                break;
            case ByteClass::Minus:
                if (input.ensure(1) && input[1] == '-') {
                    skipComment();
                    continue;
                }
                break;
            case ByteClass::Quote:
                if (state == ExpectKey) {
                    readQuotedKey();
                    continue;
                }
                break;
            case ByteClass::BoolLetter:
                if (state == ExpectValue && readBoolean()) continue;
                break;
            case ByteClass::KeyLetter:
                if (state == ExpectValue && exactFloats && readSpecialFloat()) continue;
                break;
            default: break;
        }

        if (kClassRules[size_t(cls)].acceptedIn != state) raiseError(kClassRules[size_t(cls)].unexpected);

        switch (cls) {
            case ByteClass::Minus:
            case ByteClass::Digit: scanNumber(*this); break;
            case ByteClass::Quote:
                input.advance(1);
                scanString(*this);
                break;
            case ByteClass::BoolLetter:
            case ByteClass::KeyLetter: readKey(); break;
            case ByteClass::Colon:
                input.advance(1);
                state = ExpectValue;
                break;
            case ByteClass::Semicolon: endStatement(); break;
            case ByteClass::OpenBrace: openTable(); break;
            case ByteClass::CloseBrace: closeTable(); break;
            case ByteClass::Invalid:
            case ByteClass::Blank:
            case ByteClass::LineFeed:
            case ByteClass::Guide: break;  // refused by the rule check, or handled above
        }
    }
}

// White space and line feeds, and the guide characters where a key may
// come, are taken in runs rather than one turn of parse() each. Stops at
// any other byte, or at the end of input.
void TextAttributeReader::skipLayout() {
    const bool guides = state == ExpectKey;
    do {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(input.data());
        int32_t n = input.run();
        int32_t i = 0;
        for (; i < n; ++i) {
            ByteClass cls = kByteClass[p[i]];
            if (cls == ByteClass::LineFeed)
                line = int32_t(uint32_t(line) + 1);  // wraps rather than overflows on absurd inputs
            else if (cls != ByteClass::Blank && !(guides && cls == ByteClass::Guide))
                break;
        }
        input.advance(i);
        if (i < n) return;
    } while (input.ensure(0));
}

void TextAttributeReader::raiseError(const char16_t* message) {
    // Quote at most 20 bytes; the formatter also stops at a zero byte.
    int32_t shown = input.available() < 20 ? input.available() : 20;
    QuorString quoted = QuorFormat(u"%.20S", std::string_view(input.data(), size_t(shown)));
    if (escapeQuotedControls) quoted = quoted.escapeControls();
    throw new QuorException(kConverterSource, eLineTextSyntax, nullptr,
                            u"Error while reading text file; on line %li, at \"%s\":\n%s %s", line, quoted, message,
                            kExpectation[state]);
}

bool TextAttributeReader::startsWith(std::string_view word) {
    for (int32_t i = 0; i < int32_t(word.size()); ++i)
        if (!input.ensure(i) || input[i] != uint8_t(word[size_t(i)])) return false;
    return true;
}

// An editor's UTF-8 mark is skipped; its UTF-16 marks mean the text is in
// an encoding the reader does not read, which is better said than shown as
// an invalid character.
void TextAttributeReader::skipByteOrderMark() {
    if (startsWith("\xEF\xBB\xBF")) {
        input.advance(3);
    } else if (startsWith("\xFF\xFE") || startsWith("\xFE\xFF")) {
        throw new QuorException(kConverterSource, eLineTextSyntax, nullptr,
                                u"Error while reading text file; on line 1:\nThe file is saved as UTF-16 text; "
                                u"save it as UTF-8 to convert it");
    }
}

bool TextAttributeReader::readSpecialFloat() {
    float value;
    if (startsWith("inf"))
        value = std::numeric_limits<float>::infinity();
    else if (startsWith("nan"))
        value = std::bit_cast<float>(uint32_t(0x7FC00000));  // the one NaN the file keeps
    else
        return false;
    if (input.ensure(3) && isKeyByte(input[3])) return false;  // a longer word
    builder->setValueFloat(value);
    input.advance(3);
    state = ExpectTerminator;
    return true;
}

bool TextAttributeReader::readBoolean() {
    if (startsWith("true")) {
        builder->setValueBoolean(true);
        input.advance(4);
    } else if (startsWith("false")) {
        builder->setValueBoolean(false);
        input.advance(5);
    } else {
        return false;
    }
    state = ExpectTerminator;
    return true;
}

void TextAttributeReader::readKey() {
    int32_t length = 1;
    for (;;) {
        // Bytes already read are looked at directly; ensure() runs only at
        // their end, where it would read.
        const uint8_t* p = reinterpret_cast<const uint8_t*>(input.data());
        int32_t available = input.available();
        while (length < available && isKeyByte(p[length])) ++length;
        if (length < available || !input.ensure(length) || !isKeyByte(input[length])) break;
        ++length;
    }
    builder->setKey(input.data(), uint32_t(length));
    input.advance(length);
    takeSeparator();
}

// A key outside the bare-key rule, as the writer quotes it: the bytes up to
// a lone double quote, each doubled quote standing for one.
void TextAttributeReader::readQuotedKey() {
    input.advance(1);
    int32_t length = 0;  // bytes looked at, from the cursor
    bool doubled = false;
    for (;;) {
        int32_t available = input.available();
        const void* quote = std::memchr(input.data() + length, '"', size_t(available - length));
        if (!quote) {
            length = available;
            if (!input.ensure(length)) raiseError(u"Key without closing '\"'");
            continue;
        }
        length = int32_t(static_cast<const char*>(quote) - input.data());
        if (!input.ensure(length + 1) || input[length + 1] != '"') break;
        doubled = true;
        length += 2;
    }
    if (doubled) {
        quotedKey.clear();
        for (int32_t i = 0; i < length; ++i) {
            quotedKey += input.data()[i];
            if (input[i] == '"') ++i;
        }
        builder->setKey(quotedKey.data(), uint32_t(quotedKey.size()));
    } else {
        builder->setKey(input.data(), uint32_t(length));
    }
    input.advance(length + 1);
    takeSeparator();
}

void TextAttributeReader::takeSeparator() {
    state = ExpectSeparator;
    // The usual ": " after a key, taken here rather than in two turns of
    // parse(); anything else is left to parse().
    if (input.ensure(0) && input[0] == ':') {
        input.advance(1);
        state = ExpectValue;
        if (input.ensure(0) && input[0] == ' ') input.advance(1);
    }
}

void TextAttributeReader::skipComment() {
    input.advance(2);
    while (input.ensure(0)) {
        const char* p = input.data();
        int32_t n = input.run();
        int32_t i = 0;
        while (i < n && p[i] != '\r' && p[i] != '\n') ++i;
        input.advance(i);
        if (i < n) return;
    }
}

void TextAttributeReader::openTable() {
    if (tableLines.size() >= kRbfMaxDepth) raiseError(u"Tables nested too deeply");
    input.advance(1);
    tableLines.push_back(line);
    builder->pushTable();
    state = ExpectKey;
}

void TextAttributeReader::closeTable() {
    tableLines.pop_back();
    input.advance(1);
    builder->setValueTable(builder->popTable());
    state = ExpectTerminator;
}

void TextAttributeReader::endStatement() {
    input.advance(1);
    if (tableLines.empty()) {
        state = ExpectEnd;
    } else {
        builder->setTable();
        state = ExpectKey;
    }
    skipLayout();
}

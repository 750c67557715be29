#include "textin/TextAttributeReader.h"

#include <bit>
#include <iterator>
#include <limits>
#include <string_view>

#include "convert/ConverterRecords.h"
#include "halvane/IAttributeBuilder.h"
#include "halvane/QuorException.h"
#include "halvane/RbfLimits.h"
#include "textin/ByteClass.h"
#include "textin/NumberScanner.h"
#include "textin/StringScanner.h"

namespace halvane {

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

TextAttributeReader::TextAttributeReader(IFile* file, IAttributeBuilder* builder, const TextReaderOptions& options)
    : input_(file, options.maxTokenBytes),
      builder_(builder),
      exactFloats_(options.exactFloats),
      escapeQuotedControls_(options.escapeQuotedControls) {}

void TextAttributeReader::parse() {
    state_ = ExpectValue;
    line_ = 1;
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
    if (!tableLines_.empty())
        throw new QuorException(
            kConverterSource, eLineUnbalancedTable, nullptr,
            u"Error while reading text file; on line %li:\nUnbalanced table ('{' without a matching '}')",
            tableLines_.back());
}

// Inline: once per value, and only readAll() calls these two.
inline void TextAttributeReader::readNumber() {
    ScannedToken token = scanNumber(input_, exactFloats_);
    if (token.kind == TokenKind::Integer)
        builder_->setValueInteger(token.integer);
    else if (token.kind == TokenKind::Float)
        builder_->setValueFloat(token.real);
    else
        raiseScanError(token);
    input_.advance(token.length);
    state_ = ExpectTerminator;
}

// Line feeds inside the string do not advance the line counter.
inline void TextAttributeReader::readString() {
    input_.advance(1);
    ScannedToken token = scanString(input_);
    if (token.kind != TokenKind::String) raiseScanError(token);
    builder_->setValueString(token.text, uint32_t(token.length));
    input_.advance(token.length + 1);
    state_ = ExpectTerminator;
}

inline void TextAttributeReader::takeSeparator() {
    state_ = ExpectSeparator;
    // The usual ": " after a key, taken here rather than in two turns of
    // parse(); anything else is left to parse().
    if (input_.ensure(0) && input_[0] == ':') {
        input_.advance(1);
        state_ = ExpectValue;
        if (input_.ensure(0) && input_[0] == ' ') input_.advance(1);
    }
}

// Inline: once per entry, and only readAll() calls it.
inline void TextAttributeReader::readKey() {
    int32_t length = input_.span<KeyByteSet>(1);
    builder_->setKey(input_.data(), uint32_t(length));
    // The usual ": " taken with the key in one advance, where the buffer
    // would neither read nor move before its end.
    if (length + 2 <= input_.run() && input_[length] == ':') {
        input_.advance(length + 1 + (input_[length + 1] == ' ' ? 1 : 0));
        state_ = ExpectValue;
        return;
    }
    input_.advance(length);
    takeSeparator();
}

void TextAttributeReader::raiseScanError(ScannedToken error) {
    input_.advance(error.length);
    raiseError(error.error);
}

// Raises the error for a byte of class `cls` unless the state accepts it.
inline void TextAttributeReader::accept(ByteClass cls) {
    const ClassRule& rule = kClassRules[size_t(cls)];
    if (rule.acceptedIn != state_) raiseError(rule.unexpected);
}

// One branch on each token's class: the class of a value is hard to
// predict, and a second branch on it would be mispredicted as often.
void TextAttributeReader::readAll() {
    skipByteOrderMark();
    while (input_.ensure(0)) {
        ByteClass cls = kByteClass[input_[0]];
        switch (cls) {
            case ByteClass::Blank:
            case ByteClass::LineFeed: skipLayout(); break;
            case ByteClass::Guide:
                accept(cls);
                skipLayout();
                break;
            case ByteClass::Minus:
                if (input_.ensure(1) && input_[1] == '-') {
                    skipComment();
                    break;
                }
                [[fallthrough]];
            case ByteClass::Digit:
                accept(cls);
                readNumber();
                break;
            case ByteClass::Quote:
                if (state_ == ExpectKey) {
                    readQuotedKey();
                    break;
                }
                accept(cls);
                readString();
                break;
            case ByteClass::BoolLetter:
                if (state_ == ExpectValue && readBoolean()) break;
                accept(cls);
                readKey();
                break;
            case ByteClass::KeyLetter:
                if (state_ == ExpectValue && exactFloats_ && readSpecialFloat()) break;
                accept(cls);
                readKey();
                break;
            case ByteClass::Colon:
                accept(cls);
                input_.advance(1);
                state_ = ExpectValue;
                break;
            case ByteClass::Semicolon:
                accept(cls);
                endStatement();
                break;
            case ByteClass::OpenBrace:
                accept(cls);
                openTable();
                break;
            case ByteClass::CloseBrace:
                accept(cls);
                closeTable();
                break;
            case ByteClass::Invalid: accept(cls); break;
        }
    }
}

// White space and line feeds, and the guide characters where a key may
// come, are taken in runs rather than one turn of parse() each. Stops at
// any other byte, or at the end of input.
void TextAttributeReader::skipLayout() {
    const bool guides = state_ == ExpectKey;
    do {
        int32_t n = input_.run();
        LayoutRun layout = runs::layout(input_.bytes(), 0, n, guides);
        line_ = int32_t(uint32_t(line_) + uint32_t(layout.lineFeeds));  // wraps rather than overflows on absurd inputs
        input_.advance(layout.end);
        if (layout.end < n) return;
    } while (input_.ensure(0));
}

void TextAttributeReader::raiseError(const char16_t* message) {
    // Quote at most 20 bytes; the formatter also stops at a zero byte.
    int32_t shown = input_.available() < 20 ? input_.available() : 20;
    QuorString quoted = QuorFormat(u"%.20S", std::string_view(input_.data(), size_t(shown)));
    if (escapeQuotedControls_) quoted = quoted.escapeControls();
    throw new QuorException(kConverterSource, eLineTextSyntax, nullptr,
                            u"Error while reading text file; on line %li, at \"%s\":\n%s %s", line_, quoted, message,
                            kExpectation[state_]);
}

bool TextAttributeReader::startsWith(std::string_view word) {
    for (int32_t i = 0; i < int32_t(word.size()); ++i)
        if (!input_.ensure(i) || input_[i] != uint8_t(word[size_t(i)])) return false;
    return true;
}

// An editor's UTF-8 mark is skipped; its UTF-16 marks mean the text is in
// an encoding the reader does not read, which is better said than shown as
// an invalid character.
void TextAttributeReader::skipByteOrderMark() {
    if (startsWith("\xEF\xBB\xBF")) {
        input_.advance(3);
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
    if (input_.ensure(3) && isKeyByte(input_[3])) return false;  // a longer word
    builder_->setValueFloat(value);
    input_.advance(3);
    state_ = ExpectTerminator;
    return true;
}

bool TextAttributeReader::readBoolean() {
    if (startsWith("true")) {
        builder_->setValueBoolean(true);
        input_.advance(4);
    } else if (startsWith("false")) {
        builder_->setValueBoolean(false);
        input_.advance(5);
    } else {
        return false;
    }
    state_ = ExpectTerminator;
    return true;
}

// A key outside the bare-key rule, as the writer quotes it: the bytes up to
// a lone double quote, each doubled quote standing for one.
void TextAttributeReader::readQuotedKey() {
    input_.advance(1);
    int32_t length = 0;  // bytes looked at, from the cursor
    bool doubled = false;
    for (;;) {
        length = input_.find(length, '"');
        if (length < 0) raiseError(u"Key without closing '\"'");
        if (!input_.ensure(length + 1) || input_[length + 1] != '"') break;
        doubled = true;
        length += 2;
    }
    if (doubled) {
        quotedKey_.clear();
        for (int32_t i = 0; i < length; ++i) {
            quotedKey_ += input_.data()[i];
            if (input_[i] == '"') ++i;
        }
        builder_->setKey(quotedKey_.data(), uint32_t(quotedKey_.size()));
    } else {
        builder_->setKey(input_.data(), uint32_t(length));
    }
    input_.advance(length + 1);
    takeSeparator();
}

void TextAttributeReader::skipComment() {
    input_.advance(2);
    while (input_.ensure(0)) {
        int32_t n = input_.run();
        int32_t i = runs::untilLineEnd(input_.bytes(), 0, n);
        input_.advance(i);
        if (i < n) return;
    }
}

void TextAttributeReader::openTable() {
    if (tableLines_.size() >= kRbfMaxDepth) raiseError(u"Tables nested too deeply");
    input_.advance(1);
    tableLines_.push_back(line_);
    builder_->pushTable();
    state_ = ExpectKey;
}

void TextAttributeReader::closeTable() {
    tableLines_.pop_back();
    input_.advance(1);
    builder_->setValueTable(builder_->popTable());
    state_ = ExpectTerminator;
}

void TextAttributeReader::endStatement() {
    input_.advance(1);
    if (tableLines_.empty()) {
        state_ = ExpectEnd;
    } else {
        builder_->setTable();
        state_ = ExpectKey;
    }
    skipLayout();
}

}  // namespace halvane

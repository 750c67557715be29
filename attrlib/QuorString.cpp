/*
 * Implements a string of UTF-16 units on top of std::u16string, with 32-bit positions and npos for
 * a failed search. The cutting methods leave the string alone and return new ones: beforeLast()
 * and afterLast() get their position from lastIndexOf() and pass it to mid(). Caseless comparison
 * folds ASCII letters only.
 */
#include "halvane/QuorString.h"

#include "halvane/Utf.h"

namespace halvane {

namespace {
char16_t foldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }
bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }
}  // namespace

QuorString::QuorString(const char16_t* text) {
    if (text) text_.assign(text, QuorStrFunctions::len(text));
}

QuorString::QuorString(const char16_t* units, uint32_t count) : text_(units, count) {}

QuorString& QuorString::operator=(const char16_t* text) {
    if (text)
        text_.assign(text, QuorStrFunctions::len(text));
    else
        text_.clear();
    return *this;
}

QuorString& QuorString::append(const QuorString& other) {
    text_.append(other.text_);
    return *this;
}

QuorString& QuorString::append(const char16_t* units, uint32_t count) {
    text_.append(units, count);
    return *this;
}

QuorString& QuorString::append(char16_t unit) {
    text_.push_back(unit);
    return *this;
}

uint32_t QuorString::indexOf(char16_t ch, uint32_t start, uint32_t end) const {
    // npos as the end means the end of the text, and a larger end is clamped to it. A start at or
    // past the stop finds nothing.
    size_t stop = (end == npos || end > text_.size()) ? text_.size() : end;
    for (size_t i = start; i < stop; ++i)
        if (text_[i] == ch) return static_cast<uint32_t>(i);
    return npos;
}

uint32_t QuorString::lastIndexOf(char16_t ch) const {
    size_t i = text_.rfind(ch);
    return i == std::u16string::npos ? npos : static_cast<uint32_t>(i);
}

QuorString QuorString::mid(uint32_t start, uint32_t count) const {
    // substr() throws when the start lies past the end, so such a start yields an empty string
    // here. A count that runs over the end is cut short by substr() itself.
    if (start >= text_.size()) return QuorString();
    return QuorString(std::u16string_view(text_).substr(start, count));
}

// Without the character the whole text comes back, whereas afterLast() then returns an empty
// string. For "a.b.c" and a dot the two give "a.b" and "c".
QuorString QuorString::beforeLast(char16_t ch) const {
    uint32_t i = lastIndexOf(ch);
    return i == npos ? *this : mid(0, i);
}

QuorString QuorString::afterLast(char16_t ch) const {
    uint32_t i = lastIndexOf(ch);
    return i == npos ? QuorString() : mid(i + 1);
}

QuorString QuorString::trimWhitespace() const {
    size_t b = 0, e = text_.size();
    while (b < e && isSpace(text_[b])) ++b;
    while (e > b && isSpace(text_[e - 1])) --e;
    return QuorString(std::u16string_view(text_).substr(b, e - b));
}

QuorString QuorString::escapeControls() const {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string out;
    out.reserve(text_.size());
    for (char16_t c : text_) {
        // Tab is kept as it is. Unit 31 becomes \x1F, since 31 >> 4 is 1 and 31 & 15 is 15.
        if ((c < 32 && c != u'\t') || c == 127) {
            out += u"\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += c;
        }
    }
    return QuorString(out);
}

int QuorString::compareCaseless(const QuorString& other) const {
    size_t n = std::min(text_.size(), other.text_.size());
    for (size_t i = 0; i < n; ++i) {
        char16_t a = foldAscii(text_[i]), b = foldAscii(other.text_[i]);
        if (a != b) return a < b ? -1 : 1;
    }
    // With the common part equal, the shorter text sorts first: "ab" comes before "ABC", while
    // "AB" and "ab" compare as 0.
    if (text_.size() == other.text_.size()) return 0;
    return text_.size() < other.text_.size() ? -1 : 1;
}

int QuorString::compareCaseless(const char* narrow) const {
    QuorString wide;
    // Each byte becomes one unit without UTF-8 decoding, so this suits ASCII names. A null pointer
    // compares like an empty text.
    for (; narrow && *narrow; ++narrow) wide.append(char16_t(static_cast<unsigned char>(*narrow)));
    return compareCaseless(wide);
}

QuorString QuorString::fromUtf8(std::string_view utf8) {
    QuorString s;
    utf8ToUtf16(utf8, s.text_, eInvalidUtf8::Escaped);
    return s;
}

std::string QuorString::toUtf8() const {
    std::string out;
    utf16ToUtf8(text_, out, eInvalidUtf8::Escaped);
    return out;
}

uint32_t QuorStrFunctions::len(const char16_t* text) {
    uint32_t n = 0;
    while (text[n]) ++n;
    return n;
}

}  // namespace halvane

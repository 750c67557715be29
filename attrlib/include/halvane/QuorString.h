// Wide (UTF-16) string used for every path and message in the system.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace halvane {

class QuorString {
public:
    // Returned by indexOf when the character is absent; also "to the end" for its end argument.
    static constexpr uint32_t npos = 0xFFFFFFFFu;

    QuorString() = default;
    QuorString(const QuorString&) = default;
    QuorString(QuorString&&) noexcept = default;
    QuorString(const char16_t* text);  // NUL-terminated; null gives an empty string
    QuorString(const char16_t* units, uint32_t count);
    explicit QuorString(std::u16string_view text) : text_(text) {}

    QuorString& operator=(const QuorString&) = default;
    QuorString& operator=(QuorString&&) noexcept = default;
    QuorString& operator=(const char16_t* text);

    QuorString& append(const QuorString& other);
    QuorString& append(const char16_t* units, uint32_t count);
    QuorString& append(char16_t unit);
    QuorString& operator+=(const QuorString& other) { return append(other); }
    QuorString& operator+=(char16_t unit) { return append(unit); }

    uint32_t length() const { return static_cast<uint32_t>(text_.size()); }
    bool isEmpty() const { return text_.empty(); }
    const char16_t* getCharacters() const { return text_.c_str(); }  // NUL-terminated
    void clear() { text_.clear(); }
    char16_t operator[](uint32_t i) const { return text_[i]; }

    // First `ch` in [start, end), or npos. An end of npos (or past the length) means the whole rest.
    uint32_t indexOf(char16_t ch, uint32_t start = 0, uint32_t end = npos) const;
    uint32_t lastIndexOf(char16_t ch) const;
    // Up to `count` characters from `start`; clipped to the string.
    QuorString mid(uint32_t start, uint32_t count = npos) const;
    // Text before the last `ch`; the whole string when `ch` is absent.
    QuorString beforeLast(char16_t ch) const;
    // Text after the last `ch`; empty when `ch` is absent.
    QuorString afterLast(char16_t ch) const;
    // Copy without leading and trailing white space (space, tab, CR, LF, VT, FF).
    QuorString trimWhitespace() const;
    // The text with each control character (below 32 but tab, and 127) as
    // \xNN, so that showing it on a terminal cannot steer the terminal.
    QuorString escapeControls() const;
    // 0 when equal ignoring ASCII case; otherwise the sign of the first difference.
    int compareCaseless(const QuorString& other) const;
    int compareCaseless(const char* narrow) const;

    bool operator==(const QuorString& other) const { return text_ == other.text_; }
    std::u16string_view view() const { return text_; }

    // Conversions at the operating-system boundary.
    // Bytes that are not UTF-8 become U+DC80 + the byte and come back as that
    // byte, so that any file name survives; other lone surrogates become
    // U+FFFD (Utf.h, eInvalidUtf8::Escaped).
    static QuorString fromUtf8(std::string_view utf8);
    std::string toUtf8() const;

private:
    std::u16string text_;
};

namespace QuorStrFunctions {
// Length in UTF-16 units of a NUL-terminated wide text.
uint32_t len(const char16_t* text);
}  // namespace QuorStrFunctions

}  // namespace halvane

/*
 * Sorts the text of a JSON number, or of a typed float's payload, into a 32-bit integer, a float
 * or a kind of refusal. Conversion reports failure only through the result's kind; the message is
 * built separately, from that kind and the same text. Plain numbers and typed floats share the
 * decimal conversion and the one NaN, but a typed payload becomes a float even when it is a whole
 * number.
 */
#include "json/JsonNumber.h"

#include <bit>
#include <charconv>
#include <limits>

#include "halvane/DecimalFloat.h"
#include "halvane/QuorFormat.h"

namespace halvane {

namespace {

constexpr float kQuietNaN = std::bit_cast<float>(uint32_t(0x7FC00000));  // the one NaN the file keeps

JsonNumber floatNumber(float value) {
    JsonNumber n;
    n.kind = JsonNumber::Float;
    n.real = value;
    return n;
}

JsonNumber refused(JsonNumber::Kind kind) {
    JsonNumber n;
    n.kind = kind;
    return n;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether `text` is a number by JSON's grammar.
bool isDecimal(std::string_view text) {
    const char* p = text.data();
    return !text.empty() && jsonNumberLength(p) == text.size() && (isDigit(p[0]) || (p[0] == '-' && isDigit(p[1])));
}

// Only a value above the float range is refused; any other result is taken as decimalToFloat gives
// it.
JsonNumber decimalFloat(std::string_view text) {
    DecimalFloat value = decimalToFloat(text.data(), text.data() + text.size());
    if (value.range == FloatRange::Above) return refused(JsonNumber::OutsideFloats);
    return floatNumber(value.value);
}

}  // namespace

// Keeps a message short and printable: a token of 41 bytes or more shows its first 40, then three
// dots.
QuorString shownToken(std::string_view text) {
    QuorString s = QuorString::fromUtf8(text.substr(0, 40)).escapeControls();
    if (text.size() > 40) s.append(u"...", 3);
    return s;
}

// No length is passed, so the text must be followed by a readable byte that cannot continue a
// number: "-12.5e+3," gives 8. Digit runs may be empty, so a lone "-" gives 1, which is why
// isDecimal also looks for a leading digit.
size_t jsonNumberLength(const char* text) {
    const char* p = text;
    if (*p == '-') ++p;
    while (isDigit(*p)) ++p;
    if (*p == '.')
        for (++p; isDigit(*p);) ++p;
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (*p == '+' || *p == '-') ++p;
        while (isDigit(*p)) ++p;
    }
    return size_t(p - text);
}

JsonNumber readJsonNumber(std::string_view text) {
    // Most numbers are plain integers, read here in one pass; any other
    // text, and one of more than ten digits, takes the general way below.
    const char* end = text.data() + text.size();
    bool negative = !text.empty() && text[0] == '-';
    const char* digits = text.data() + (negative ? 1 : 0);
    if (digits < end && end - digits <= 10) {
        uint64_t value = 0;
        const char* p = digits;
        for (; p < end && isDigit(*p); ++p) value = value * 10 + uint64_t(*p - '0');
        if (p == end) {
            // The negative side reaches one further: -2147483648 is taken, 2147483648 refused. Ten
            // digits cannot overflow the 64-bit sum.
            if (value > uint64_t(std::numeric_limits<int32_t>::max()) + (negative ? 1 : 0))
                return refused(JsonNumber::OutsideIntegers);
            JsonNumber n;
            // Negated in 64 bits, since 2147483648 has no int32_t form before its sign is applied.
            n.integer = int32_t(negative ? -int64_t(value) : int64_t(value));
            return n;
        }
    }
    if (text == "NaN") return floatNumber(kQuietNaN);
    if (text == "Infinity" || text == "-Infinity")
        return floatNumber(text[0] == '-' ? -std::numeric_limits<float>::infinity()
                                          : std::numeric_limits<float>::infinity());
    // One pass over the few bytes rather than a search for each set.
    bool word = false, real = false;
    for (char c : text) {
        word |= c == 'N' || c == 'I';
        real |= c == '.' || c == 'e' || c == 'E';
    }
    // Tested before `real`, so a misspelt word that also holds an 'e' or a point is refused as a
    // word, not parsed as a decimal.
    if (word) return refused(JsonNumber::NotANumber);
    if (real) return decimalFloat(text);
    JsonNumber n;
    if (std::from_chars(text.data(), text.data() + text.size(), n.integer).ec != std::errc())
        return refused(JsonNumber::OutsideIntegers);
    return n;
}

// The lowercase words count only inside a string; a bare token has JSON's own spellings. A bare 5
// passes isDecimal and so becomes the float 5, where readJsonNumber would give an integer.
JsonNumber readTypedFloat(std::string_view text, bool fromString) {
    if (fromString) {
        if (text == "nan") return floatNumber(kQuietNaN);
        if (text == "inf") return floatNumber(std::numeric_limits<float>::infinity());
        if (text == "-inf") return floatNumber(-std::numeric_limits<float>::infinity());
    } else if (!isDecimal(text)) {
        return readJsonNumber(text);  // NaN, Infinity, -Infinity, or the refusal of another word
    }
    if (isDecimal(text)) return decimalFloat(text);
    return refused(JsonNumber::NotATypedFloat);
}

QuorString jsonNumberRefusal(const JsonNumber& number, std::string_view text) {
    switch (number.kind) {
        case JsonNumber::OutsideIntegers:
            return QuorFormat(u"The integer %s is outside the 32-bit range", shownToken(text));
        case JsonNumber::OutsideFloats:
            return QuorFormat(u"The number %s is outside the float range", shownToken(text));
        case JsonNumber::NotANumber:
            return QuorFormat(u"\"%s\" is not a number; the special numbers are NaN, Infinity and -Infinity",
                              shownToken(text));
        case JsonNumber::NotATypedFloat:
            return QuorFormat(
                u"The float \"%s\" is not a number; a typed float holds a number, or a string with a "
                u"number, inf, -inf or nan",
                shownToken(text));
        // Accepted numbers have no refusal, so they yield the empty string below.
        case JsonNumber::Integer:
        case JsonNumber::Float: break;
    }
    return QuorString();
}

}  // namespace halvane

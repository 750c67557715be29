#include "json/JsonText.h"

#include <cmath>
#include <cstring>

#include "convert/FloatChars.h"
#include "convert/FloatText.h"

namespace halvane {

namespace {

// Bytes below 0x80 that pass through a string unchanged.
constexpr bool isPlainAscii(uint8_t b) { return b >= 0x20 && b < 0x80 && b != '"' && b != '\\'; }

// Whether all eight bytes of `w` are plain ASCII, tested together: most
// strings are, and this takes a word at a time.
bool allPlainAscii(uint64_t w) {
    constexpr uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u;
    auto hasZeroByte = [](uint64_t v) { return ((v - kOnes) & ~v & kHigh) != 0; };
    bool controlOrHigh = (((w - 0x20 * kOnes) | w) & kHigh) != 0;
    return !controlOrHigh && !hasZeroByte(w ^ ('"' * kOnes)) && !hasZeroByte(w ^ ('\\' * kOnes));
}

constexpr char kHex[] = "0123456789abcdef";

void writeEscape(OutputBuffer& out, uint8_t b) {
    char text[6] = {'\\', 0, 0, 0, 0, 0};
    switch (b) {
        case '"': text[1] = '"'; break;
        case '\\': text[1] = '\\'; break;
        case '\n': text[1] = 'n'; break;
        case '\r': text[1] = 'r'; break;
        case '\t': text[1] = 't'; break;
        case '\b': text[1] = 'b'; break;
        case '\f': text[1] = 'f'; break;
        default:
            // A control byte is U+00XX; any other lone byte U+DCXX.
            std::memcpy(text + 1, b < 0x80 ? "u00" : "udc", 3);
            text[4] = kHex[b >> 4];
            text[5] = kHex[b & 15];
            out.write(text, 6);
            return;
    }
    out.write(text, 2);
}

bool isContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// Most attribute floats have a short exact decimal (whole numbers,
// quarters), whose digits are the shortest that read back. For those the
// text std::to_chars gives, the shorter of the fixed and the exponent form
// (fixed on a tie), is made here without its search for the shortest digits.
// Returns the end, or null when the exponent form would be shorter or the
// value has no such decimal.
char* shortFixedFloat(float value, char* out) {
    char* end = formatShortDecimal(value, out);
    if (!end) return nullptr;
    const char* p = out + (*out == '-');
    const char* point = static_cast<const char*>(std::memchr(p, '.', size_t(end - p)));
    const char* intEnd = point ? point : end;
    // The significant digits and the decimal exponent of the first of them.
    const char* first = p;
    while (first < end && (*first == '0' || *first == '.')) ++first;
    if (first == end) return end;  // zero: "0" beats "0e+00"
    const char* last = end;
    while (last[-1] == '0' || last[-1] == '.') --last;
    int digits = 0;
    for (const char* q = first; q < last; ++q) digits += *q != '.';
    int exponent = first < intEnd ? int(intEnd - first) - 1 : -int(first - intEnd);
    int magnitude = exponent < 0 ? -exponent : exponent;
    long scientific = digits + (digits > 1) + 2 + (magnitude >= 100 ? 3 : 2);
    return end - p <= scientific ? end : nullptr;
}

}  // namespace

char* formatJsonFloat(float value, char* out) {
    if (std::isfinite(value) && std::trunc(value) != value) {
        char* end = shortFixedFloat(value, out);
        return end ? end : shortestFloatChars(out, out + kJsonFloatTextMax, value);
    }
    static constexpr char kOpen[] = "{\"@float\": ";
    std::memcpy(out, kOpen, sizeof kOpen - 1);
    char* p = out + sizeof kOpen - 1;
    const char* word = nullptr;  // what no JSON number keeps everywhere
    if (std::isnan(value))
        word = "\"nan\"";
    else if (std::isinf(value))
        word = value < 0 ? "\"-inf\"" : "\"inf\"";
    else if (value == 0 && std::signbit(value))
        word = "\"-0\"";
    if (word) {
        size_t length = std::strlen(word);
        std::memcpy(p, word, length);
        p += length;
    } else {
        char* end = shortFixedFloat(value, p);
        p = end ? end : shortestFloatChars(p, out + kJsonFloatTextMax, value);
    }
    *p = '}';
    return p + 1;
}

uint32_t utf8SequenceLength(const uint8_t* bytes, uint32_t count) {
    uint8_t b = bytes[0];
    uint32_t length;
    uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        if (b == 0xE0) low = 0xA0;   // no overlong forms
        if (b == 0xED) high = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0) low = 0x90;   // no overlong forms
        if (b == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (count < length || bytes[1] < low || bytes[1] > high) return 0;
    for (uint32_t i = 2; i < length; ++i)
        if (!isContinuation(bytes[i])) return 0;
    return length;
}

namespace {

// The string between its quotes.
void writeStringBody(OutputBuffer& out, const char* text, uint32_t count) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
    uint32_t run = 0;  // start of the bytes not yet written
    uint32_t i = 0;
    while (i < count) {
        if (count - i >= 8) {
            uint64_t w;
            std::memcpy(&w, bytes + i, 8);
            if (allPlainAscii(w)) {
                i += 8;
                continue;
            }
        } else if (count >= 8) {
            // The last few bytes, tested as the word that ends the string,
            // which may take in bytes already passed: all eight plain means
            // the rest is.
            uint64_t w;
            std::memcpy(&w, bytes + count - 8, 8);
            if (allPlainAscii(w)) {
                i = count;
                continue;
            }
        }
        uint8_t b = bytes[i];
        if (isPlainAscii(b)) {
            ++i;
            continue;
        }
        if (b >= 0x80) {
            uint32_t length = utf8SequenceLength(bytes + i, count - i);
            if (length) {
                i += length;
                continue;
            }
        }
        out.write(bytes + run, i - run);
        writeEscape(out, b);
        run = ++i;
    }
    out.write(bytes + run, i - run);
}

}  // namespace

void writeJsonString(OutputBuffer& out, const char* text, uint32_t count) {
    out.write("\"", 1);
    writeStringBody(out, text, count);
    out.write("\"", 1);
}

void writeJsonKey(OutputBuffer& out, const char* text, uint32_t count) {
    bool doubled = count && text[0] == '@';
    out.write(doubled ? "\"@" : "\"", doubled ? 2 : 1);
    writeStringBody(out, text, count);
    out.write("\"", 1);
}

bool isPlainJsonKey(const char* text, uint32_t count) {
    if (count && text[0] == '@') return false;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
    uint32_t i = 0;
    while (i < count) {
        uint8_t b = bytes[i];
        uint32_t length = isPlainAscii(b) ? 1 : b >= 0x80 ? utf8SequenceLength(bytes + i, count - i) : 0;
        if (!length) return false;
        i += length;
    }
    return true;
}

}  // namespace halvane

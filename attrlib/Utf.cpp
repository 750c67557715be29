/*
 * Converts text between UTF-8 and UTF-16, appending to the caller's string and carrying on past
 * bad input. In Escaped mode utf8ToUtf16 stores an invalid byte as the lone low surrogate 0xDC00
 * plus the byte, and utf16ToUtf8 in the same mode turns it back, so broken bytes survive a round
 * trip. Otherwise U+FFFD takes their place and the byte is lost.
 */
#include "halvane/Utf.h"

#include <cstdint>

namespace halvane {

bool utf8ToUtf16(std::string_view in, std::u16string& out, eInvalidUtf8 invalid) {
    auto bad = [&](unsigned char byte) {
        out.push_back(invalid == eInvalidUtf8::Escaped ? char16_t(0xDC00 + byte) : char16_t(0xFFFD));
    };
    bool valid = true;
    size_t i = 0, n = in.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        uint32_t cp = 0;
        size_t extra = 0;
        uint32_t min = 0;
        // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
        if (c >= 0xC2 && c <= 0xDF) {
            cp = c & 0x1F;
            extra = 1;
            min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            cp = c & 0x0F;
            extra = 2;
            min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            cp = c & 0x07;
            extra = 3;
            min = 0x10000;
        } else {
            bad(c);
            valid = false;
            ++i;
            continue;
        }
        // The whole sequence must fit in the input before its continuation bytes are read.
        bool ok = n - i > extra;
        for (size_t k = 1; ok && k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(in[i + k]);
            if ((cc & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        // Refuses overlong forms (E0 80 80 gives 0, below 0x800), surrogates (ED A0 80 gives
        // 0xD800) and values past 0x10FFFF.
        if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            bad(c);
            valid = false;
            // Skips the lead byte alone, so E2 41 gives one replacement and then 'A'.
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            // For example, U+1F600 leaves 0xF600, which splits into D83D DE00.
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
        i += extra + 1;
    }
    return valid;
}

void utf16ToUtf8(std::u16string_view in, std::string& out, eInvalidUtf8 invalid) {
    for (size_t i = 0; i < in.size(); ++i) {
        uint32_t cp = in[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (invalid == eInvalidUtf8::Escaped && cp >= 0xDC80 && cp <= 0xDCFF) {
            // Escapes stand for bytes 0x80 to 0xFF only, as ASCII is never invalid.
            out.push_back(char(cp - 0xDC00));
            continue;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
}

}  // namespace halvane

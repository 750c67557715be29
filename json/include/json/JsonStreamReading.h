// What RapidJSON's reader is given to read a JsonStream: the stream's
// traits; its layout skipped and UTF-8 read as it reads them, but with runs
// of layout and of plain bytes in strings taken at once; and the plain
// numbers that can be taken without its scan. Every reader of a JsonStream
// includes this header.
//
// The runs are found one byte at a time (`json_byte_runs`) or sixteen at a
// time with SSE2 (`json_word_runs`), which every x86-64 CPU has; `json_runs`
// names the one this build uses. Namespaces of their own: the text reader's
// scans (textin/ByteRuns.h) test other sets of bytes under like names. The
// SSE2 path may read up to kStringRunOverread - 1 bytes past the byte that
// ends a run; those bytes must be readable memory but never change the
// result.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "json/JsonInput.h"
#include "rapidjson/encodings.h"
#include "rapidjson/stream.h"

// The parser copies the stream into a local for each token, as it does with
// a string in memory: the handler then sees where the token starts.
template <>
struct rapidjson::StreamTraits<halvane::JsonStream> {
    enum { copyOptimization = 1 };
};

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace halvane {

inline constexpr size_t kStringRunOverread = 16;

namespace json_byte_runs {

// The run of bytes at the start of a JSON string's rest that RapidJSON's
// reader would take one by one without a second look: printable ASCII other
// than '"' and '\\'. A byte below 0x20 (the block's closing zero among them)
// or from 0x80 on ends the run, so escapes, the closing quote and every byte
// that UTF-8 validation must see are left to the reader. Signed: the bytes
// from 0x80 on are negative, below 0x20 like the controls.
inline bool endsStringRun(char c) { return int8_t(c) < 0x20 || c == '"' || c == '\\'; }

inline size_t stringRun(const char* p) {
    size_t n = 0;
    while (!endsStringRun(p[n])) ++n;
    return n;
}

// The run of JSON's layout: spaces, tabs, carriage returns and line feeds.
inline bool isLayout(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

inline size_t layoutRun(const char* p) {
    size_t n = 0;
    while (isLayout(p[n])) ++n;
    return n;
}

}  // namespace json_byte_runs

#if defined(__SSE2__)
namespace json_word_runs {

// The offset of the first byte for which `stops` has its bit set.
template <class Stops>
size_t firstStop(const char* p, Stops stops) {
    for (size_t n = 0;; n += 16)
        if (uint32_t bits = stops(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n))))
            return n + size_t(std::countr_zero(bits));
}

inline size_t stringRun(const char* p) {
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i space = _mm_set1_epi8(0x20);
    return firstStop(p, [&](__m128i v) {
        return uint32_t(_mm_movemask_epi8(_mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)), _mm_cmplt_epi8(v, space))));
    });
}

inline size_t layoutRun(const char* p) {
    const __m128i blank = _mm_set1_epi8(' ');
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i tab = _mm_set1_epi8('\t');
    return firstStop(p, [&](__m128i v) {
        __m128i layout = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, blank), _mm_cmpeq_epi8(v, lineFeed)),
                                      _mm_or_si128(_mm_cmpeq_epi8(v, carriageReturn), _mm_cmpeq_epi8(v, tab)));
        return ~uint32_t(_mm_movemask_epi8(layout)) & 0xFFFFu;
    });
}

}  // namespace json_word_runs
namespace json_runs = json_word_runs;
#else
namespace json_runs = json_byte_runs;
#endif

// RapidJSON's reader skips layout through this, found by argument-dependent
// lookup in place of its own, which tests every byte twice: a run of layout
// is skipped within the block in one go, and stops at the block's zero byte.
inline void SkipWhitespace(JsonStream& s) {
    for (;;) {
        // Most runs are none or the one blank after a colon; a line's
        // indent is worth the word scan.
        const char* p = s.cur;
        if (json_byte_runs::isLayout(*p) && json_byte_runs::isLayout(*++p)) p += json_runs::layoutRun(p);
        s.cur = p;
        if (*p != 0 || p != s.end || (s.next() == 0 && s.cur == s.end)) return;
    }
}

// UTF-8 as RapidJSON reads it, but for the check of a string's bytes. The
// reader validates a string one character at a time, and takes every byte
// that is no escape, quote or control through that check; here a run of
// plain ASCII is taken at once instead. Other bytes still go to the check,
// one character each, so what is refused and where stays the same. A run
// stops at the block's closing zero at the latest, and the block's padding
// lets the word scan read past it.
struct JsonUtf8 : rapidjson::UTF8<char> {
    template <typename OutputStream>
    static bool Validate(JsonStream& is, OutputStream& os) {
        // Parsing in place, never done here, writes to the input stream.
        if constexpr (std::is_same_v<OutputStream, JsonStream>) {
            return UTF8::Validate(is, os);
        } else {
            size_t n = json_runs::stringRun(is.cur);
            if (n == 0) return UTF8::Validate(is, os);
            std::memcpy(os.Push(rapidjson::SizeType(n)), is.cur, n);
            is.cur += n;
            return true;
        }
    }
};

// The length of the number at `p` when it is a plain one, whole in the block
// and followed there by a byte that may follow a value; otherwise 0, and the
// reader's own scan takes it. Plain: JSON's grammar, at most 40 bytes, at
// most two digits of exponent, so that the reader would take it whole and
// refuse nothing in it. A number that runs into the block's closing zero is
// not plain, so every loop stops there at the latest.
inline size_t plainNumberLength(const char* p) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const char* q = p;
    if (*q == '-') ++q;
    if (*q == '0') {
        ++q;
    } else if (*q >= '1' && *q <= '9') {
        while (digit(*q)) ++q;
    } else {
        return 0;
    }
    if (*q == '.') {
        if (!digit(*++q)) return 0;
        while (digit(*q)) ++q;
    }
    if (*q == 'e' || *q == 'E') {
        if (*++q == '+' || *q == '-') ++q;
        const char* exponent = q;
        while (digit(*q)) ++q;
        if (q == exponent || q - exponent > 2) return 0;
    }
    if (q - p > 40) return 0;
    switch (*q) {
        case ',':
        case '}':
        case ']':
        case ' ':
        case '\n':
        case '\r':
        case '\t': return size_t(q - p);
        default: return 0;
    }
}

}  // namespace halvane

// Where runs of input bytes end: layout, key bytes, digits, and the search
// for a quote or a line end. Each scan looks at p[from, end) and returns the
// offset of the first byte outside the run, or `end`.
//
// Two paths give the same results: `byte_runs`, one byte at a time, and
// `word_runs`, sixteen bytes at a time with SSE2, which every x86-64 CPU
// has. `runs` names the one this build uses. The word path reads whole
// blocks of 16 bytes, so it may read up to kRunOverread - 1 bytes past `end`;
// those bytes must be readable memory but never change a result.
#pragma once

#include <bit>
#include <cstdint>

#include "halvane/KeyBytes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace halvane {

inline constexpr int32_t kRunOverread = 16;

// A run of layout bytes: where it ends and how many line feeds it holds.
struct LayoutRun {
    int32_t end;
    int32_t lineFeeds;
};

namespace byte_runs {

// Blanks (tab, carriage return, space) and line feeds; with `guides`, also
// the indent guides '|' and '.'.
inline bool isLayout(uint8_t b, bool guides) {
    return b == ' ' || b == '\n' || b == '\r' || b == '\t' || (guides && (b == '|' || b == '.'));
}

inline LayoutRun layout(const uint8_t* p, int32_t from, int32_t end, bool guides) {
    int32_t lineFeeds = 0;
    int32_t i = from;
    for (; i < end && isLayout(p[i], guides); ++i) lineFeeds += p[i] == '\n';
    return {i, lineFeeds};
}

inline int32_t keyBytes(const uint8_t* p, int32_t from, int32_t end) {
    int32_t i = from;
    while (i < end && isKeyByte(p[i])) ++i;
    return i;
}

inline int32_t digits(const uint8_t* p, int32_t from, int32_t end) {
    int32_t i = from;
    while (i < end && uint8_t(p[i] - '0') <= 9) ++i;
    return i;
}

// The first byte `c`.
inline int32_t untilByte(const uint8_t* p, int32_t from, int32_t end, uint8_t c) {
    int32_t i = from;
    while (i < end && p[i] != c) ++i;
    return i;
}

// The first carriage return or line feed.
inline int32_t untilLineEnd(const uint8_t* p, int32_t from, int32_t end) {
    int32_t i = from;
    while (i < end && p[i] != '\r' && p[i] != '\n') ++i;
    return i;
}

}  // namespace byte_runs

#if defined(__SSE2__)
namespace word_runs {

namespace detail {

inline __m128i load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i splat(char c) { return _mm_set1_epi8(c); }
inline uint32_t bits(__m128i v) { return uint32_t(_mm_movemask_epi8(v)); }

// Signed compares: bytes from 0x80 on are negative, so outside every range
// here.
inline __m128i within(__m128i v, char low, char high) {
    return _mm_and_si128(_mm_cmpgt_epi8(v, splat(char(low - 1))), _mm_cmplt_epi8(v, splat(char(high + 1))));
}

// The offset of the first byte for which `stops` has its bit set, the end
// stopping the run too.
template <class Stops>
int32_t firstStop(const uint8_t* p, int32_t from, int32_t end, Stops stops) {
    for (int32_t i = from; i < end; i += 16) {
        uint32_t stop = stops(load(p + i));
        if (end - i < 16) stop |= 1u << (end - i);
        if (stop) return i + std::countr_zero(stop);
    }
    return end;
}

}  // namespace detail

inline LayoutRun layout(const uint8_t* p, int32_t from, int32_t end, bool guides) {
    using namespace detail;
    const __m128i guideBar = splat(guides ? '|' : ' ');
    const __m128i guideDot = splat(guides ? '.' : ' ');
    int32_t lineFeeds = 0;
    for (int32_t i = from; i < end; i += 16) {
        __m128i v = load(p + i);
        __m128i lf = _mm_cmpeq_epi8(v, splat('\n'));
        __m128i blank = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, splat(' ')), _mm_cmpeq_epi8(v, splat('\r'))),
                                     _mm_cmpeq_epi8(v, splat('\t')));
        __m128i guide = _mm_or_si128(_mm_cmpeq_epi8(v, guideBar), _mm_cmpeq_epi8(v, guideDot));
        uint32_t stop = ~bits(_mm_or_si128(_mm_or_si128(lf, blank), guide)) & 0xFFFFu;
        uint32_t feeds = bits(lf);
        if (end - i < 16) stop |= 1u << (end - i);
        if (stop) {
            // Rarely more than one or two, so counted one by one rather than
            // with a population count, which x86-64 does not always have.
            for (feeds &= (1u << std::countr_zero(stop)) - 1; feeds; feeds &= feeds - 1) ++lineFeeds;
            return {i + std::countr_zero(stop), lineFeeds};
        }
        for (; feeds; feeds &= feeds - 1) ++lineFeeds;
    }
    return {end, lineFeeds};
}

inline int32_t keyBytes(const uint8_t* p, int32_t from, int32_t end) {
    using namespace detail;
    return firstStop(p, from, end, [](__m128i v) {
        __m128i letter = within(_mm_or_si128(v, splat(0x20)), 'a', 'z');
        __m128i digit = within(v, '0', '9');
        __m128i sign = _mm_or_si128(_mm_cmpeq_epi8(v, splat('$')), _mm_cmpeq_epi8(v, splat('_')));
        return ~bits(_mm_or_si128(_mm_or_si128(letter, digit), sign)) & 0xFFFFu;
    });
}

inline int32_t digits(const uint8_t* p, int32_t from, int32_t end) {
    using namespace detail;
    return firstStop(p, from, end, [](__m128i v) { return ~bits(within(v, '0', '9')) & 0xFFFFu; });
}

inline int32_t untilByte(const uint8_t* p, int32_t from, int32_t end, uint8_t c) {
    using namespace detail;
    return firstStop(p, from, end, [c](__m128i v) { return bits(_mm_cmpeq_epi8(v, splat(char(c)))); });
}

inline int32_t untilLineEnd(const uint8_t* p, int32_t from, int32_t end) {
    using namespace detail;
    return firstStop(p, from, end, [](__m128i v) {
        return bits(_mm_or_si128(_mm_cmpeq_epi8(v, splat('\r')), _mm_cmpeq_epi8(v, splat('\n'))));
    });
}

}  // namespace word_runs
namespace runs = word_runs;
#else
namespace runs = byte_runs;
#endif

// The byte sets that InputBuffer::span() takes: a test of one byte, and the
// scan of a run.
struct KeyByteSet {
    static bool holds(uint8_t b) { return isKeyByte(b); }
    static int32_t runEnd(const uint8_t* p, int32_t from, int32_t end) { return runs::keyBytes(p, from, end); }
};

struct DigitSet {
    static bool holds(uint8_t b) { return uint8_t(b - '0') <= 9; }
    static int32_t runEnd(const uint8_t* p, int32_t from, int32_t end) { return runs::digits(p, from, end); }
};

}  // namespace halvane

// The three float-to-text conversions the writers need from <charconv>. A
// standard library without floating-point std::to_chars (Emscripten's
// libc++) gets them from fmt instead, with HALVANE_FMT_FLOAT_TEXT set: the
// same bytes, made by FloatCharsFmt.cpp. Elsewhere they are the standard
// calls, inlined.
#pragma once

#if HALVANE_FMT_FLOAT_TEXT

namespace halvane {

// std::to_chars(first, last, value): the shortest digits that read back,
// in the shorter of fixed and exponent form (fixed on a tie).
char* shortestFloatChars(char* first, char* last, float value);

// std::to_chars(first, last, value, std::chars_format::scientific).
char* shortestScientificFloatChars(char* first, char* last, float value);

// std::to_chars(first, last, value, std::chars_format::general, precision),
// which is "%.<precision>g".
char* generalDoubleChars(char* first, char* last, double value, int precision);

}  // namespace halvane

#else

#include <charconv>

namespace halvane {

inline char* shortestFloatChars(char* first, char* last, float value) {
    return std::to_chars(first, last, value).ptr;
}

inline char* shortestScientificFloatChars(char* first, char* last, float value) {
    return std::to_chars(first, last, value, std::chars_format::scientific).ptr;
}

inline char* generalDoubleChars(char* first, char* last, double value, int precision) {
    return std::to_chars(first, last, value, std::chars_format::general, precision).ptr;
}

}  // namespace halvane

#endif

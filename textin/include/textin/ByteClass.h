// What each input byte can start, outside strings and comments. The reader
// looks every byte up here once and acts on the class.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "halvane/KeyBytes.h"

namespace halvane {

enum class ByteClass : uint8_t {
    Invalid,     // refused everywhere
    Blank,       // tab, carriage return, space
    LineFeed,    // counts a line
    Minus,       // a comment when doubled, else a number
    Digit,       // a number, or the rest of a key
    Quote,       // a string
    BoolLetter,  // 't' and 'f': a literal where a value is expected, else a key
    KeyLetter,   // '$', '_' and the other letters
    Colon,       // key/value separator
    Semicolon,   // end of statement
    OpenBrace,
    CloseBrace,
    Guide,  // '.' and '|', the indent guides that the text writer draws
};

namespace byte_class_detail {
inline constexpr ByteClass X = ByteClass::Invalid;
inline constexpr ByteClass W = ByteClass::Blank;
inline constexpr ByteClass L = ByteClass::LineFeed;
inline constexpr ByteClass M = ByteClass::Minus;
inline constexpr ByteClass D = ByteClass::Digit;
inline constexpr ByteClass Q = ByteClass::Quote;
inline constexpr ByteClass B = ByteClass::BoolLetter;
inline constexpr ByteClass K = ByteClass::KeyLetter;
inline constexpr ByteClass C = ByteClass::Colon;
inline constexpr ByteClass S = ByteClass::Semicolon;
inline constexpr ByteClass O = ByteClass::OpenBrace;
inline constexpr ByteClass E = ByteClass::CloseBrace;
inline constexpr ByteClass G = ByteClass::Guide;
}  // namespace byte_class_detail

inline constexpr std::array<ByteClass, 256> kByteClass = [] {
    using namespace byte_class_detail;
    return std::array<ByteClass, 256>{
        //  0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F
        X, X, X, X, X, X, X, X, X, W, L, X, X, W, X, X,  // 0x00  \t \n \r
        X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,  // 0x10
        W, X, Q, X, K, X, X, X, X, X, X, X, X, M, G, X,  // 0x20  space " $ - .
        D, D, D, D, D, D, D, D, D, D, C, S, X, X, X, X,  // 0x30  0-9 : ;
        X, K, K, K, K, K, K, K, K, K, K, K, K, K, K, K,  // 0x40  A-O
        K, K, K, K, K, K, K, K, K, K, K, X, X, X, X, K,  // 0x50  P-Z _
        X, K, K, K, K, K, B, K, K, K, K, K, K, K, K, K,  // 0x60  a-o, f
        K, K, K, K, B, K, K, K, K, K, K, O, G, E, X, X,  // 0x70  p-z, t, { | }
        X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,  // 0x80-0xFF
        X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
        X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
        X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
        X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    };
}();

// The key letters here are those of the shared key rule.
static_assert([] {
    for (size_t b = 0; b < 256; ++b) {
        ByteClass c = kByteClass[b];
        bool starts = c == ByteClass::KeyLetter || c == ByteClass::BoolLetter;
        if (starts != isKeyStartByte(uint8_t(b))) return false;
        if ((starts || c == ByteClass::Digit) != isKeyByte(uint8_t(b))) return false;
    }
    return true;
}());

}  // namespace halvane

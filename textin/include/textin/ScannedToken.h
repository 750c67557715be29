// What a scanner found at the input cursor: a value, or the error the reader
// raises. Scanners consume nothing; the reader hands the value to its builder
// and only then advances, since advancing may move the bytes a string points
// at. A small plain record, returned by value once per value token.
#pragma once

#include <cstdint>

namespace halvane {

enum class TokenKind : uint8_t { Integer, Float, String, Error };

struct ScannedToken {
    TokenKind kind;
    // Integer, Float: the bytes of the number. String: the bytes of its text,
    // the closing quote follows them. Error: the bytes to pass before the
    // place the error quotes.
    int32_t length;
    union {
        int32_t integer;
        float real;
        const char* text;       // String: valid until the next ensure or advance
        const char16_t* error;  // Error: the message
    };
};
static_assert(sizeof(ScannedToken) <= 16);

}  // namespace halvane

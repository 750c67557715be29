// The bare-key rule of the text form: a letter, '$' or '_' first, then
// letters, digits, '$' and '_'. A key outside this rule is written quoted.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace halvane {

inline constexpr std::array<bool, 256> kKeyStartByte = [] {
    std::array<bool, 256> table{};
    for (size_t b = 0; b < 256; ++b)
        table[b] = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '$' || b == '_';
    return table;
}();

inline constexpr std::array<bool, 256> kKeyByte = [] {
    std::array<bool, 256> table = kKeyStartByte;
    for (size_t b = '0'; b <= '9'; ++b) table[b] = true;
    return table;
}();

inline constexpr bool isKeyStartByte(uint8_t byte) { return kKeyStartByte[byte]; }

// Bytes that may follow the first byte of a key.
inline constexpr bool isKeyByte(uint8_t byte) { return kKeyByte[byte]; }

// Whether the whole of `bytes` is a key the text form writes bare; an empty
// key is not.
inline constexpr bool isKeyText(const char* bytes, size_t count) {
    if (count == 0 || !isKeyStartByte(uint8_t(bytes[0]))) return false;
    for (size_t i = 1; i < count; ++i)
        if (!isKeyByte(uint8_t(bytes[i]))) return false;
    return true;
}

}  // namespace halvane

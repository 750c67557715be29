// The byte layout of an RBF file, named once for the writer and the loader
// (docs/rbf-format.md describes it in full). Every multi-byte field is
// little-endian; every count, number, offset and length is a u32.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace halvane {

// The first four bytes of every file: "RBF" and 0x1A.
inline constexpr unsigned char kRbfSignature[4] = {0x52, 0x42, 0x46, 0x1A};
inline constexpr uint16_t kRbfVersion = 1;
// Flag bit 0: the file follows the canonical layout. No other bit is known.
inline constexpr uint16_t kRbfFlagCanonical = 1u << 0;

// The header: where each field starts, and the header's whole size.
inline constexpr uint32_t kRbfSignatureAt = 0;     // 4 bytes
inline constexpr uint32_t kRbfVersionAt = 4;       // u16
inline constexpr uint32_t kRbfFlagsAt = 6;         // u16
inline constexpr uint32_t kRbfRootAt = 8;          // u32, the root table's number
inline constexpr uint32_t kRbfTableCountAt = 12;   // u32
inline constexpr uint32_t kRbfIndexCountAt = 16;   // u32
inline constexpr uint32_t kRbfDataCountAt = 20;    // u32
inline constexpr uint32_t kRbfKeyCountAt = 24;     // u32
inline constexpr uint32_t kRbfStringBytesAt = 28;  // u32, the string block's size
inline constexpr uint32_t kRbfHeaderSize = 32;
static_assert(kRbfStringBytesAt + 4 == kRbfHeaderSize);

// The sections follow the header in this order, records back to back.
// A table record: child count at 0, first index entry at 4.
inline constexpr uint32_t kRbfTableSize = 8;
inline constexpr uint32_t kRbfTableFirstIndexAt = 4;
// An index entry: a data item number.
inline constexpr uint32_t kRbfIndexSize = 4;
// A data item: key number at 0, type code at 4, value at 8.
inline constexpr uint32_t kRbfDataSize = 12;
inline constexpr uint32_t kRbfDataTypeAt = 4;
inline constexpr uint32_t kRbfDataValueAt = 8;
// A key: the offset of its text's entry in the string block.
inline constexpr uint32_t kRbfKeySize = 4;
// A string block entry: this many bytes of length, then that many bytes.
inline constexpr uint32_t kRbfStringLengthSize = 4;

// Type codes of a value, as a data item stores them. Other codes load and
// are kept as they are.
enum eAttributeType : uint32_t {
    eAttributeString = 0,   // value: offset of a string entry in the block
    eAttributeBoolean = 1,  // value: 0 or 1
    eAttributeTable = 2,    // value: a table number
    eAttributeFloat = 3,    // value: the IEEE-754 binary32 bit pattern
    eAttributeInteger = 4,  // value: the two's-complement bit pattern
};

// Reads a little-endian field.
inline uint32_t rbfLe32(const unsigned char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::big)
        v = (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
    return v;
}

inline uint16_t rbfLe16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace halvane

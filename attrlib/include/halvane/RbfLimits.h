// Bounds shared by the RBF writer, the RBF loader and the text readers.
#pragma once

#include <cstdint>

namespace halvane {

// Longest key, string or number the text readers take as one token: no real
// attribute file holds one this long, and a reader that meets one refuses
// it instead of exhausting memory. Both text forms share it, so what one
// reads the other can show.
inline constexpr uint32_t kTextTokenMaxBytes = uint32_t(1) << 30;

// Deepest nesting of tables, the root table counting as level 1. The writer
// refuses a deeper pushTable, the loader a deeper file, the text reader a
// deeper '{'.
inline constexpr uint32_t kRbfMaxDepth = 1024;

// How many entries one table may expand to when walked in full (a table
// shared by several parents counts each time): a bound for every RBF file,
// whatever its size. The writer refuses a tree past it, so every file it
// writes loads; the loader refuses a file past it, so a few bytes of shared
// tables cannot stand for more work than a large genuine file. It also lets
// both keep per-table counts in 32 bits.
inline constexpr uint64_t kRbfExpansionCap = uint64_t(1) << 28;
static_assert(kRbfExpansionCap < (uint64_t(1) << 32));

// How much text one table may stand for, measured as the sum over the
// entries of a full walk of kRbfTextPerEntry + twice the key's length +
// twice a string value's length + kRbfTextPerLevel for each level the entry
// lies below the table walked. The text form never needs more for an entry
// (its guide takes two bytes a level, on the closing line of a table too,
// and the quotes in a string or a quoted key are doubled), so this bounds
// the text a file converts to, UCS comments aside. Like the expansion, a
// bound for every file that the writer and the loader both apply: 16 GiB of
// text, room for the largest expansion at the usual depths.
inline constexpr uint64_t kRbfTextPerEntry = 24;
inline constexpr uint64_t kRbfTextPerLevel = 4;
inline constexpr uint64_t kRbfTextCap = uint64_t(1) << 34;

// How many children the loader lets the tables list together, which is what
// its graph check costs: kRbfListedBase + kRbfListedPerByte for each byte of
// the file, and never more than kRbfExpansionCap. A file the writer writes
// lists each index entry once, so fewer than a quarter of its bytes.
inline constexpr uint64_t kRbfListedBase = uint64_t(1) << 20;
inline constexpr uint64_t kRbfListedPerByte = 256;

// The children the tables of a file of `fileSize` bytes may list together.
uint64_t rbfListedLimit(uint64_t fileSize);

}  // namespace halvane

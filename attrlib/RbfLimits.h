// Bounds shared by the RBF writer, the RBF loader and the text reader.
#pragma once

#include <cstdint>

// Deepest nesting of tables, the root table counting as level 1. The writer
// refuses a deeper pushTable, the loader a deeper file, the text reader a
// deeper '{'.
inline constexpr uint32_t kRbfMaxDepth = 1024;

// How many entries the loader lets a file expand to when its tables are
// walked in full (a table shared by several parents counts each time):
// kRbfExpansionBase + kRbfExpansionPerByte for each byte of the file, and
// never more than kRbfExpansionCap. A real file shares little, so this passes
// any genuine file; a small file built to expand into a huge tree is refused.
inline constexpr uint64_t kRbfExpansionBase = uint64_t(1) << 20;
inline constexpr uint64_t kRbfExpansionPerByte = 4096;
inline constexpr uint64_t kRbfExpansionCap = uint64_t(1) << 31;

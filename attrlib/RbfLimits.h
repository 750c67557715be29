// Bounds shared by the RBF writer, the RBF loader and the text reader.
#pragma once

#include <cstdint>

// Deepest nesting of tables, the root table counting as level 1. The writer
// refuses a deeper pushTable, the loader a deeper file, the text reader a
// deeper '{'.
inline constexpr uint32_t kRbfMaxDepth = 1024;

// How many entries the loader lets a file expand to when a table is walked
// in full (a table shared by several parents counts each time):
// kRbfExpansionBase + kRbfExpansionPerByte for each byte of the file, and
// never more than kRbfExpansionCap. The same figure bounds the children that
// all tables list together, which is what the loader's graph check costs.
// A genuine file expands little: without shared tables a full walk visits
// each index entry once, so fewer entries than a quarter of the file's bytes. The cap keeps a
// crafted file under about 2.7e8 entries, several gigabytes of text, and the
// loader's check under a second; it also lets the loader keep per-table
// counts in 32 bits.
inline constexpr uint64_t kRbfExpansionBase = uint64_t(1) << 20;
inline constexpr uint64_t kRbfExpansionPerByte = 256;
inline constexpr uint64_t kRbfExpansionCap = uint64_t(1) << 28;
static_assert(kRbfExpansionCap < (uint64_t(1) << 32));

// The number of entries a file of `fileSize` bytes may expand to.
uint64_t rbfExpansionLimit(uint64_t fileSize);

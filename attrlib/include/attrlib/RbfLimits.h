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

// How much text the loader lets a file stand for, measured as the sum over
// the entries of a full walk of kRbfTextPerEntry + the key's length + twice
// a string value's length + kRbfTextPerLevel for each level the entry lies
// below the table walked. The text form never needs more for an entry (its
// guide takes two bytes a level, on the closing line of a table too, and a
// string's quotes are doubled), so this bounds the text a file converts to,
// UCS comments aside. The bound is kRbfTextBase + kRbfTextPerByte for each
// byte of the file: 1 KB of text per byte lets a genuine file nest hundreds
// of levels deep or repeat kilobyte-long strings through caching, and stops
// a few kilobytes of shared tables or one long shared string from standing
// for gigabytes of text.
inline constexpr uint64_t kRbfTextPerEntry = 24;
inline constexpr uint64_t kRbfTextPerLevel = 4;
inline constexpr uint64_t kRbfTextBase = uint64_t(1) << 27;
inline constexpr uint64_t kRbfTextPerByte = 1024;

// The number of entries a file of `fileSize` bytes may expand to.
uint64_t rbfExpansionLimit(uint64_t fileSize);
// The text measure that a file of `fileSize` bytes may stand for.
uint64_t rbfTextLimit(uint64_t fileSize);

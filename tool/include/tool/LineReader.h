// Reads a file line by line into wide text: one character per byte, or, for
// a file that starts with the UTF-16LE byte-order mark (FF FE), one per
// UTF-16 unit. A UTF-8 byte-order mark (EF BB BF) at the start is dropped.
#pragma once

#include <cstdint>

#include "halvane/IFile.h"
#include "halvane/QuorString.h"

namespace halvane {

struct LineReader {
    static constexpr uint32_t kReadSize = 1024;
    // Longest line, line end aside, in the buffer's characters: bytes in a
    // UTF-8 list, units in a UTF-16 one. Room for the longest Windows path
    // (32,767 UTF-16 units, up to three UTF-8 bytes each) with blanks
    // around it; a longer line is refused rather than held in memory.
    static constexpr uint32_t kMaxLine = 131072;

    QuorString buffer;      // text read and kept; before `position` it was handed out
    IFile* file;            // not owned
    uint32_t position = 0;  // next unread character in `buffer`
    bool atEnd = false;     // set once the file has returned 0 bytes
    bool started = false;   // the start of the file, and its mark, have been seen
    bool utf16 = false;     // the file is UTF-16LE text
    int oddByte = -1;       // in UTF-16, the first byte of a unit whose second is still to come
    int64_t line = 0;       // number of the line last asked for, from 1

    explicit LineReader(IFile* file) : file(file) {}

    // The next line with its line feed, when it has one. Once the file ends,
    // the rest (possibly empty) comes without one and atEnd is set. Call
    // only while atEnd is not set. Throws a QuorException* for a line
    // longer than kMaxLine.
    QuorString readLine();

private:
    void append(const unsigned char* bytes, size_t count);
    // Throws when the line that ends at `end` (its line feed aside) is too long.
    void refuseLongLine(uint32_t end) const;
};

}  // namespace halvane

// Reads a file line by line into wide text: one character per byte, or, for
// a file that starts with the UTF-16LE byte-order mark (FF FE), one per
// UTF-16 unit. A UTF-8 byte-order mark (EF BB BF) at the start is dropped.
#pragma once

#include <cstdint>

#include "attrlib/IFile.h"
#include "attrlib/QuorString.h"

struct LineReader {
    static constexpr uint32_t kReadSize = 1024;

    QuorString buffer;      // text read and kept; before `position` it was handed out
    IFile* file;            // not owned
    uint32_t position = 0;  // next unread character in `buffer`
    bool atEnd = false;     // set once the file has returned 0 bytes
    bool started = false;   // the start of the file, and its mark, have been seen
    bool utf16 = false;     // the file is UTF-16LE text
    int oddByte = -1;       // in UTF-16, the first byte of a unit whose second is still to come

    explicit LineReader(IFile* file) : file(file) {}

    // The next line with its line feed, when it has one. Once the file ends,
    // the rest (possibly empty) comes without one and atEnd is set. Call
    // only while atEnd is not set.
    QuorString readLine();

private:
    void append(const unsigned char* bytes, size_t count);
};

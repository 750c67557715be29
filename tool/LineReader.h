// Reads a file line by line into wide text, one character per byte.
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

    explicit LineReader(IFile* file) : file(file) {}

    // The next line with its line feed, when it has one. Once the file ends,
    // the rest (possibly empty) comes without one and atEnd is set. Call
    // only while atEnd is not set.
    QuorString readLine();
};

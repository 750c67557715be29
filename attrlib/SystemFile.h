// The operating system's side of a file, beneath the buffered IFile of
// BufferedFile.cpp. One implementation per platform: PosixFile.cpp over
// descriptors, Win32File.cpp over handles opened through the wide API.
// Every call that fails returns false and fills `reason` with the system's
// own text; none throws.
#pragma once

#include <cstddef>
#include <cstdint>

#include "halvane/QuorString.h"

namespace halvane {

struct SystemFile {
    intptr_t handle;  // a descriptor or a HANDLE
    // The size of a regular file opened for reading, when opening learnt it
    // anyway; else -1, and systemSize asks.
    int64_t sizeWhenOpened = -1;
};

// Opens an existing file for reading, or creates or truncates one for
// writing. A directory is refused.
bool systemOpen(const QuorString& path, bool writing, SystemFile& file, QuorString& reason);
// A copy of the process's standard input (or, for writing, standard
// output), in binary: closing it leaves the stream itself open.
bool systemStandard(bool writing, SystemFile& file, QuorString& reason);
// Reads up to `count` bytes into `out`; `got` is 0 only at the end.
bool systemRead(SystemFile file, unsigned char* out, size_t count, size_t& got, QuorString& reason);
// Writes all `count` bytes.
bool systemWrite(SystemFile file, const unsigned char* in, size_t count, QuorString& reason);
// Releases the handle whatever happens; false when the system reported an
// error while doing so.
bool systemClose(SystemFile file, QuorString& reason);
// The size in bytes of a regular file, else -1.
int64_t systemSize(SystemFile file);

}  // namespace halvane

// Files as the library hands them out. Whoever opens a file deletes it;
// deleting closes it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "halvane/QuorString.h"

namespace halvane {

enum eFileOpenMode {
    eFileOpenRead = 0,   // read an existing file
    eFileOpenWrite = 1,  // write, creating or truncating the file
    // Write a new file that takes the name only when close() succeeds. Until
    // then, and when the file is deleted without close() or close() throws,
    // the file that had the name is as it was (or there is none) and no new
    // file is left. A symbolic link keeps leading to the new file; a device
    // or FIFO is written as it is; an output whose bytes would not change is
    // not rewritten, only its modification time set. A folder that lets no
    // file be created in it has an existing file written in place.
    eFileOpenReplace = 2,
};

class IFile {
public:
    // Deleting without close() releases the file quietly: an error that shows
    // only while closing is lost. That is the path taken while an exception
    // is already passing.
    virtual ~IFile() = default;
    // Pushes out everything written and closes the file, throwing a
    // QuorException* on any error. Later calls do nothing.
    virtual void close() = 0;
    // Reads up to `count` items; returns the number read, 0 at the end.
    // Fewer than asked does not mean the end. Throws on a read error.
    virtual size_t read(void* buffer, size_t itemSize, size_t count) = 0;
    // Writes all `count` items or throws a QuorException*.
    virtual void write(const void* buffer, size_t itemSize, size_t count) = 0;
    // The size in bytes when known in advance (a regular file; one opened
    // for reading gives its size when opened), else -1.
    virtual int64_t size() { return -1; }
};

// Opens `path` (UTF-16; UTF-8 at the system boundary). Throws a
// QuorException* naming the file when it cannot be opened.
IFile* QuorOpenFile(const QuorString& path, eFileOpenMode mode);
IFile* QuorOpenFile(const QuorString& path, int mode);
// Standard input (eFileOpenRead) or standard output (eFileOpenWrite), in
// binary; messages name it "standard input" or "standard output". Deleting
// or closing it leaves the process's stream open. Throws a QuorException*
// when the stream is not there.
IFile* QuorOpenStandardStream(eFileOpenMode mode);
// The same, returning null instead of throwing.
IFile* QuorOpenFileNoThrow(const QuorString& path, eFileOpenMode mode);
IFile* QuorOpenFileNoThrow(const QuorString& path, int mode);

// Removes the new files of every replacing output still open, for a process
// that is about to end: its old outputs stay as they were. From then on no
// replacing output opens or takes its name. Safe from any thread, but not
// from a signal handler: call it from a thread that waits for the signal.
void QuorAbandonReplacements();

}  // namespace halvane

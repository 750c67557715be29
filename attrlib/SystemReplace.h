// The system's calls for replacing an output: a new file is written beside
// it and takes its name only when complete (ReplacingOutput.h). One
// implementation per platform, like SystemFile.h; every call that fails
// returns false with the system's own text in `reason`, none throws.
#pragma once

#include <cstddef>
#include <cstdint>

#include "SystemFile.h"
#include "halvane/QuorString.h"

namespace halvane {

// What lies at an output's name.
struct SystemTarget {
    // The name the new file takes: the output's own, or, for a symbolic
    // link, the name of the file the link leads to, so that the link stays.
    QuorString name;
    bool exists = false;   // a regular file is there
    bool special = false;  // something else that takes writes (a device, a FIFO): written as it is
};

// Looks at `path`. A folder or another kind of file that cannot be written
// is refused with the reason opening it would give.
bool systemFindTarget(const QuorString& path, SystemTarget& target, QuorString& reason);

// Creates a new, empty file in the folder of `target.name`, named after it
// (".NAME.halvane-XXXXXX", so that a person sees whose it is) and unlike any
// file there. When the target exists, the new file takes its permission bits
// (and owner and group where the process may set them). `temporary` gets
// its name. `refused`: the folder lets no file be created in it.
// Where no file has the target's name and the system can, the new file has
// no name at all until systemLink gives it the target's (Linux, O_TMPFILE):
// then `temporary` is empty, and nothing is left of it if the process dies.
bool systemCreateBeside(const SystemTarget& target, SystemFile& file, QuorString& temporary, bool& refused,
                        QuorString& reason);

// Opens the file at a target for reading and for setting its times, to
// compare the new bytes with the old.
bool systemOpenOld(const QuorString& path, SystemFile& file, QuorString& reason);

// Opens an existing regular file for writing without emptying it, for
// writing in place where no file may be created beside it.
bool systemOpenInPlace(const QuorString& path, SystemFile& file, QuorString& reason);

// Gives an unnamed new file, still open, the name `target`, which no file
// has. Only where systemCreateBeside makes unnamed files.
bool systemLink(SystemFile file, const QuorString& target, QuorString& reason);

// Gives `temporary` the name `target`, replacing what had it, in one step.
bool systemRename(const QuorString& temporary, const QuorString& target, QuorString& reason);

// Removes a file; for new files being given up, so errors are not reported.
void systemRemove(const QuorString& path);

// Reads up to `count` bytes at `offset`; `got` is 0 only at the end.
bool systemReadAt(SystemFile file, uint64_t offset, unsigned char* out, size_t count, size_t& got, QuorString& reason);

// Moves the write position to `offset`, for writing in place.
bool systemSeek(SystemFile file, uint64_t offset, QuorString& reason);

// Sets the size of a file being written in place.
bool systemTruncate(SystemFile file, uint64_t size, QuorString& reason);

// Sets the modification time of an open file to now.
bool systemTouch(SystemFile file, QuorString& reason);

}  // namespace halvane

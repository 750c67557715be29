// The names a list file holds, one per line.
#pragma once

#include <string>

#include "halvane/QuorString.h"
#include "tool/LineReader.h"

namespace halvane {

// A listed line trimmed, without the double quotes around it when it starts
// and ends with one and holds no other.
QuorString trimmedName(const QuorString& line);

// A listed line's name: trimmedName of `line`, with its one-byte characters decoded
// as UTF-8 when they form valid UTF-8 (as the command line is decoded), and
// otherwise as nameOfBytes gives them.
QuorString listedName(const QuorString& line);

// The name of a listed line whose bytes are not UTF-8 (`asRead`: one
// character per byte). On POSIX, where a file name is bytes, the name that
// opens exactly those bytes; on Windows, where it is UTF-16, `asRead`.
QuorString nameOfBytes(const std::string& bytes, const QuorString& asRead);

// The next name the list holds, blank lines skipped; false at its end.
bool nextListedName(LineReader& reader, QuorString& name);

}  // namespace halvane

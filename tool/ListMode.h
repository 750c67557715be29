// List mode (-L): the input names a file of input names, one per line.
#pragma once

#include <string>

#include "attrlib/QuorString.h"
#include "tool/LineReader.h"

struct ListTally;

// Converts every name listed in the input file, each to its derived output
// name; blank lines are skipped. Returns true when every file converted. A
// missing list file, or a QuorException* from a conversion (unless keeping
// going), passes up.
bool runListMode();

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

// The next name the list holds; false at its end.
bool nextListedName(LineReader& reader, QuorString& name);

// Echoes the name, then converts the file as one file at a time does,
// counting the outcome. When keeping going, a failed conversion is reported
// here; otherwise its QuorException* passes up.
void convertListedFile(const QuorString& name, ListTally& tally);

// Echoes a listed name, as each file's messages start.
void echoListedName(const QuorString& name);

// Console output. Every text is a wide format checked against its arguments
// at compile time. It leaves the process as UTF-8, or as UTF-16 where a
// Windows console shows it.
#pragma once

#include <cstdio>

#include "halvane/QuorFormat.h"
#include "tool/ConverterOptions.h"

namespace halvane {

void consoleWrite(std::FILE* stream, const QuorString& text);

// Whether `stream` shows on a terminal (a console on Windows).
bool consoleIsTerminal(std::FILE* stream);

// A file name as shown in console text: with its control characters escaped
// when the text goes to a terminal, so that a name cannot steer it; as it is
// when the text goes to a file or a pipe.
inline QuorString shownName(const QuorString& name, bool toTerminal) {
    return toTerminal ? name.escapeControls() : name;
}

// Where progress goes: standard output, unless the converted data does.
inline std::FILE* progressStream() { return gConverterOptions.dataOnStandardOutput ? stderr : stdout; }

// Progress, unless quiet (verbosity 2 or more).
template <class... Args>
void consolePrint(QuorFormatFor<Args...> format, const Args&... args) {
    if (gConverterOptions.verbosity < 2) consoleWrite(progressStream(), QuorFormat<Args...>(format, args...));
}

// Progress, only when verbose (verbosity 0 or less).
template <class... Args>
void verbosePrint(QuorFormatFor<Args...> format, const Args&... args) {
    if (gConverterOptions.verbosity <= 0) consoleWrite(progressStream(), QuorFormat<Args...>(format, args...));
}

// Standard error, whatever the verbosity.
template <class... Args>
void errorPrint(QuorFormatFor<Args...> format, const Args&... args) {
    consoleWrite(stderr, QuorFormat<Args...>(format, args...));
}

}  // namespace halvane

// The library's error record. Thrown and caught by pointer; deleting the
// outermost record releases the whole chain through `previous`.
#pragma once

#include <cstdint>

#include "halvane/QuorFormat.h"
#include "halvane/QuorString.h"

namespace halvane {

class QuorException {
public:
    QuorString file;
    uint32_t line;
    QuorString message;
    QuorException* previous;  // owned; the cause this record wraps, or null

    QuorException(const QuorString& file, uint32_t line, const QuorString& message, QuorException* previous);

    template <class... Args>
    QuorException(const QuorString& file, uint32_t line, QuorException* previous, QuorFormatFor<Args...> format,
                  const Args&... args)
        : file(file), line(line), message(QuorFormat<Args...>(format, args...)), previous(previous) {}

    // File and line are where `format` was written, the file named as
    // sourceName() gives it.
    template <class... Args>
    QuorException(QuorException* previous, QuorFormatFor<Args...> format, const Args&... args)
        : QuorException(sourceName(format.file()), format.line(), previous, format, args...) {}

    // A source file's name from the top of the tree, '/' between folders,
    // without its extension: "attrlib/RbfRead" for the compiler's
    // "/home/me/halvane/attrlib/RbfRead.cpp" or "attrlib\RbfRead.cpp".
    static QuorString sourceName(const char* compilerPath);

    QuorException(const QuorException&) = delete;
    QuorException& operator=(const QuorException&) = delete;
    virtual ~QuorException();
};

}  // namespace halvane

// The library's error record. Thrown and caught by pointer; deleting the
// outermost record releases the whole chain through `previous`.
#pragma once

#include <cstdint>

#include "attrlib/QuorFormat.h"
#include "attrlib/QuorString.h"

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

    QuorException(const QuorException&) = delete;
    QuorException& operator=(const QuorException&) = delete;
    virtual ~QuorException();
};

#include "attrlib/QuorException.h"

QuorException::QuorException(const QuorString& file, uint32_t line, const QuorString& message,
                             QuorException* previous)
    : file(file), line(line), message(message), previous(previous) {}

QuorException::~QuorException() {
    // Unlink iteratively so that a long chain cannot exhaust the stack.
    QuorException* next = previous;
    while (next) {
        QuorException* after = next->previous;
        next->previous = nullptr;
        delete next;
        next = after;
    }
}

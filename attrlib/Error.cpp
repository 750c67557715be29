/*
 * Flattens a chain of QuorException records into the text of one standard exception, one line per
 * record.
 */
#include "halvane/Error.h"

namespace halvane {

std::string describe(const QuorException& records) {
    std::string text;
    for (const QuorException* r = &records; r; r = r->previous) {
        if (r != &records) text += '\n';
        text += r->file.toUtf8();
        text += ':';
        text += std::to_string(r->line);
        text += " - ";
        text += r->message.toUtf8();
    }
    return text;
}

// Bases are initialised before members, so describe() reads the chain before the move empties
// `records`.
Error::Error(std::unique_ptr<QuorException> records)
    : std::runtime_error(describe(*records)), records_(std::move(records)) {}

}  // namespace halvane

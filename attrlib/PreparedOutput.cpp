/*
 * Writes a whole output ahead of time in prepare() and leaves putting it in place to a later
 * place() call, which needs a prepare() that returned true, because a failed one drops the output
 * object.
 */
#include "attrlib/PreparedOutput.h"

#include "attrlib/QuorException.h"
#include "attrlib/ReplacingOutput.h"

PreparedOutput::PreparedOutput() = default;

PreparedOutput::~PreparedOutput() = default;

bool PreparedOutput::prepare(const QuorString& path, const void* bytes, size_t count) {
    output_ = std::make_unique<ReplacingOutput>(path, true);
    QuorString reason;
    try {
        if (output_->open(reason)) {
            output_->write(static_cast<const unsigned char*>(bytes), count);
            output_->finish();
            return true;
        }
    } catch (QuorException* e) {
        delete e;
    }
    output_.reset();
    return false;
}

void PreparedOutput::place() { output_->place(); }

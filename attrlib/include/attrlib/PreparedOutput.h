// An output made whole ahead of its turn, for a program that converts files
// on several threads but must change them in a fixed order: a thread that
// holds a file's new bytes writes them beside the output (prepare), and the
// thread whose turn it is puts them in place (place). Nothing a user sees
// changes before place(); dropping a prepared output removes its new file.
// The rules of an output opened with eFileOpenReplace apply.
#pragma once

#include <cstddef>
#include <memory>

#include "attrlib/QuorString.h"

class ReplacingOutput;

class PreparedOutput {
public:
    PreparedOutput();
    ~PreparedOutput();
    PreparedOutput(const PreparedOutput&) = delete;
    PreparedOutput& operator=(const PreparedOutput&) = delete;

    // Writes `count` bytes as the new content of the output at `path`. False
    // when that cannot be done ahead: the output is no regular file, must be
    // written in place, or anything failed. The caller then writes it at its
    // turn as any output, which reports what is wrong.
    bool prepare(const QuorString& path, const void* bytes, size_t count);
    // Puts a prepared output in place. Throws a QuorException*, leaving the
    // old file as it was.
    void place();

private:
    std::unique_ptr<ReplacingOutput> output_;
};

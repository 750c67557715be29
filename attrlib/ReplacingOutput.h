// An output written so that a failure never costs the file that was there:
// the bytes go to a new file beside it, which takes the output's name only
// in commit(), once complete and closed. Until then, and after anything
// short of commit(), the old file is as it was (or absent, if there was
// none), and no new file is left behind.
//
// Where an old file exists, the new bytes are first compared with it and
// nothing is written while they agree: an output whose bytes do not change
// is not rewritten, only its modification time is set to now (so make-like
// tools see it as fresh). The new file is made at the first difference,
// starting with the agreeing bytes.
//
// Two cases are written as they stand, as a plain output would be: what is
// not a regular file (a device, a FIFO), and an existing file in a folder
// where no new file may be created (written in place from the first
// difference on, then cut to its new length).
#pragma once

#include <cstddef>
#include <cstdint>

#include "FileBlock.h"
#include "SystemFile.h"
#include "SystemReplace.h"
#include "halvane/QuorString.h"

namespace halvane {

class ReplacingOutput {
public:
    // `path` names the output in messages.
    explicit ReplacingOutput(const QuorString& path) : path_(path) {}
    ~ReplacingOutput() { abandon(); }
    ReplacingOutput(const ReplacingOutput&) = delete;
    ReplacingOutput& operator=(const ReplacingOutput&) = delete;

    // Looks at the output's name and opens what writing needs; false, with
    // the system's reason, when the output cannot be written.
    bool open(QuorString& reason);
    // Writes all `count` bytes or throws a QuorException*.
    void write(const unsigned char* in, size_t count);
    // Puts the output in place, or throws a QuorException* and leaves the
    // old file as it was.
    void commit();
    // Gives the output up: the old file stays, the new one goes. Never throws.
    void abandon() noexcept;

private:
    enum class eState {
        Comparing,  // every byte so far equals the old file's
        Writing,    // into the new file
        InPlace,    // into the old file itself, or a device
        Done,
    };

    bool createNew(bool& refused, QuorString& reason);
    void leaveComparing();
    void writeOut(const unsigned char* in, size_t count);
    void closeFiles() noexcept;

    QuorString path_;
    SystemTarget target_;
    eState state_ = eState::Done;
    SystemFile old_{-1};
    bool haveOld_ = false;
    SystemFile out_{-1};
    bool haveOut_ = false;
    QuorString temporary_;  // the new file's name, while it exists
    uint64_t matched_ = 0;  // comparing: the bytes that agree so far
    uint64_t written_ = 0;  // in place: the bytes written
    FileBlock scratch_;
};

}  // namespace halvane

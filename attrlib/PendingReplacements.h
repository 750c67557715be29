// The new files of the replacing outputs that are open, process-wide, so
// that a process about to end (on a signal, or when its console closes) can
// remove them and leave every old output as it was (an unnamed new file
// goes with the process by itself). Each new file is
// created and given its final name under one lock, so that removing them
// all leaves no file half done: an output either took its name before, or
// its new file is gone.
#pragma once

#include <mutex>
#include <vector>

#include "SystemReplace.h"
#include "halvane/QuorString.h"

namespace halvane {

class PendingReplacements {
public:
    static PendingReplacements& instance();

    // systemCreateBeside, with the new file recorded.
    bool create(const SystemTarget& target, SystemFile& file, QuorString& temporary, bool& refused, QuorString& reason);
    // systemLink, for a new file that has no name to forget.
    bool link(SystemFile file, const QuorString& target, QuorString& reason);
    // systemRename, with the new file forgotten once it has its name.
    bool rename(const QuorString& temporary, const QuorString& target, QuorString& reason);
    // Removes a new file given up, and forgets it.
    void remove(const QuorString& temporary);
    // Removes every new file; from then on none is created or renamed.
    void abandonAll();

private:
    std::mutex lock_;
    std::vector<QuorString> files_;
    bool ending_ = false;
};

}  // namespace halvane

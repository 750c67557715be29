// The steps beneath RbfWriter::write, for tests and benchmarks that choose
// a writer's caching and the layout apart (write() runs the first pass of
// the canonical layout uncached).
#pragma once

#include "halvane/IFile.h"
#include "halvane/RbfWriter.h"

namespace halvane {

// Writes the tree `writer` built: as it is, or rewritten into a second
// writer (default caching) and written canonically.
inline void writeBuiltTree(RbfWriter& writer, IFile* file, bool canonical) {
    if (!canonical) {
        writer.writeToFile(file, false);
        return;
    }
    RbfWriter second;
    second.initialise();
    writer.rewriteInAltLayout(&second);
    second.writeToFile(file, true);
}

}  // namespace halvane

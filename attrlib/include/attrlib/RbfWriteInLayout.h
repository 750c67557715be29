// Writing a finished tree in either layout. The canonical layout is made by
// replaying the tree into a second writer, which keeps the default caching.
#pragma once

#include "attrlib/IFile.h"
#include "attrlib/RbfWriter.h"

inline void writeInLayout(RbfWriter& writer, IFile* file, bool canonical) {
    if (!canonical) {
        writer.writeToFile(file, false);
        return;
    }
    RbfWriter second;
    second.initialise();
    writer.rewriteInAltLayout(&second);
    second.writeToFile(file, true);
}

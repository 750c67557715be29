/*
 * Identifies files through stat and compares names without folding case, so "A" and "a" stay
 * different.
 */
#include <sys/stat.h>

#include "tool/SameFile.h"

namespace halvane {

std::u16string foldedFileName(const QuorString& name) { return std::u16string(name.view()); }

bool identifyFile(const QuorString& path, FileIdentity& identity) {
    struct stat s;
    // stat follows symbolic links, so a link yields its target's identity and a dangling one
    // fails.
    if (::stat(path.toUtf8().c_str(), &s) != 0) return false;
    identity = {uint64_t(s.st_dev), uint64_t(s.st_ino)};
    return true;
}

}  // namespace halvane

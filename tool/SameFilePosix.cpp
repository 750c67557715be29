#include "tool/SameFile.h"

#include <sys/stat.h>

bool isSameFile(const QuorString& a, const QuorString& b) {
    struct stat sa, sb;
    if (::stat(a.toUtf8().c_str(), &sa) != 0 || ::stat(b.toUtf8().c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "tool/SameFile.h"

std::string canonicalPath(const QuorString& path) {
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path.toUtf8(), error);
    return error ? path.toUtf8() : canonical.string();
}

bool identifyFile(const QuorString& path, FileIdentity& identity) {
    struct stat s;
    if (::stat(path.toUtf8().c_str(), &s) != 0) return false;
    identity = {uint64_t(s.st_dev), uint64_t(s.st_ino)};
    return true;
}

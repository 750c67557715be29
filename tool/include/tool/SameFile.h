// Whether two paths name one file, whatever the spelling: "./a.txt" and
// "a.txt", a symbolic link and its target, two hard links.
#pragma once

#include <cstdint>
#include <string>

#include "halvane/QuorString.h"

namespace halvane {

// What tells one file from another: the device and inode on POSIX, the
// volume serial number and file index on Windows.
struct FileIdentity {
    uint64_t volume;
    uint64_t file;
    bool operator==(const FileIdentity&) const = default;
};

// Fills `identity` when the path names an existing file.
bool identifyFile(const QuorString& path, FileIdentity& identity);

// A file name (no folder) as the file system compares names: as it is on
// POSIX, case folded on Windows.
std::u16string foldedFileName(const QuorString& name);

// True when both paths exist and are one file.
inline bool isSameFile(const QuorString& a, const QuorString& b) {
    FileIdentity ia, ib;
    return identifyFile(a, ia) && identifyFile(b, ib) && ia == ib;
}

}  // namespace halvane

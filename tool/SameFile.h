// Whether two paths name one file, whatever the spelling: "./a.txt" and
// "a.txt", a symbolic link and its target, two hard links.
#pragma once

#include <cstdint>
#include <string>

#include "attrlib/QuorString.h"

// What tells one file from another: the device and inode on POSIX, the
// volume serial number and file index on Windows.
struct FileIdentity {
    uint64_t volume;
    uint64_t file;
    bool operator==(const FileIdentity&) const = default;
};

// Fills `identity` when the path names an existing file.
bool identifyFile(const QuorString& path, FileIdentity& identity);

// The path made absolute, with links and "." and ".." resolved as far as it
// exists (and case folded where names ignore case): two spellings of a file
// that does not exist yet give the same text.
std::string canonicalPath(const QuorString& path);

// True when both paths exist and are one file.
inline bool isSameFile(const QuorString& a, const QuorString& b) {
    FileIdentity ia, ib;
    return identifyFile(a, ia) && identifyFile(b, ib) && ia == ib;
}

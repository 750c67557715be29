// Whether two paths name one file, whatever the spelling: "./a.txt" and
// "a.txt", a symbolic link and its target, two hard links.
#pragma once

#include "attrlib/QuorString.h"

// True when both paths exist and are one file: the same device and inode on
// POSIX, the same volume serial number and file index on Windows.
bool isSameFile(const QuorString& a, const QuorString& b);

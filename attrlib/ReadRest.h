// The one loop that reads a file to its end into memory, behind every reader
// that needs a whole file at once (the RBF loader, UCS tables, JSON).
#pragma once

#include <algorithm>
#include <cstdint>

#include "LargeArray.h"
#include "halvane/IFile.h"

namespace halvane {

// Reads `file` from where it stands to its end, after the bytes that
// `bytes` already holds, but never past `limit` bytes in all: holding
// `limit` bytes afterwards may mean that more followed. The array keeps room
// for `slack` bytes more than it holds. With the file's size known (counted
// from its start, where the bytes held came from) that is one allocation
// and one read; otherwise the array grows with what actually arrives. Throws
// what the file throws, or std::bad_alloc.
template <class Byte>
void readRest(IFile* file, LargeArray<Byte>& bytes, uint64_t limit, size_t slack = 0) {
    static_assert(sizeof(Byte) == 1);
    uint64_t have = bytes.size();
    int64_t known = file->size();
    // One byte past a known size, so that the read which finds the end needs
    // no further room.
    uint64_t room = known >= 0 ? std::max<uint64_t>(uint64_t(known), have) + 1 : have + 64 * 1024;
    room = std::min(room, limit);
    bytes.resizeForOverwrite(size_t(room) + slack);
    while (have < room) {
        size_t got = file->read(bytes.data() + have, 1, size_t(room - have));
        if (got == 0) break;
        have += got;
        if (have == room && room < limit) {
            room = room > limit / 2 ? limit : room * 2;
            bytes.resizeForOverwrite(size_t(room) + slack);
        }
    }
    bytes.resizeForOverwrite(size_t(have));
}

}  // namespace halvane

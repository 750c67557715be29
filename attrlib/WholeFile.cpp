#include "attrlib/WholeFile.h"

#include <algorithm>
#include <cstring>

#include "attrlib/LargeArray.h"

struct WholeFile::Bytes {
    LargeArray<char> array;
};

WholeFile::WholeFile(IFile* file, size_t maxBytes, size_t padding) : bytes_(std::make_unique<Bytes>()) {
    LargeArray<char>& bytes = bytes_->array;
    const size_t limit = maxBytes + 1;
    padding = std::max<size_t>(padding, 1);
    // With the size known, one more byte of room sees the end without
    // growing: one allocation, with the padding, and one read.
    int64_t known = file->size();
    size_t room = std::min(known >= 0 ? size_t(known) + 1 : 64 * 1024, limit);
    bytes.resizeForOverwrite(room + padding);
    for (;;) {
        size_t got = file->read(bytes.data() + size_, 1, room - size_);
        if (got == 0) break;
        size_ += got;
        if (size_ == room) {
            if (room == limit) {
                tooLarge_ = true;
                break;
            }
            room = room > limit / 2 ? limit : room * 2;
            bytes.resizeForOverwrite(room + padding);
        }
    }
    std::memset(bytes.data() + size_, 0, padding);
}

WholeFile::~WholeFile() = default;

const char* WholeFile::data() const { return bytes_->array.data(); }

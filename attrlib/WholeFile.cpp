#include "attrlib/WholeFile.h"

#include "attrlib/LargeArray.h"

struct WholeFile::Bytes {
    LargeArray<char> array;
};

WholeFile::WholeFile(IFile* file) : bytes_(std::make_unique<Bytes>()) {
    LargeArray<char>& bytes = bytes_->array;
    // With the size known, one more byte of room sees the end without
    // growing: one allocation and one read, and room for the NUL.
    int64_t known = file->size();
    size_t room = known >= 0 ? size_t(known) + 1 : 64 * 1024;
    bytes.resizeForOverwrite(room);
    for (;;) {
        size_t got = file->read(bytes.data() + size_, 1, room - size_);
        if (got == 0) break;
        size_ += got;
        if (size_ == room) {
            room *= 2;
            bytes.resizeForOverwrite(room);
        }
    }
    bytes[size_] = 0;
}

WholeFile::~WholeFile() = default;

const char* WholeFile::data() const { return bytes_->array.data(); }

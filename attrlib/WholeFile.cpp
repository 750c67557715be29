/*
 * Holds the rest of a file in memory and records whether it ran past the caller's limit.
 */
#include "halvane/WholeFile.h"

#include <algorithm>

#include "LargeArray.h"
#include "ReadRest.h"

namespace halvane {

struct WholeFile::Bytes {
    LargeArray<char> array;
};

WholeFile::WholeFile(IFile* file, size_t maxBytes, size_t padding) : bytes_(std::make_unique<Bytes>()) {
    LargeArray<char>& bytes = bytes_->array;
    padding = std::max<size_t>(padding, 1);
    // Asking for one byte beyond maxBytes lets a file of exactly that size be told from a larger
    // one.
    readRest(file, bytes, uint64_t(maxBytes) + 1, padding);
    size_ = bytes.size();
    tooLarge_ = size_ > maxBytes;
    bytes.resize(size_ + padding);  // zeros, in room already there
}

WholeFile::~WholeFile() = default;

const char* WholeFile::data() const { return bytes_->array.data(); }

}  // namespace halvane

// The whole of a file in memory, for readers that need all of it at once.
// The bytes arrive straight from the system into memory that is cheap to
// fault in for a large file (huge pages where the system gives them), so
// reading costs one copy.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "attrlib/IFile.h"

class WholeFile {
public:
    // Reads `file` from where it stands to its end. Throws what the file
    // throws, or std::bad_alloc.
    explicit WholeFile(IFile* file);
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // The bytes, followed by one NUL byte that size() does not count.
    const char* data() const;
    size_t size() const { return size_; }
    std::string_view view() const { return {data(), size_}; }

private:
    struct Bytes;
    std::unique_ptr<Bytes> bytes_;
    size_t size_ = 0;
};

// The whole of a file in memory, for readers that need all of it at once.
// The bytes arrive straight from the system into memory that is cheap to
// fault in for a large file (huge pages where the system gives them), so
// reading costs one copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "halvane/IFile.h"

namespace halvane {

class WholeFile {
public:
    // Reads `file` from where it stands to its end, but never more than one
    // byte past `maxBytes`: that byte tells tooLarge(). The bytes are
    // followed by `padding` zero bytes (at least one), for a parser that
    // looks a few bytes past where it stops. Throws what the file throws,
    // or std::bad_alloc.
    explicit WholeFile(IFile* file, size_t maxBytes = SIZE_MAX - 64, size_t padding = 1);
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // The bytes, followed by the padding, which size() does not count.
    const char* data() const;
    size_t size() const { return size_; }
    std::string_view view() const { return {data(), size_}; }
    // The file holds more than `maxBytes` bytes; only the first of them, and
    // one more, were read.
    bool tooLarge() const { return tooLarge_; }

private:
    struct Bytes;
    std::unique_ptr<Bytes> bytes_;
    size_t size_ = 0;
    bool tooLarge_ = false;
};

}  // namespace halvane

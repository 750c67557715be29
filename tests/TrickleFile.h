// An input of unknown size that arrives in small pieces, as from a pipe:
// the read paths that a file of known size never takes. It reads from bytes
// the caller keeps alive. Used by the tests and the fuzz targets.
#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>

#include "attrlib/IFile.h"

class TrickleFile : public IFile {
public:
    TrickleFile(std::string_view bytes, size_t piece) : bytes_(bytes), piece_(piece) {}
    void close() override {}
    size_t read(void* buffer, size_t itemSize, size_t count) override {
        size_t n = std::min({count * itemSize, piece_, bytes_.size() - at_});
        std::memcpy(buffer, bytes_.data() + at_, n);
        at_ += n;
        return n;
    }
    void write(const void*, size_t, size_t) override {}

private:
    std::string_view bytes_;
    size_t piece_;
    size_t at_ = 0;
};

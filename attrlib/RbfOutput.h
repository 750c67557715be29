// Collects little-endian records and hands them to an IFile in 64 KB
// blocks, so writing a file costs one virtual call per block, not per record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "halvane/IFile.h"

namespace halvane {

class RbfOutput {
public:
    static constexpr size_t kBlock = 64 * 1024;

    explicit RbfOutput(IFile* file) : file_(file), block_(new unsigned char[kBlock]) {}

    void putU32(uint32_t v) {
        reserve(4);
        unsigned char* at = block_.get() + used_;
        at[0] = static_cast<unsigned char>(v);
        at[1] = static_cast<unsigned char>(v >> 8);
        at[2] = static_cast<unsigned char>(v >> 16);
        at[3] = static_cast<unsigned char>(v >> 24);
        used_ += 4;
    }

    // Large runs go straight to the file instead of through the block.
    void putBytes(const char* bytes, size_t count) {
        if (count == 0) return;
        if (count >= kBlock) {
            flush();
            file_->write(bytes, 1, count);
            return;
        }
        reserve(count);
        std::memcpy(block_.get() + used_, bytes, count);
        used_ += count;
    }

    void flush() {
        if (used_ == 0) return;
        file_->write(block_.get(), 1, used_);
        used_ = 0;
    }

private:
    void reserve(size_t count) {
        if (kBlock - used_ < count) flush();
    }

    IFile* file_;
    std::unique_ptr<unsigned char[]> block_;
    size_t used_ = 0;
};

}  // namespace halvane

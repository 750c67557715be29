// An input whose first bytes have been read to tell its form, handed on
// whole: those bytes come first, then the rest of the file.
#pragma once

#include <cstring>
#include <memory>

#include "halvane/IFile.h"

namespace halvane {

class PeekedFile final : public IFile {
public:
    // Reads up to `count` (at most kMax) bytes of `file` ahead.
    static constexpr size_t kMax = 8;
    PeekedFile(std::unique_ptr<IFile> file, size_t count) : file_(std::move(file)) {
        while (have_ < count) {
            size_t got = file_->read(ahead_ + have_, 1, count - have_);
            if (got == 0) break;
            have_ += got;
        }
    }

    // The bytes read ahead.
    const unsigned char* ahead() const { return ahead_; }
    size_t aheadCount() const { return have_; }

    void close() override { file_->close(); }
    size_t read(void* buffer, size_t itemSize, size_t count) override {
        if (used_ == have_ || itemSize != 1) return file_->read(buffer, itemSize, count);
        size_t n = std::min(count, have_ - used_);
        std::memcpy(buffer, ahead_ + used_, n);
        used_ += n;
        return n;
    }
    void write(const void* buffer, size_t itemSize, size_t count) override { file_->write(buffer, itemSize, count); }
    int64_t size() override { return file_->size(); }

private:
    std::unique_ptr<IFile> file_;
    unsigned char ahead_[kMax];
    size_t have_ = 0;
    size_t used_ = 0;
};

}  // namespace halvane

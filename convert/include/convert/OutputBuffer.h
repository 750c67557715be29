// A 1024-byte buffer over an output file. Text reaches the file in whole
// 1024-byte writes; a run that fills the buffer and still leaves 1024 bytes
// or more goes straight to the file in one write of their largest multiple
// of 1024.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/TableTextMemo.h"
#include "halvane/IFile.h"

namespace halvane {

class OutputBuffer {
public:
    static constexpr uint32_t kSize = 1024;

    // `file` is not owned.
    explicit OutputBuffer(IFile* file) : file_(file) {}
    // Flushes, discarding a QuorException* from that flush: this runs while
    // an exception is already passing, or after flush() has reported.
    ~OutputBuffer();
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    // Errors from the file's write pass up.
    void write(const void* bytes, uint32_t count) {
        if (uint64_t(used_) + count < kSize) {
            copyIn(static_cast<const uint8_t*>(bytes), count);
            used_ += count;
            return;
        }
        writeSlow(static_cast<const uint8_t*>(bytes), count);
    }
    // A string literal, without its NUL.
    template <size_t N>
    void writeLiteral(const char (&text)[N]) {
        write(text, N - 1);
    }
    // For a line made of short pieces: where `count` bytes can be written in
    // place, or null when fewer are free (the pieces then go through write()).
    // advance() takes the end of what was written there, at most `count` on.
    uint8_t* room(uint32_t count) { return count < kSize - used_ ? buffer_ + used_ : nullptr; }
    void advance(uint8_t* end) { used_ = static_cast<uint32_t>(end - buffer_); }
    // Copies a piece into room(); returns its end.
    static uint8_t* put(uint8_t* to, const void* bytes, uint32_t count) {
        copySmall(to, static_cast<const uint8_t*>(bytes), count);
        return to + count;
    }
    // Narrows each 16-bit unit to one byte: above 0xFF gives '?', CR and LF
    // give a space, anything else keeps its low byte. Never bypasses.
    void writeWide(const char16_t* units, uint32_t count);
    // Hands what is held to the file; an error passes up. Each byte is given
    // to the file once: after a failed write it is no longer held.
    void flush() {
        if (used_) sendHeld();
    }
    // Until endCopy(), everything written is also given to `copy`, which
    // must outlive the copying. Costs nothing per write: bytes are copied
    // as they leave the buffer.
    void startCopy(OutputCopy& copy) {
        copy_ = &copy;
        copyFrom_ = used_;
    }
    void endCopy() {
        copy_->take(buffer_ + copyFrom_, used_ - copyFrom_);
        copy_ = nullptr;
    }

private:
    void copyIn(const uint8_t* bytes, uint32_t count) { copySmall(buffer_ + used_, bytes, count); }
    // Most writes are a few bytes (an indent, a key, a number), for which a
    // call to memcpy costs more than the copy: up to 16 bytes are moved as
    // two words that may overlap, reading and writing only [0, count).
    static void copySmall(uint8_t* to, const uint8_t* bytes, uint32_t count) {
        if (count > 16) {
            std::memcpy(to, bytes, count);
        } else if (count >= 8) {
            uint64_t head, tail;
            std::memcpy(&head, bytes, 8);
            std::memcpy(&tail, bytes + count - 8, 8);
            std::memcpy(to, &head, 8);
            std::memcpy(to + count - 8, &tail, 8);
        } else if (count >= 4) {
            uint32_t head, tail;
            std::memcpy(&head, bytes, 4);
            std::memcpy(&tail, bytes + count - 4, 4);
            std::memcpy(to, &head, 4);
            std::memcpy(to + count - 4, &tail, 4);
        } else {
            for (uint32_t i = 0; i < count; ++i) to[i] = bytes[i];
        }
    }
    void writeSlow(const uint8_t* bytes, uint32_t count);
    // Hands the held bytes to the file.
    void sendHeld();

    IFile* file_;
    uint32_t used_ = 0;  // bytes held; below kSize between calls
    OutputCopy* copy_ = nullptr;
    uint32_t copyFrom_ = 0;  // held bytes from here on are not yet copied
    uint8_t buffer_[kSize];
};

}  // namespace halvane

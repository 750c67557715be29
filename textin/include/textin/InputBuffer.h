// Random access to the input bytes ahead of a cursor, read from an IFile on
// demand. A look-ahead of any length lies contiguously at the cursor, so the
// reader can hand keys and strings to the builder without copying them.
//
// The array starts at 1024 bytes. It grows only by doubling, and only when a
// single look-ahead needs more than the whole array; otherwise room is made
// by moving the unread bytes to the front. Each read asks for all the free
// space at once.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "halvane/IFile.h"
#include "halvane/RbfLimits.h"
#include "textin/ByteRuns.h"

namespace halvane {

// Largest array the buffer will grow to, the token bound of RbfLimits.h.
// Reaching it is reported (as InputBufferFull) instead of exhausting memory.
inline constexpr int32_t kInputBufferMaxCapacity = int32_t(kTextTokenMaxBytes);

inline constexpr int32_t kInputBufferStartCapacity = 1024;

// Thrown by ensure() when a look-ahead needs more than the buffer may hold:
// past its largest capacity, or past the memory at hand. The reader words
// the error, since only it knows what was being read.
struct InputBufferFull {
    int32_t bytes;     // the capacity that was exceeded, or that could not be had
    bool outOfMemory;  // false: the bound was reached
};

class InputBuffer {
public:
    // `file` is not owned. `maxCapacity` is the start capacity times a power
    // of two, at most kInputBufferMaxCapacity (tests use a small one).
    explicit InputBuffer(IFile* file, int32_t maxCapacity = kInputBufferMaxCapacity);
    InputBuffer(const InputBuffer&) = delete;
    InputBuffer& operator=(const InputBuffer&) = delete;

    // True when the byte at cursor + i is available, reading as needed; false
    // when the input ends first. Throws InputBufferFull when the array would
    // have to grow past its bound or the memory at hand.
    bool ensure(int32_t i) { return i < available_ || fill(i); }

    // The byte at cursor + i; valid after ensure(i) returned true.
    uint8_t operator[](int32_t i) const { return static_cast<uint8_t>(bytes_[cursor_ + i]); }

    // The bytes from the cursor; valid until the next ensure or advance. The
    // array holds no terminating zero byte: available() bounds them.
    const char* data() const { return bytes_.get() + cursor_; }
    int32_t available() const { return available_; }
    int32_t capacity() const { return capacity_; }

    // How many bytes from the cursor can be taken one at a time, with
    // ensure(0) and advance(1), before a read or a move of the bytes falls
    // due. A caller may look at that many through data() and consume them
    // with one advance(): the buffer then reads and moves exactly as it
    // would have byte by byte.
    int32_t run() const {
        int32_t beforeMove = half() + 1 - cursor_;
        return available_ < beforeMove ? available_ : beforeMove;
    }

    // Just past the run of bytes from cursor + j on that the byte set `Set`
    // holds (ByteRuns.h), reading as needed. The bytes already read are
    // scanned at once; ensure() runs only at their end, where it would read.
    template <class Set>
    int32_t span(int32_t j) {
        for (;;) {
            j = Set::runEnd(bytes(), j, available_);
            if (j < available_ || !ensure(j) || !Set::holds((*this)[j])) return j;
            ++j;
        }
    }

    // The offset from the cursor of the first byte `c` at or after cursor +
    // j (j at most available()), reading as needed; -1 when the input ends
    // first. The bytes already read are searched at once.
    int32_t find(int32_t j, char c) {
        for (;;) {
            j = runs::untilByte(bytes(), j, available_, uint8_t(c));
            if (j < available_) return j;
            if (!ensure(j)) return -1;
        }
    }

    // The bytes from the cursor as unsigned bytes. Like data(), and the
    // kRunOverread bytes after the available ones may be read too: the
    // array keeps that many more, so that a scan of ByteRuns.h may look at
    // whole blocks.
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(bytes_.get()) + cursor_; }

    // Consumes k bytes, k at most available().
    void advance(int32_t k) {
        cursor_ += k;
        available_ -= k;
        if (cursor_ > half()) moveToFront();  // 2 × cursor > capacity, without overflow
    }

private:
    // Half the capacity, kept beside it: advance() compares with it after
    // every token.
    int32_t half() const { return half_; }
    bool fill(int32_t i);
    void moveToFront();
    void grow();

    IFile* file_;  // null once a read has returned 0
    // capacity_ bytes, then kRunOverread more; all zeroed when allocated, so
    // that a scan reading past the input never meets uninitialised memory.
    std::unique_ptr<char[]> bytes_;
    int32_t capacity_;
    int32_t half_;
    int32_t maxCapacity_;
    int32_t cursor_ = 0;
    int32_t available_ = 0;
};

}  // namespace halvane

/*
 * Keeps a sliding window over the input: fill reads until byte i past the cursor is there, and
 * when the block is full it moves the unread bytes to the front or, if they start there already,
 * doubles the block.
 */
#include "textin/InputBuffer.h"

#include <cstring>
#include <new>

namespace halvane {

InputBuffer::InputBuffer(IFile* file, int32_t maxCapacity)
    : file_(file),
      bytes_(new char[size_t(kInputBufferStartCapacity) + kRunOverread]()),
      capacity_(kInputBufferStartCapacity),
      half_(kInputBufferStartCapacity / 2),
      maxCapacity_(maxCapacity < kInputBufferMaxCapacity ? maxCapacity : kInputBufferMaxCapacity) {}

bool InputBuffer::fill(int32_t i) {
    while (available_ <= i) {
        if (!file_) return false;
        if (cursor_ + available_ == capacity_) {
            if (cursor_ == 0)
                grow();
            else
                moveToFront();
        }
        size_t got = file_->read(bytes_.get() + cursor_ + available_, 1, size_t(capacity_ - cursor_ - available_));
        // A read of nothing counts as the end: later fills that need more fail without reading
        // again, while bytes already held stay available.
        if (got == 0)
            file_ = nullptr;
        else
            available_ += static_cast<int32_t>(got);
    }
    return true;
}

void InputBuffer::moveToFront() {
    std::memmove(bytes_.get(), bytes_.get() + cursor_, size_t(available_));
    cursor_ = 0;
}

void InputBuffer::grow() {
    if (capacity_ >= maxCapacity_) throw InputBufferFull{maxCapacity_, false};
    int32_t doubled = capacity_ * 2;
    char* bigger = new (std::nothrow) char[size_t(doubled) + kRunOverread]();
    if (!bigger) throw InputBufferFull{doubled, true};
    // Copying from the start is right only because fill calls this with cursor_ at 0.
    std::memcpy(bigger, bytes_.get(), size_t(available_));
    bytes_.reset(bigger);
    capacity_ = doubled;
    half_ = capacity_ / 2;
}

}  // namespace halvane

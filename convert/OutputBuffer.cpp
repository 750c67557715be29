/*
 * Gathers small writes in a buffer and sends them on in larger runs, while an optional copy
 * receives the same bytes. used_ counts the held bytes, and copyFrom_ marks the first one the copy
 * has not had. Both are reset before the file is written, so a write that throws leaves nothing to
 * be sent twice.
 */
#include "convert/OutputBuffer.h"

#include "halvane/QuorException.h"

namespace halvane {

namespace {

// One byte for each unit, so a surrogate pair becomes two '?'.
void narrow(uint8_t* out, const char16_t* units, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        char16_t u = units[i];
        if (u > 0xFF)
            out[i] = '?';
        else if (u == u'\r' || u == u'\n')
            out[i] = ' ';
        else
            out[i] = static_cast<uint8_t>(u);
    }
}

}  // namespace

OutputBuffer::~OutputBuffer() {
    copy_ = nullptr;
    try {
        flush();
    } catch (QuorException* e) {
        delete e;
    }
}

void OutputBuffer::writeSlow(const uint8_t* bytes, uint32_t count) {
    if (copy_) {
        copy_->take(buffer_ + copyFrom_, used_ - copyFrom_);
        copy_->take(bytes, count);
    }
    uint32_t k = kSize - used_;  // count >= k here
    std::memcpy(buffer_ + used_, bytes, k);
    used_ = 0;
    copyFrom_ = 0;
    file_->write(buffer_, 1, kSize);
    bytes += k;
    count -= k;
    // Whole blocks go straight from the caller's memory; only the remainder is held.
    uint32_t whole = count - count % kSize;
    if (whole) {
        file_->write(bytes, 1, whole);
        bytes += whole;
        count -= whole;
    }
    std::memcpy(buffer_, bytes, count);
    used_ = count;
    // The copy already had these bytes above, so they are marked as given.
    copyFrom_ = count;
}

void OutputBuffer::writeWide(const char16_t* units, uint32_t count) {
    uint32_t k = count < kSize - used_ ? count : kSize - used_;
    narrow(buffer_ + used_, units, k);
    used_ += k;
    // A buffer filled exactly is sent now, so used_ is below kSize on return.
    if (used_ < kSize) return;
    sendHeld();
    units += k;
    count -= k;
    while (count >= kSize) {
        narrow(buffer_, units, kSize);
        used_ = kSize;
        sendHeld();
        units += kSize;
        count -= kSize;
    }
    narrow(buffer_, units, count);
    used_ = count;
}

void OutputBuffer::sendHeld() {
    uint32_t n = used_;
    used_ = 0;
    if (copy_) copy_->take(buffer_ + copyFrom_, n - copyFrom_);
    copyFrom_ = 0;
    file_->write(buffer_, 1, n);
}

}  // namespace halvane

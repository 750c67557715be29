/*
 * Collects output in a fixed buffer and hands it to the file in multiples of kSize, leaving a
 * shorter remainder to flush. Between calls `used` stays below kSize, so there is room for at
 * least one more byte. Wide text is narrowed to one byte per unit on its way in.
 */
#include "textout/OutputBuffer.h"

#include "attrlib/QuorException.h"

namespace {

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
    try {
        flush();
    } catch (QuorException* e) {
        delete e;
    }
}

// With kSize 100, used 90 and count 250, 10 bytes fill the buffer, 200 go straight to the file and
// 40 stay.
void OutputBuffer::writeSlow(const uint8_t* bytes, uint32_t count) {
    uint32_t k = kSize - used;  // count >= k here
    std::memcpy(buffer + used, bytes, k);
    used = 0;
    file->write(buffer, 1, kSize);
    bytes += k;
    count -= k;
    uint32_t whole = count - count % kSize;
    if (whole) {
        file->write(bytes, 1, whole);
        bytes += whole;
        count -= whole;
    }
    std::memcpy(buffer, bytes, count);
    used = count;
}

void OutputBuffer::writeWide(const char16_t* units, uint32_t count) {
    uint32_t k = count < kSize - used ? count : kSize - used;
    narrow(buffer + used, units, k);
    used += k;
    if (used < kSize) return;
    used = 0;
    file->write(buffer, 1, kSize);
    units += k;
    count -= k;
    while (count >= kSize) {
        narrow(buffer, units, kSize);
        file->write(buffer, 1, kSize);
        units += kSize;
        count -= kSize;
    }
    narrow(buffer, units, count);
    used = count;
}

void OutputBuffer::flush() {
    if (used == 0) return;
    uint32_t n = used;
    // Cleared before the write, so if that throws, the destructor's flush does not send the bytes
    // again.
    used = 0;
    file->write(buffer, 1, n);
}

#include "tool/LineReader.h"

#include "halvane/QuorException.h"

namespace halvane {

QuorString LineReader::readLine() {
    uint32_t searchFrom = position;
    uint32_t lineFeed;
    ++line;
    while ((lineFeed = buffer.indexOf(u'\n', searchFrom)) == QuorString::npos) {
        refuseLongLine(buffer.length());
        unsigned char scratch[kReadSize];
        size_t got = file->read(scratch, 1, kReadSize);
        if (got == 0) {
            atEnd = true;
            return buffer.mid(position);
        }
        // What was searched holds no line feed; look only at the new text.
        searchFrom = buffer.length();
        append(scratch, got);
    }
    refuseLongLine(lineFeed);
    QuorString text = buffer.mid(position, lineFeed + 1 - position);
    position = lineFeed + 1;
    // Drop what was handed out once it passes one read's worth.
    if (position > kReadSize) {
        buffer = buffer.mid(position);
        position = 0;
    }
    return text;
}

void LineReader::refuseLongLine(uint32_t end) const {
    if (end - position > kMaxLine)
        throw new QuorException(nullptr,
                                u"Error while reading the list file; on line %li, column %li:\nThe line is longer than "
                                u"%lu characters",
                                line, int64_t(kMaxLine) + 1, kMaxLine);
}

void LineReader::append(const unsigned char* bytes, size_t count) {
    if (!started) {
        // The marks come whole in the first read, which asks for 1024 bytes,
        // unless the file is shorter than the mark.
        started = true;
        if (count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
            bytes += 3;
            count -= 3;
        } else if (count >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
            utf16 = true;
            bytes += 2;
            count -= 2;
        }
    }
    if (!utf16) {
        for (size_t i = 0; i < count; ++i) buffer.append(char16_t(bytes[i]));
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        if (oddByte < 0) {
            oddByte = bytes[i];
        } else {
            buffer.append(char16_t(oddByte | bytes[i] << 8));
            oddByte = -1;
        }
    }
}

}  // namespace halvane

#include "tool/LineReader.h"

QuorString LineReader::readLine() {
    uint32_t searchFrom = position;
    uint32_t lineFeed;
    while ((lineFeed = buffer.indexOf(u'\n', searchFrom)) == QuorString::npos) {
        unsigned char scratch[kReadSize];
        size_t got = file->read(scratch, 1, kReadSize);
        if (got == 0) {
            atEnd = true;
            return buffer.mid(position);
        }
        // What was searched holds no line feed; look only at the new text.
        searchFrom = buffer.length();
        for (size_t i = 0; i < got; ++i) buffer.append(char16_t(scratch[i]));
    }
    QuorString line = buffer.mid(position, lineFeed + 1 - position);
    position = lineFeed + 1;
    // Drop what was handed out once it passes one read's worth.
    if (position > kReadSize) {
        buffer = buffer.mid(position);
        position = 0;
    }
    return line;
}

// Console text on POSIX: UTF-8 bytes, whatever the stream is connected to.
#include "tool/Console.h"

#include <unistd.h>

namespace halvane {

bool consoleIsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

void consoleWrite(std::FILE* stream, const QuorString& text) {
    std::string bytes = text.toUtf8();
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    // Progress and errors must appear in order even when both streams go to
    // one terminal or one file.
    std::fflush(stream);
}

}  // namespace halvane

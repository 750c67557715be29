// Console text on Windows. A console gets UTF-16 through WriteConsoleW, so
// every character shows whatever the console's code page; a file or a pipe
// gets the same UTF-8 bytes as on POSIX. Both go straight to the stream's
// handle, past the C runtime's text mode, which would turn "\n" into "\r\n".
#include "tool/Console.h"

#include <io.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace halvane {

namespace {

HANDLE streamHandle(std::FILE* stream) {
    int fd = _fileno(stream);
    return fd < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

void writeConsole(HANDLE h, const QuorString& text) {
    const char16_t* units = text.getCharacters();
    DWORD left = text.length();
    while (left > 0) {
        DWORD n = 0;
        if (!WriteConsoleW(h, units, left, &n, nullptr) || n == 0) return;
        units += n;
        left -= n;
    }
}

void writeBytes(HANDLE h, const QuorString& text) {
    std::string bytes = text.toUtf8();
    const char* p = bytes.data();
    DWORD left = static_cast<DWORD>(bytes.size());
    while (left > 0) {
        DWORD n = 0;
        if (!WriteFile(h, p, left, &n, nullptr) || n == 0) return;
        p += n;
        left -= n;
    }
}

}  // namespace

bool consoleIsTerminal(std::FILE* stream) {
    DWORD mode;
    HANDLE h = streamHandle(stream);
    return h != INVALID_HANDLE_VALUE && h != nullptr && GetConsoleMode(h, &mode);
}

void consoleWrite(std::FILE* stream, const QuorString& text) {
    // Whatever the C runtime still holds for this stream goes first.
    std::fflush(stream);
    HANDLE h = streamHandle(stream);
    if (h == INVALID_HANDLE_VALUE || h == nullptr) return;
    DWORD mode;
    if (GetConsoleMode(h, &mode))
        writeConsole(h, text);
    else
        writeBytes(h, text);
}

}  // namespace halvane

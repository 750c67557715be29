// The system's file calls over Win32 handles. Paths go to the wide API as
// they are, so any name the file system holds can be opened.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>

#include "SystemFile.h"
#include "halvane/Win32Text.h"

namespace halvane {

namespace {

// ReadFile and WriteFile take a 32-bit count.
constexpr size_t kMaxTransfer = 1u << 30;

HANDLE handleOf(SystemFile file) { return reinterpret_cast<HANDLE>(file.handle); }

}  // namespace

bool systemOpen(const QuorString& path, bool writing, SystemFile& file, QuorString& reason) {
    // The wide API would stop at a NUL and open some other file.
    if (path.indexOf(u'\0') != QuorString::npos) {
        reason = win32ErrorText(ERROR_INVALID_NAME);
        return false;
    }
    std::wstring name = toWin32(path);
    // Without backup semantics a directory does not open, so none gets here.
    HANDLE h = writing ? CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)
                       : CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        reason = win32ErrorText(GetLastError());
        return false;
    }
    file.handle = reinterpret_cast<intptr_t>(h);
    return true;
}

bool systemStandard(bool writing, SystemFile& file, QuorString& reason) {
    // Handles are binary whatever the C runtime's mode: no CR LF is added.
    HANDLE process = GetCurrentProcess(), copy = nullptr;
    HANDLE h = GetStdHandle(writing ? STD_OUTPUT_HANDLE : STD_INPUT_HANDLE);
    if (h == INVALID_HANDLE_VALUE || h == nullptr ||
        !DuplicateHandle(process, h, process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        reason = win32ErrorText(GetLastError());
        return false;
    }
    file.handle = reinterpret_cast<intptr_t>(copy);
    return true;
}

bool systemRead(SystemFile file, unsigned char* out, size_t count, size_t& got, QuorString& reason) {
    DWORD n = 0;
    if (!ReadFile(handleOf(file), out, static_cast<DWORD>(std::min(count, kMaxTransfer)), &n, nullptr)) {
        DWORD error = GetLastError();
        // A pipe whose writer has gone is at its end.
        if (error != ERROR_BROKEN_PIPE) {
            reason = win32ErrorText(error);
            return false;
        }
        n = 0;
    }
    got = n;
    return true;
}

bool systemWrite(SystemFile file, const unsigned char* in, size_t count, QuorString& reason) {
    while (count > 0) {
        DWORD n = 0;
        if (!WriteFile(handleOf(file), in, static_cast<DWORD>(std::min(count, kMaxTransfer)), &n, nullptr)) {
            reason = win32ErrorText(GetLastError());
            return false;
        }
        if (n == 0) {
            reason = win32ErrorText(ERROR_WRITE_FAULT);
            return false;
        }
        in += n;
        count -= n;
    }
    return true;
}

bool systemClose(SystemFile file, QuorString& reason) {
    if (CloseHandle(handleOf(file))) return true;
    reason = win32ErrorText(GetLastError());
    return false;
}

int64_t systemSize(SystemFile file) {
    LARGE_INTEGER size;
    if (GetFileType(handleOf(file)) != FILE_TYPE_DISK || !GetFileSizeEx(handleOf(file), &size)) return -1;
    return static_cast<int64_t>(size.QuadPart);
}

}  // namespace halvane

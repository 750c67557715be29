// Two paths name one file when both open and report the same volume serial
// number and file index.
#include "tool/SameFile.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "attrlib/Win32Text.h"

namespace {

bool identify(const QuorString& path, BY_HANDLE_FILE_INFORMATION& info) {
    if (path.indexOf(u'\0') != QuorString::npos) return false;
    // Backup semantics let a directory open too; sharing everything keeps
    // the look from disturbing anyone who has the file open.
    HANDLE h = CreateFileW(toWin32(path).c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool known = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    return known;
}

}  // namespace

bool isSameFile(const QuorString& a, const QuorString& b) {
    BY_HANDLE_FILE_INFORMATION ia, ib;
    if (!identify(a, ia) || !identify(b, ib)) return false;
    return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
           ia.nFileIndexLow == ib.nFileIndexLow;
}

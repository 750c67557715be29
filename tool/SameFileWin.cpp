// A file is known by the volume serial number and file index its handle
// reports.
#include "tool/SameFile.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "halvane/Win32Text.h"

namespace halvane {

namespace {

bool identify(const QuorString& path, BY_HANDLE_FILE_INFORMATION& info) {
    if (path.indexOf(u'\0') != QuorString::npos) return false;
    // Backup semantics let a directory open too; sharing everything keeps
    // the look from disturbing anyone who has the file open.
    HANDLE h =
        CreateFileW(toWin32(path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool known = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    return known;
}

}  // namespace

std::u16string foldedFileName(const QuorString& name) {
    std::wstring text = toWin32(name);
    CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return std::u16string(fromWin32(text.data(), text.size()).view());
}

bool identifyFile(const QuorString& path, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!identify(path, info)) return false;
    identity = {info.dwVolumeSerialNumber, (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    return true;
}

}  // namespace halvane

// Replacing an output over the wide Win32 API.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "SystemReplace.h"
#include "halvane/Win32Text.h"

namespace halvane {

namespace {

HANDLE handleOf(SystemFile file) { return reinterpret_cast<HANDLE>(file.handle); }

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Call this straight after the failing system call, before another call can change the last error.
// It returns false so that callers can end with it.
bool fail(QuorString& reason) {
    reason = win32ErrorText(GetLastError());
    return false;
}

bool opened(HANDLE h, SystemFile& file, QuorString& reason) {
    if (h == INVALID_HANDLE_VALUE) return fail(reason);
    file.handle = reinterpret_cast<intptr_t>(h);
    file.sizeWhenOpened = -1;
    return true;
}

// The length of the folder part of a name, with its final separator.
size_t folderLength(std::u16string_view name) {
    // The colon counts as a separator for drive-relative names: "C:a" gives 2, "C:\out\a" gives 7,
    // and a bare name gives 0.
    size_t cut = name.find_last_of(u"\\/:");
    return cut == std::u16string_view::npos ? 0 : cut + 1;
}

// Six characters that differ between calls and between processes.
std::wstring uniqueSuffix() {
    static std::atomic<uint64_t> counter{0};
    LARGE_INTEGER ticks;
    QueryPerformanceCounter(&ticks);
    // The process number separates processes and the counter separates calls within one, even when
    // both see the same tick.
    uint64_t x = uint64_t(GetCurrentProcessId()) * 0x9E3779B97F4A7C15ull ^ uint64_t(ticks.QuadPart) ^
                 (counter.fetch_add(1, std::memory_order_relaxed) * 0xBF58476D1CE4E5B9ull);
    // The shifts and the multiplication spread the differences into the low bits, which choose the
    // first characters below.
    x ^= x >> 31;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 29;
    static const wchar_t kDigits[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::wstring s;
    for (int i = 0; i < 6; ++i, x /= 62) s.push_back(kDigits[x % 62]);
    return s;
}

}  // namespace

bool systemFindTarget(const QuorString& path, SystemTarget& target, QuorString& reason) {
    if (path.indexOf(u'\0') != QuorString::npos) {
        reason = win32ErrorText(ERROR_INVALID_NAME);
        return false;
    }
    target.name = path;
    target.exists = target.special = false;
    // Asks for attributes only, so the probe needs no right to read the content. Backup semantics
    // lets a directory open too, so that it can be recognised and refused below.
    HANDLE h = CreateFileW(toWin32(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return true;  // nothing there, or nothing that opens: creating tells
    BY_HANDLE_FILE_INFORMATION info{};
    // Consoles, pipes and devices such as NUL are not disk files; they are marked special and
    // exists stays false.
    if (GetFileType(h) != FILE_TYPE_DISK) {
        target.special = true;
    } else if (GetFileInformationByHandle(h, &info)) {
        if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            CloseHandle(h);
            reason = win32ErrorText(ERROR_ACCESS_DENIED);
            return false;
        }
        target.exists = true;
        // A link keeps leading to the new file: the file it leads to is replaced.
        if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            std::vector<wchar_t> final(32768);
            DWORD n = GetFinalPathNameByHandleW(h, final.data(), DWORD(final.size()), FILE_NAME_NORMALIZED);
            if (n > 0 && n < final.size()) target.name = fromWin32(final.data(), n);
        }
    }
    CloseHandle(h);
    return true;
}

bool systemCreateBeside(const SystemTarget& target, SystemFile& file, QuorString& temporary, bool& refused,
                        QuorString& reason) {
    refused = false;
    std::u16string_view name = target.name.view();
    // The new file goes in the target's own folder, so that systemRename stays within one volume.
    // A target "out\a.txt" gives "out\.a.txt.halvane-" and six more characters.
    size_t folder = folderLength(name);
    std::u16string base(name.substr(folder));
    // Long names are cut, at a character's start, to stay within a name's 255 units.
    if (base.size() > 200) base.resize((base[199] >= 0xD800 && base[199] < 0xDC00) ? 199 : 200);
    // CREATE_NEW fails if the name is taken, so an existing file is never overwritten; each
    // further attempt draws a new suffix. Any other error ends the loop at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring candidate =
            toWin32(QuorString(std::u16string(name.substr(0, folder)) + u"." + base + u".halvane-")) + uniqueSuffix();
        // Shared for deletion, so that a closing console can remove it while open.
        HANDLE h = CreateFileW(candidate.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
            // Tells a folder or volume that does not permit a new file apart from other failures,
            // such as a missing folder.
            refused = error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT;
            reason = win32ErrorText(error);
            return false;
        }
        file.handle = reinterpret_cast<intptr_t>(h);
        file.sizeWhenOpened = -1;
        temporary = fromWin32(candidate.data(), candidate.size());
        return true;
    }
    reason = win32ErrorText(ERROR_FILE_EXISTS);
    return false;
}

// The right to write attributes is there for systemTouch, which could not set the time through a
// handle opened only for reading.
bool systemOpenOld(const QuorString& path, SystemFile& file, QuorString& reason) {
    return opened(CreateFileW(toWin32(path).c_str(), GENERIC_READ | FILE_WRITE_ATTRIBUTES, kShareAll, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
                  file, reason);
}

// OPEN_EXISTING keeps the old content and creates nothing, so bytes beyond the newly written ones
// stay until systemTruncate cuts them. Deletion is not shared, so the file cannot be renamed or
// removed while this handle is open.
bool systemOpenInPlace(const QuorString& path, SystemFile& file, QuorString& reason) {
    return opened(CreateFileW(toWin32(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
                  file, reason);
}

// Every new file has a name here (systemCreateBeside).
bool systemLink(SystemFile, const QuorString&, QuorString& reason) {
    reason = win32ErrorText(ERROR_NOT_SUPPORTED);
    return false;
}

// Without MOVEFILE_COPY_ALLOWED, a move to another volume fails instead of turning into a copy
// that could stop halfway.
bool systemRename(const QuorString& temporary, const QuorString& target, QuorString& reason) {
    if (MoveFileExW(toWin32(temporary).c_str(), toWin32(target).c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    return fail(reason);
}

// A failure is ignored, and the caller gets no sign of it.
void systemRemove(const QuorString& path) { DeleteFileW(toWin32(path).c_str()); }

// Reads at most 1 GiB a call, so got may be less than count and the caller must go on from there.
// On a synchronous handle the read also moves the file pointer.
bool systemReadAt(SystemFile file, uint64_t offset, unsigned char* out, size_t count, size_t& got, QuorString& reason) {
    OVERLAPPED at{};
    // The offset travels as two 32-bit halves: 0x100000005 becomes Offset 5 and OffsetHigh 1.
    at.Offset = DWORD(offset);
    at.OffsetHigh = DWORD(offset >> 32);
    DWORD n = 0;
    if (!ReadFile(handleOf(file), out, DWORD(count < (1u << 30) ? count : (1u << 30)), &n, &at)) {
        // With an explicit offset, a read starting at or past the end fails with this error; it is
        // reported as success with got at 0.
        if (GetLastError() != ERROR_HANDLE_EOF) return fail(reason);
        n = 0;
    }
    got = n;
    return true;
}

bool systemSeek(SystemFile file, uint64_t offset, QuorString& reason) {
    LARGE_INTEGER at;
    at.QuadPart = LONGLONG(offset);
    return SetFilePointerEx(handleOf(file), at, nullptr, FILE_BEGIN) || fail(reason);
}

// SetEndOfFile works at the file pointer, so the seek must come first. The pointer is left at the
// new end, and a size beyond the old end extends the file.
bool systemTruncate(SystemFile file, uint64_t size, QuorString& reason) {
    return (systemSeek(file, size, reason) && SetEndOfFile(handleOf(file))) || fail(reason);
}

// Sets the last write time alone; the null arguments leave the creation and access times as they
// were.
bool systemTouch(SystemFile file, QuorString& reason) {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return SetFileTime(handleOf(file), nullptr, nullptr, &now) || fail(reason);
}

}  // namespace halvane

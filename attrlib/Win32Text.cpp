/*
 * Carries text to and from the wide Win32 API by copying 16-bit units one for one, without
 * checking surrogates, and words system error codes.
 */
#include "halvane/Win32Text.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "halvane/QuorFormat.h"

namespace halvane {

std::wstring toWin32(const QuorString& text) {
    std::u16string_view v = text.view();
    return std::wstring(v.begin(), v.end());
}

QuorString fromWin32(const wchar_t* text, size_t count) {
    std::u16string units(text, text + count);
    return QuorString(units);
}

QuorString win32ErrorText(unsigned long error) {
    wchar_t buffer[512];
    // Inserts such as %1 stay as written, because no arguments are supplied for them.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                             MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), buffer, 512, nullptr);
    while (n > 0 && (buffer[n - 1] == L'\r' || buffer[n - 1] == L'\n' || buffer[n - 1] == L' ')) --n;
    // Covers codes that the system has no message for.
    if (n == 0) return QuorFormat<unsigned long>(u"Windows error %lu", error);
    return fromWin32(buffer, n);
}

}  // namespace halvane

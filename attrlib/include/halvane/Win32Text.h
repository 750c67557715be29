// Wide text at the Win32 boundary. QuorString and wchar_t both hold UTF-16
// there; these copy between them unit by unit.
#pragma once

#include <string>

#include "halvane/QuorString.h"

namespace halvane {

std::wstring toWin32(const QuorString& text);
QuorString fromWin32(const wchar_t* text, size_t count);
// The system's text for an error code from GetLastError, without the line
// end it comes with.
QuorString win32ErrorText(unsigned long error);

}  // namespace halvane

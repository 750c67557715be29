// Windows entry point (linked with -municode): the system hands over the
// command line as UTF-16, which is what the driver takes. The exit code
// leaves as the system reports it, so -10 is 0xFFFFFFF6.
#include <cwchar>
#include <vector>

#include "halvane/QuorString.h"
#include "halvane/Win32Text.h"
#include "tool/Driver.h"
#include "tool/Interrupts.h"

using namespace halvane;

int wmain(int argc, wchar_t** argv) {
    std::vector<QuorString> wide;
    wide.reserve(static_cast<size_t>(argc));
    for (int i = 0; i < argc; ++i) wide.push_back(fromWin32(argv[i], std::wcslen(argv[i])));
    std::vector<const char16_t*> args;
    for (const QuorString& w : wide) args.push_back(w.getCharacters());
    keepOutputsOnInterrupt();
    return halvaneMain(argc, args.data());
}

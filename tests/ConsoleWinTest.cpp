// On Windows a console is given UTF-16, so text outside the console's code
// page shows as written. (Redirected output, UTF-8 bytes with bare line
// feeds, is what the end-to-end tests read.)
#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "tool/Console.h"

using namespace halvane;

namespace {

TEST(ConsoleWin, AConsoleShowsEveryCharacter) {
    // Under Wine a process has a console only when it runs in a terminal;
    // the ctest entry tool_tests_console runs this case in one.
    HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (screen == INVALID_HANDLE_VALUE) GTEST_SKIP() << "no console";
    CloseHandle(screen);
    // A screen buffer of its own, so that nothing else writes into it.
    HANDLE buffer = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              CONSOLE_TEXTMODE_BUFFER, nullptr);
    ASSERT_NE(buffer, INVALID_HANDLE_VALUE) << GetLastError();
    std::FILE* stream = _fdopen(_open_osfhandle(reinterpret_cast<intptr_t>(buffer), _O_WRONLY), "w");
    ASSERT_NE(stream, nullptr);

    consoleWrite(stream, QuorString(u"Gr\u00FC\u00DFe \u03A9\nnext"));

    wchar_t first[7] = {}, second[4] = {};
    DWORD got = 0;
    ASSERT_TRUE(ReadConsoleOutputCharacterW(buffer, first, 7, COORD{0, 0}, &got));
    EXPECT_EQ(std::wstring(first, got), L"Gr\u00FC\u00DFe \u03A9");
    ASSERT_TRUE(ReadConsoleOutputCharacterW(buffer, second, 4, COORD{0, 1}, &got));
    EXPECT_EQ(std::wstring(second, got), L"next");
    std::fclose(stream);
}

}  // namespace

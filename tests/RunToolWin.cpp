/*
 * Starts the binary with its output sent to two inheritable file handles, waits for it, then reads
 * and removes the files. Windows passes one command line rather than a list, so arguments are
 * joined with quoting that the child's parser undoes. The privilege and address space parameters
 * are ignored here, and maxRssKb stays 0.
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "halvane/QuorString.h"
#include "halvane/Win32Text.h"
#include "tests/RunTool.h"

namespace halvane {

namespace {

std::wstring wide(const std::string& utf8) { return toWin32(QuorString::fromUtf8(utf8)); }

// Quoted so that the C runtime's parser gives back exactly `arg`:
// backslashes count only where a quote follows them.
std::wstring quoteArgument(const std::wstring& arg) {
    // An empty argument must be quoted too, or it would vanish from the command line.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring quoted = L"\"";
    for (auto it = arg.begin();; ++it) {
        size_t slashes = 0;
        for (; it != arg.end() && *it == L'\\'; ++it) ++slashes;
        if (it == arg.end()) {
            quoted.append(slashes * 2, L'\\');
            break;
        }
        // Doubling keeps the backslashes and one more escapes the quote itself: one backslash
        // before a quote becomes three.
        if (*it == L'"')
            quoted.append(slashes * 2 + 1, L'\\');
        else
            quoted.append(slashes, L'\\');
        quoted += *it;
    }
    return quoted + L"\"";
}

// The child can use these handles only because they are marked inheritable here and CreateProcessW
// is told to inherit.
HANDLE createInheritable(const std::filesystem::path& path) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

}  // namespace

ToolRun runTool(const std::filesystem::path& dir, const std::vector<std::string>& args, const std::string& argv0, bool,
                uint64_t) {
    std::filesystem::path outPath = dir.parent_path() / (dir.filename().wstring() + L".stdout");
    std::filesystem::path errPath = dir.parent_path() / (dir.filename().wstring() + L".stderr");
    // The program's own name is taken up to the closing quote, backslashes and all.
    std::wstring commandLine = L"\"" + wide(argv0) + L"\"";
    for (const std::string& a : args) commandLine += L" " + quoteArgument(wide(a));

    ToolRun run;
    HANDLE out = createInheritable(outPath);
    HANDLE err = createInheritable(errPath);
    if (out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE) {
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = out;
        startup.hStdError = err;
        PROCESS_INFORMATION process;
        // The binary is named separately, so argv0 affects only what the program sees as its name.
        // The command line is passed through data() because CreateProcessW may write to that
        // buffer.
        if (CreateProcessW(wide(HALVANE_BINARY).c_str(), commandLine.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS,
                           nullptr, dir.c_str(), &startup, &process)) {
            DWORD code;
            WaitForSingleObject(process.hProcess, INFINITE);
            if (GetExitCodeProcess(process.hProcess, &code)) run.status = code;
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
    }
    // Closed before the files are removed, because they were opened without delete sharing and an
    // open handle would block the removal.
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
    run.out = slurp(outPath);
    run.err = slurp(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return run;
}

// Going through uint32_t keeps a negative code positive in 64 bits, as the DWORD in runTool is:
// -10 gives 4294967286.
int64_t reportedStatus(int code) { return static_cast<uint32_t>(code); }

}  // namespace halvane

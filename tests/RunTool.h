// Runs the built halvane binary in a given folder and collects its standard
// output, standard error, exit status and peak memory separately.
// RunToolPosix.cpp and RunToolWin.cpp start the process.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/FileBytes.h"

namespace halvane {

struct ToolRun {
    int64_t status = -1;  // the exit status as the system reports it; -1 when the run failed
    std::string out;
    std::string err;
    long maxRssKb = 0;  // peak resident memory, where the system reports it
};

// Arguments are UTF-8. `argv0` is what the program is told its name is. With
// `unprivileged`, a POSIX run started as root gives up root first, so that
// file permissions apply to it. A POSIX run with `addressSpace` above 0 may
// map no more than that many bytes.
ToolRun runTool(const std::filesystem::path& dir, const std::vector<std::string>& args,
                const std::string& argv0 = HALVANE_BINARY, bool unprivileged = false, uint64_t addressSpace = 0);

// The status that a run ending with exit code `code` reports: the low eight
// bits on POSIX (-10 is 246), the whole 32-bit code on Windows (-10 is
// 0xFFFFFFF6).
int64_t reportedStatus(int code);

}  // namespace halvane

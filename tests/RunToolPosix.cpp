/*
 * Starts the binary in a forked child whose output goes to two files, waits for it, then reads and
 * removes those files. Setup failures in the child end it with status 127, which the parent sees
 * as an ordinary exit status.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/RunTool.h"

namespace halvane {

namespace {
// The user a run as root drops to (nobody).
constexpr uid_t kUnprivilegedId = 65534;
}  // namespace

ToolRun runTool(const std::filesystem::path& dir, const std::vector<std::string>& args, const std::string& argv0,
                bool unprivileged, uint64_t addressSpace) {
    // Both files lie beside the run folder, not in it, so they never mix with what the program
    // writes there: /tmp/x gives /tmp/x.stdout.
    std::filesystem::path outPath = dir.parent_path() / (dir.filename().string() + ".stdout");
    std::filesystem::path errPath = dir.parent_path() / (dir.filename().string() + ".stderr");
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(argv0.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(127);
        // The group goes first, since a process that has given up root may no longer change it.
        // The output files are already open by now, so they need no permission from the new user.
        if (unprivileged && getuid() == 0 && (setgid(kUnprivilegedId) != 0 || setuid(kUnprivilegedId) != 0)) _exit(127);
        struct rlimit limit = {rlim_t(addressSpace), rlim_t(addressSpace)};
        if (addressSpace > 0 && setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
        dup2(out, 1);
        dup2(err, 2);
        // The path to run is fixed; argv0 changes only the name the program sees.
        execv(HALVANE_BINARY, argv.data());
        _exit(127);
    }
    ToolRun run;
    int wstatus = 0;
    struct rusage usage {};
    if (pid > 0 && wait4(pid, &wstatus, 0, &usage) == pid) {
        // A child killed by a signal has no exit status, so status stays -1.
        if (WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
        run.maxRssKb = usage.ru_maxrss;
    }
    run.out = slurp(outPath);
    run.err = slurp(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return run;
}

int64_t reportedStatus(int code) { return code & 0xFF; }

}  // namespace halvane

// What the tool shows on a terminal: control characters from the files it
// reads (a list's names, the input an error quotes) are escaped, so that a
// file cannot steer the user's terminal; written to files or pipes, the same
// bytes pass unchanged.
#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/RunTool.h"
#include "tests/TempDir.h"

using namespace halvane;

namespace fs = std::filesystem;

namespace {

// Runs the tool with standard output and standard error on one terminal (a
// pseudo-terminal in raw mode, so the bytes arrive untranslated) and returns
// what the terminal received.
std::string runOnTerminal(const fs::path& dir, const std::vector<std::string>& args) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return "no terminal";
    std::string slaveName = ptsname(master);
    std::vector<char*> argv;
    std::string program = HALVANE_BINARY;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        int slave = open(slaveName.c_str(), O_RDWR);
        if (slave < 0 || chdir(dir.c_str()) != 0) _exit(127);
        struct termios raw;
        tcgetattr(slave, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
        dup2(slave, 1);
        dup2(slave, 2);
        close(master);
        execv(HALVANE_BINARY, argv.data());
        _exit(127);
    }
    std::string seen;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // EIO once the child has gone and the terminal closed
        seen.append(buffer, size_t(n));
    }
    close(master);
    waitpid(pid, nullptr, 0);
    return seen;
}

class Terminal : public testing::Test {
protected:
    void SetUp() override { dir = makeTempDir("halvane-terminal-"); }
    void TearDown() override { fs::remove_all(dir); }
    void put(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    fs::path dir;
};

TEST_F(Terminal, ListedNamesAreShownEscaped) {
    put("list.lst", "a\x1B[31m.txt\n");
    std::string seen = runOnTerminal(dir, {"-L", "-i", "list.lst"});
    EXPECT_EQ(seen, "** Halvane **\na\\x1B[31m.txt\nCannot open input file 'a\\x1B[31m.txt'\n");
    ToolRun piped = runTool(dir, {"-L", "-i", "list.lst"});
    EXPECT_EQ(piped.out, "** Halvane **\na\x1B[31m.txt\n");
    EXPECT_EQ(piped.err, "Cannot open input file 'a\x1B[31m.txt'\n");
}

TEST_F(Terminal, QuotedInputIsShownEscaped) {
    put("bad.txt", "{a: \x1B]0;owned\x07;}");
    std::string seen = runOnTerminal(dir, {"-i", "bad.txt"});
    EXPECT_NE(seen.find("at \"\\x1B]0;owned\\x07;}\":\nInvalid character"), std::string::npos) << seen;
    EXPECT_EQ(seen.find('\x1B'), std::string::npos);
    ToolRun piped = runTool(dir, {"-i", "bad.txt"});
    EXPECT_NE(piped.err.find("at \"\x1B]0;owned\x07;}\":\nInvalid character"), std::string::npos) << piped.err;
}

}  // namespace

// Files that fail the converter from outside, through the real binary: files
// it may not read, inputs that are no regular files, pipes and devices, a
// read error and a full device. Each ends in a clear message and exit code
// 246, never in a crash, and leaves the user's other files alone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/FaultSupport.h"

using namespace halvane;

namespace fs = std::filesystem;

namespace {

// A tree whose text runs past the file layer's 64 KB block, so that a write
// fails in the middle of a conversion and not only when the file closes.
std::string largeRbf() {
    std::vector<FakeNode> entries;
    for (int i = 0; i < 5000; ++i) entries.push_back(fakeString("k" + std::to_string(i), std::string(20, 'v')));
    return buildRbf(fakeTable("", entries));
}

// Writes `bytes` into the FIFO at `path` from a child process, which gives
// up after a few seconds if no reader comes.
pid_t feedFifo(const fs::path& path, const std::string& bytes) {
    pid_t pid = fork();
    if (pid == 0) {
        alarm(10);
        int fd = open(path.c_str(), O_WRONLY);
        if (fd < 0) _exit(1);
        for (size_t done = 0; done < bytes.size();) {
            ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) _exit(1);
            done += size_t(n);
        }
        _exit(0);
    }
    return pid;
}

class FileFault : public ToolFolder {};

TEST_F(FileFault, UnreadableFiles) {
    put("locked.txt", "{}");
    put("locked.rbf", unitRbf());
    put("good.rbf", unitRbf());
    put("locked.ucs", "1\tone\n");
    // Root reads anything; the runs below give root up, so that the
    // permissions are what refuses the file. The folder must let them in.
    fs::permissions(dir, fs::perms::all);
    for (const char* name : {"locked.txt", "locked.rbf", "locked.ucs"}) fs::permissions(dir / name, fs::perms::none);

    for (const std::string name : {"locked.txt", "locked.rbf"}) {
        ToolRun r = runTool(dir, {"-i", name}, HALVANE_BINARY, true);
        if (r.status == 127) GTEST_SKIP() << "cannot run the binary without root here";
        EXPECT_EQ(r.status, 246) << name;
        EXPECT_EQ(r.out, kBanner);
        EXPECT_EQ(r.err, "Cannot open input file '" + name + "'\n");
    }
    ToolRun ucs = runTool(dir, {"-i", "good.rbf", "-u", "locked.ucs"}, HALVANE_BINARY, true);
    EXPECT_EQ(ucs.status, 246);
    EXPECT_EQ(ucs.err.substr(0, kFatal.size()), kFatal);
    EXPECT_NE(ucs.err.find("locked.ucs"), std::string::npos) << ucs.err;
    EXPECT_FALSE(has("good.txt"));

    // Each locked input is the other's derived output: neither was touched.
    for (const char* name : {"locked.txt", "locked.rbf"}) fs::permissions(dir / name, fs::perms::owner_read);
    EXPECT_EQ(get("locked.txt"), "{}");
    EXPECT_EQ(get("locked.rbf"), unitRbf());
}

TEST_F(FileFault, InputsThatAreNotFiles) {
    put("good.rbf", unitRbf());
    fs::create_directories(dir / "folder.rbf");
    fs::create_directories(dir / "folder.txt");
    fs::create_directories(dir / "outputs");

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string socketPath = (dir / "socket.txt").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(s);

    for (const std::string name : {"folder.rbf", "folder.txt", "socket.txt"}) {
        ToolRun r = run({"-i", name});
        EXPECT_EQ(r.status, 246) << name;
        EXPECT_EQ(r.out, kBanner);
        EXPECT_EQ(r.err, "Cannot open input file '" + name + "'\n");
    }
    EXPECT_TRUE(fs::is_directory(dir / "folder.txt"));  // the derived output of folder.rbf, left alone

    ToolRun output = run({"-i", "good.rbf", "-o", "outputs"});
    EXPECT_EQ(output.status, 246);
    EXPECT_EQ(output.err, "Cannot open output file 'outputs'\n");
    EXPECT_TRUE(fs::is_directory(dir / "outputs"));

    for (const std::vector<std::string>& args : {std::vector<std::string>{"-L", "-i", "outputs"},
                                                 std::vector<std::string>{"-i", "good.rbf", "-u", "outputs"}}) {
        ToolRun r = run(args);
        EXPECT_EQ(r.status, 246) << args[1];
        EXPECT_EQ(r.err.substr(0, kFatal.size()), kFatal);
        EXPECT_NE(r.err.find("'outputs'"), std::string::npos) << r.err;
    }
}

// Pipes and devices have no size to read in advance: the loader and the UCS
// table take the paths that grow their buffer with what arrives.
TEST_F(FileFault, InputsOfUnknownSize) {
    const std::string rbf = unitRbf();
    struct Case {
        std::string name, bytes;
        int status;
        std::string expected;  // the output, or a piece of the error
    } pipes[] = {
        {"pipe.rbf", rbf, 0, kUnitText},
        {"pipe.txt", kUnitText, 0,
         buildRbf(fakeTable("", {fakeBool("flag", true), fakeString("name", "text"),
                                 fakeTable("sub", {fakeInt("x", 5), fakeFloat("y", 1.5f)})}))},
        {"longer.rbf", rbf + "tail", 246, "the file goes on past the " + std::to_string(rbf.size()) + " bytes"},
        {"shorter.rbf", rbf.substr(0, rbf.size() - 1), 246,
         "the file is truncated: its header describes " + std::to_string(rbf.size()) + " bytes"},
    };
    for (const Case& c : pipes) {
        ASSERT_EQ(mkfifo((dir / c.name).c_str(), 0600), 0);
        pid_t feeder = feedFifo(dir / c.name, c.bytes);
        ToolRun r = run({"-i", c.name, "-o", "out"});
        int fed = 0;
        waitpid(feeder, &fed, 0);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        if (c.status == 0)
            EXPECT_EQ(get("out"), c.expected) << c.name;
        else
            EXPECT_NE(r.err.find(c.expected), std::string::npos) << c.name << ": " << r.err;
    }

    // A UCS table through a pipe, longer than the first 64 KB read.
    put("unit.rbf", rbf);
    ASSERT_EQ(mkfifo((dir / "names.ucs").c_str(), 0600), 0);
    pid_t feeder = feedFifo(dir / "names.ucs", "1\t" + std::string(70000, 'x') + "\n5\tFive\n");
    ToolRun ucs = run({"-i", "unit.rbf", "-o", "commented.txt", "-u", "names.ucs", "-U", "0"});
    waitpid(feeder, nullptr, 0);
    EXPECT_EQ(ucs.status, 0) << ucs.err;
    EXPECT_NE(get("commented.txt").find("| | x: 5; -- Five\r\n"), std::string::npos);

    for (const char* device : {"/dev/null", "/dev/zero"})
        if (!fs::exists(device)) GTEST_SKIP() << "no " << device;
    fs::create_symlink("/dev/null", dir / "null.txt");
    fs::create_symlink("/dev/null", dir / "null.rbf");
    fs::create_symlink("/dev/null", dir / "null.ucs");
    fs::create_symlink("/dev/zero", dir / "zero.txt");
    fs::create_symlink("/dev/zero", dir / "zero.rbf");

    ToolRun nothing = run({"-i", "null.txt", "-o", "empty.rbf"});
    EXPECT_EQ(nothing.status, 0);
    ToolRun empty = run({"-i", "empty.rbf", "-o", "empty.txt", "-u", "null.ucs"});
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(get("empty.txt"), "-- Made by Halvane\r\n{\r\n};\r\n");

    struct Refusal {
        std::string input, reason;
    } refusals[] = {
        {"null.rbf", "the file holds 0 bytes, too few for the 32-byte RBF header"},
        {"zero.rbf", "not an RBF file: the signature is wrong"},
        {"zero.txt", "Invalid character (was expecting a value)"},
    };
    for (const Refusal& c : refusals) {
        ToolRun r = run({"-i", c.input, "-o", "out"});
        EXPECT_EQ(r.status, 246) << c.input;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.input << ": " << r.err;
    }
}

// Reading /proc/self/mem from its start fails with an I/O error: a read
// error in the middle of a run that the file opened without trouble.
TEST_F(FileFault, ReadErrorAfterOpening) {
    if (!fs::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem";
    fs::create_symlink("/proc/self/mem", dir / "memory.rbf");
    fs::create_symlink("/proc/self/mem", dir / "memory.txt");

    ToolRun rbf = run({"-i", "memory.rbf", "-o", "from-rbf.txt"});
    EXPECT_EQ(rbf.status, 246);
    EXPECT_EQ(rbf.err.substr(0, kLoadFailed.size()), kLoadFailed);
    EXPECT_NE(rbf.err.find("Cannot read file 'memory.rbf'"), std::string::npos) << rbf.err;
    EXPECT_FALSE(has("from-rbf.txt"));

    ToolRun text = run({"-i", "memory.txt", "-o", "from-text.rbf"});
    EXPECT_EQ(text.status, 246);
    EXPECT_EQ(text.err.substr(0, kFatal.size()), kFatal);
    EXPECT_NE(text.err.find("Cannot read file 'memory.txt'"), std::string::npos) << text.err;
    EXPECT_FALSE(has("from-text.rbf"));
}

TEST_F(FileFault, FullDeviceInBothDirections) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    put("small.rbf", unitRbf());
    put("large.rbf", largeRbf());
    ASSERT_EQ(run({"-i", "large.rbf", "-o", "large.txt"}).status, 0);
    put("small.txt", kUnitText);
    for (const std::string input : {"large.rbf", "small.txt", "large.txt"}) {
        ToolRun r = run({"-i", input, "-o", "/dev/full"});
        EXPECT_EQ(r.status, 246) << input;
        EXPECT_EQ(r.out,
                  kBanner + (input.ends_with(".rbf") ? "Converting RBF to text...\n" : "Converting text to RBF...\n"))
            << input;  // and no "Done"
        EXPECT_EQ(r.err.substr(0, kFatal.size()), kFatal) << input;
        EXPECT_NE(r.err.find("Cannot write file '/dev/full'"), std::string::npos) << r.err;
    }
}

}  // namespace

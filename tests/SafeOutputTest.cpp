// A conversion that fails, however it fails, leaves the output that was
// there byte for byte as it was (or no output, if there was none) and no new
// file beside it; one that succeeds replaces the output as a user expects:
// its permissions kept, a link kept leading to it, a device written as it is.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/FaultSupport.h"
#include "tests/support/RbfBytes.h"

using namespace halvane;

namespace fs = std::filesystem;

namespace {

const std::string kBadText = "{\r\n| a: 1;\r\n| b 2;\r\n};\r\n";
const std::string kOld = "the old output";

// kUnitText read back: its entries in the text's order.
std::string unitRbfFromText() {
    return buildRbf(fakeTable("", {fakeBool("flag", true), fakeString("name", "text"),
                                   fakeTable("sub", {fakeInt("x", 5), fakeFloat("y", 1.5f)})}));
}

// Starts the binary in `dir` with its streams to /dev/null; `prepare` runs
// in the child first.
pid_t startTool(
    const fs::path& dir, const std::vector<std::string>& args, const std::function<void()>& prepare = [] {}) {
    std::vector<char*> argv{const_cast<char*>(HALVANE_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        if (null < 0 || chdir(dir.c_str()) != 0) _exit(127);
        dup2(null, 1);
        dup2(null, 2);
        prepare();
        execv(HALVANE_BINARY, argv.data());
        _exit(127);
    }
    return pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

class SafeOutput : public ToolFolder {
protected:
    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir)) found.insert(entry.path().filename().string());
        return found;
    }
    // After a failed run: the output as it was, and nothing else new.
    void expectUntouched(const std::string& output, bool hadOld, const std::set<std::string>& before) {
        EXPECT_EQ(names(), before);
        if (hadOld)
            EXPECT_EQ(get(output), kOld);
        else
            EXPECT_FALSE(has(output));
    }
};

TEST_F(SafeOutput, FailuresLeaveTheOldOutputAsItWas) {
    put("bad.txt", kBadText);
    put("cut.rbf", unitRbf().substr(0, 40));
    put("bad.json", "{\"a\": 1,}");
    RbfBytes odd;
    odd.root = odd.addTable({odd.addItem(odd.addKey("speed"), 9, 0)});
    put("odd.rbf", odd.bytes());
    put("good.rbf", unitRbf());
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string output;
        std::function<void()> limit = [] {};
    } cases[] = {
        {"a syntax error", {"-i", "bad.txt", "-o", "out.rbf"}, "out.rbf"},
        {"a truncated RBF file", {"-i", "cut.rbf", "-o", "out.txt"}, "out.txt"},
        {"a refused JSON file", {"-i", "bad.json", "-o", "out.rbf"}, "out.rbf"},
        {"an entry JSON cannot hold", {"-i", "odd.rbf", "-o", "out.json"}, "out.json"},
        // The process may write no file past 50 bytes: the new output fails
        // to be written, while the old one, which is shorter, is only read.
        {"a write error",
         {"-i", "good.rbf", "-o", "out.txt"},
         "out.txt",
         [] {
             signal(SIGXFSZ, SIG_IGN);
             struct rlimit limit = {50, 50};
             setrlimit(RLIMIT_FSIZE, &limit);
         }},
    };
    for (const Case& c : cases) {
        for (bool hadOld : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (hadOld ? ", over an old output" : ", no old output"));
            fs::remove(dir / c.output);
            if (hadOld) put(c.output, kOld);
            std::set<std::string> before = names();
            int status = waitFor(startTool(dir, c.args, c.limit));
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 246);
            expectUntouched(c.output, hadOld, before);
        }
    }
}

// A small file system of its own where this process may mount one (root in
// its own mount namespace); skipped elsewhere.
TEST_F(SafeOutput, AFullDiskLeavesTheOldOutput) {
    fs::create_directory(dir / "small");
    if (mount("tmpfs", (dir / "small").c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
    // 256 KiB hold the input and the old text, not the new text as well.
    put("small/units.rbf", buildRbf(fakeTable("", {fakeString("k", std::string(100000, 'v'))})));
    put("small/units.txt", std::string(100000, 'x'));
    std::string old = get("small/units.txt");
    ToolRun r = run({"-i", "small/units.rbf"});
    std::string after = get("small/units.txt");
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir / "small")) left.insert(entry.path().filename().string());
    umount((dir / "small").c_str());
    EXPECT_EQ(r.status, 246) << r.err;
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    EXPECT_EQ(after, old);
    EXPECT_EQ(left, (std::set<std::string>{"units.rbf", "units.txt"}));
}

// The process is ended while it waits for the rest of its input, from a
// FIFO, with its output open: whatever it made goes, the old output stays.
// An old output it may not read cannot be compared, so a named new file
// stands beside it by then; a new output's file may have no name at all.
TEST_F(SafeOutput, SignalsThatEndTheProcessLeaveTheOldOutput) {
    enum class Old { None, Readable, Unreadable };
    fs::permissions(dir, fs::perms::all);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        for (Old old : {Old::None, Old::Readable, Old::Unreadable}) {
            SCOPED_TRACE(std::string(strsignal(sig)) + ", old output " + std::to_string(int(old)));
            fs::remove(dir / "out.rbf");
            fs::remove(dir / "in.txt");
            if (old != Old::None) put("out.rbf", kOld);
            if (old == Old::Unreadable)
                fs::permissions(dir / "out.rbf", fs::perms::owner_write | fs::perms::others_write);
            ASSERT_EQ(mkfifo((dir / "in.txt").c_str(), 0666), 0);
            std::set<std::string> before = names();
            // Root reads any file: the run gives root up where it has it.
            pid_t tool = startTool(dir, {"-i", "in.txt", "-o", "out.rbf"}, [] {
                if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(125);
            });
            int fifo = open((dir / "in.txt").c_str(), O_WRONLY);
            ASSERT_GE(fifo, 0);
            ASSERT_EQ(write(fifo, "{\r\n| a: 1;\r\n", 12), 12);
            if (old == Old::Unreadable) {
                for (int i = 0; i < 2500 && names().size() == before.size(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                EXPECT_EQ(names().size(), before.size() + 1) << "no new file was made";
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
            kill(tool, sig);
            int status = waitFor(tool);
            close(fifo);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
            if (old == Old::Unreadable) fs::permissions(dir / "out.rbf", fs::perms::owner_read, fs::perm_options::add);
            expectUntouched("out.rbf", old != Old::None, before);
        }
    }
}

TEST_F(SafeOutput, ReplacingKeepsPermissionsAndLinks) {
    put("units.rbf", unitRbf());
    put("kept.txt", kOld);
    fs::permissions(dir / "kept.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(run({"-i", "units.rbf", "-o", "kept.txt"}).status, 0);
    EXPECT_EQ(get("kept.txt"), kUnitText);
    EXPECT_EQ(fs::status(dir / "kept.txt").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // A link stays a link, and the file it leads to (made if missing) gets
    // the output; a hard link is split, so the other name keeps the old bytes.
    put("target.txt", kOld);
    fs::create_symlink("target.txt", dir / "link.txt");
    fs::create_symlink("absent.txt", dir / "dangling.txt");
    fs::create_hard_link(dir / "target.txt", dir / "hard.txt");
    for (const char* output : {"link.txt", "dangling.txt"}) {
        ToolRun r = run({"-i", "units.rbf", "-o", output});
        EXPECT_EQ(r.status, 0) << output << ": " << r.err;
        EXPECT_TRUE(fs::is_symlink(dir / output)) << output;
    }
    EXPECT_EQ(get("target.txt"), kUnitText);
    EXPECT_EQ(get("absent.txt"), kUnitText);
    EXPECT_EQ(get("hard.txt"), kOld);

    // What is not a regular file is written as it is.
    ASSERT_EQ(mkfifo((dir / "fifo.txt").c_str(), 0600), 0);
    std::string fromFifo;
    std::thread reader([&] { fromFifo = get("fifo.txt"); });
    ToolRun toFifo = run({"-i", "units.rbf", "-o", "fifo.txt"});
    reader.join();
    EXPECT_EQ(toFifo.status, 0) << toFifo.err;
    EXPECT_EQ(fromFifo, kUnitText);
    EXPECT_EQ(run({"-i", "units.rbf", "-o", "/dev/null"}).status, 0);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(names(), (std::set<std::string>{"units.rbf", "kept.txt", "target.txt", "link.txt", "dangling.txt",
                                              "absent.txt", "hard.txt", "fifo.txt"}));
}

// A folder where the user may write the file but create none: the output
// is written in place, cut to its new length.
TEST_F(SafeOutput, AFolderThatRefusesNewFilesIsWrittenInPlace) {
    put("units.rbf", unitRbf());
    put("open.txt", std::string(5000, 'o'));
    fs::permissions(dir / "units.rbf", fs::perms::all);
    fs::permissions(dir / "open.txt", fs::perms::all);
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    ToolRun r = runTool(dir, {"-i", "units.rbf", "-o", "open.txt"}, HALVANE_BINARY, true);
    fs::permissions(dir, fs::perms::all);
    if (r.status == 127) GTEST_SKIP() << "cannot run the binary without root here";
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(get("open.txt"), kUnitText);
}

// Standard input redirected from the output: the input is read whole before
// the output takes its name, so the file converts into itself, however
// large.
TEST_F(SafeOutput, StandardInputFromTheOutputItself) {
    std::string text = "{\r\n";
    for (int i = 0; i < 10000; ++i) text += "| k" + std::to_string(i) + ": \"a value of some length\";\r\n";
    text += "};\r\n";
    put("units.txt", text);
    put("reference.txt", text);
    ASSERT_EQ(run({"-i", "reference.txt"}).status, 0);
    int status = waitFor(startTool(dir, {"-i", "-", "-o", "units.txt"}, [] {
        int in = open("units.txt", O_RDONLY);
        if (in < 0) _exit(126);
        dup2(in, 0);
    }));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(get("units.txt"), get("reference.rbf"));
}

// A list whose files fail among files whose outputs exist: what one file at
// a time leaves, every -j leaves, and a failed file's old output stays.
TEST_F(SafeOutput, ListModeKeepsOldOutputsOnEveryJobCount) {
    for (const char* jobs : {"1", "4"}) {
        for (bool keepGoing : {false, true}) {
            SCOPED_TRACE(std::string("-j ") + jobs + (keepGoing ? " -k" : ""));
            fs::remove_all(dir);
            fs::create_directory(dir);
            put("a.txt", kUnitText);
            put("a.rbf", kOld);
            put("bad.txt", kBadText);
            put("bad.rbf", kOld);
            put("c.txt", kUnitText);
            put("c.rbf", kOld);
            put("files.lst", "a.txt\nbad.txt\nc.txt\n");
            std::vector<std::string> args = {"-L", "-j", jobs, "-i", "files.lst"};
            if (keepGoing) args.insert(args.begin(), "-k");
            ToolRun r = run(args);
            EXPECT_EQ(r.status, 246);
            EXPECT_EQ(get("a.rbf"), unitRbfFromText());
            EXPECT_EQ(get("bad.rbf"), kOld);
            EXPECT_EQ(get("c.rbf"), keepGoing ? unitRbfFromText() : kOld);
            EXPECT_EQ(names(),
                      (std::set<std::string>{"a.txt", "a.rbf", "bad.txt", "bad.rbf", "c.txt", "c.rbf", "files.lst"}));
        }
    }
}

}  // namespace

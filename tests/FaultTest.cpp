// Faults from outside the program, through the real binary: files that
// cannot be read or written, inputs that are not files, truncated input, and
// lists that name good and bad files alike. Each ends in a clear message and
// exit code 246, never in a crash, and leaves the user's other files alone.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "RbfFixture.h"
#include "ToolFolder.h"

namespace fs = std::filesystem;

namespace {

std::string unitRbf() {
    return buildRbf(fakeTable("", {fakeString("name", "text"), fakeBool("flag", true),
                                   fakeTable("sub", {fakeInt("x", 5), fakeFloat("y", 1.5f)})}));
}

// A tree whose text runs past the file layer's 64 KB block, so that a write
// fails in the middle of a conversion and not only when the file closes.
std::string largeRbf() {
    std::vector<FakeNode> entries;
    for (int i = 0; i < 5000; ++i) entries.push_back(fakeString("k" + std::to_string(i), std::string(20, 'v')));
    return buildRbf(fakeTable("", entries));
}

const std::string kUnitText =
    "-- Made by Halvane\r\n{\r\n| flag: true;\r\n| name: \"text\";\r\n| sub: {\r\n| | x: 5;\r\n| | y: 1.5f;\r\n| };\r\n};\r\n";

class Fault : public ToolFolder {};

TEST_F(Fault, UnreadableFiles) {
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

TEST_F(Fault, InputsThatAreNotFiles) {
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

// Reading /proc/self/mem from its start fails with an I/O error: a read
// error in the middle of a run that the file opened without trouble.
TEST_F(Fault, ReadErrorAfterOpening) {
    if (!fs::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem";
    fs::create_symlink("/proc/self/mem", dir / "memory.rbf");
    fs::create_symlink("/proc/self/mem", dir / "memory.txt");

    ToolRun rbf = run({"-i", "memory.rbf", "-o", "from-rbf.txt"});
    EXPECT_EQ(rbf.status, 246);
    EXPECT_EQ(rbf.err.substr(0, kLoadFailed.size()), kLoadFailed);
    EXPECT_NE(rbf.err.find("Cannot read file 'memory.rbf'"), std::string::npos) << rbf.err;
    EXPECT_EQ(get("from-rbf.txt"), "");

    ToolRun text = run({"-i", "memory.txt", "-o", "from-text.rbf"});
    EXPECT_EQ(text.status, 246);
    EXPECT_EQ(text.err.substr(0, kFatal.size()), kFatal);
    EXPECT_NE(text.err.find("Cannot read file 'memory.txt'"), std::string::npos) << text.err;
    EXPECT_EQ(get("from-text.rbf"), "");
}

TEST_F(Fault, FullDeviceInBothDirections) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    put("small.rbf", unitRbf());
    put("large.rbf", largeRbf());
    ASSERT_EQ(run({"-i", "large.rbf", "-o", "large.txt"}).status, 0);
    put("small.txt", kUnitText);
    for (const std::string input : {"large.rbf", "small.txt", "large.txt"}) {
        ToolRun r = run({"-i", input, "-o", "/dev/full"});
        EXPECT_EQ(r.status, 246) << input;
        EXPECT_EQ(r.out, kBanner + (input.ends_with(".rbf") ? "Converting RBF to text...\n" : "Converting text to RBF...\n"))
            << input;  // and no "Done"
        EXPECT_EQ(r.err.substr(0, kFatal.size()), kFatal) << input;
        EXPECT_NE(r.err.find("Cannot write file '/dev/full'"), std::string::npos) << r.err;
    }
}

// Every cut inside the header, then a few inside the records and the block.
TEST_F(Fault, RbfTruncated) {
    std::string rbf = unitRbf();
    std::vector<size_t> cuts;
    for (size_t cut = 0; cut <= 32; ++cut) cuts.push_back(cut);
    for (size_t cut : {rbf.size() / 4, rbf.size() / 2, rbf.size() - 1}) cuts.push_back(cut);
    for (size_t cut : cuts) {
        put("cut.rbf", rbf.substr(0, cut));
        ToolRun r = run({"-i", "cut.rbf"});
        EXPECT_EQ(r.status, 246) << cut;
        EXPECT_EQ(r.err.substr(0, kLoadFailed.size()), kLoadFailed) << cut;
        std::string why = cut < 32 ? "the file holds " + std::to_string(cut) + " bytes, too few for the 32-byte RBF header"
                                   : "the file is " + std::to_string(cut) + " bytes long, but its header describes " +
                                         std::to_string(rbf.size()) + " bytes";
        EXPECT_NE(r.err.find(why), std::string::npos) << cut << ": " << r.err;
        EXPECT_EQ(get("cut.txt"), "") << cut;
    }
}

TEST_F(Fault, ListOfGoodMissingAndBrokenFiles) {
    put("unit.rbf", unitRbf());
    put("plain.txt", "{ a: 1; }");
    put("broken.txt", "{\n  a: 1;\n  b: # ;\n}\n");
    put("after.rbf", unitRbf());
    put("list.txt", "unit.rbf\nmissing.rbf\nplain.txt\nbroken.txt\nafter.rbf\n");
    ToolRun r = run({"-q", "-L", "-i", "list.txt"});
    EXPECT_EQ(r.status, 246);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Cannot open input file 'missing.rbf'\n" + kFatal +
                         ".\\main:633 - Error while reading text file; on line 3, at \"# ;\n}\n\":\n"
                         "Invalid character (was expecting a value)\n");
    EXPECT_EQ(get("unit.txt"), kUnitText);
    EXPECT_NE(get("plain.rbf"), "");
    EXPECT_EQ(get("broken.rbf"), "");  // opened, so emptied; nothing of a failed parse is written
    EXPECT_FALSE(has("after.txt"));    // a fatal error ends the list
    EXPECT_FALSE(has("missing.txt"));
}

TEST_F(Fault, SameFileUnderAnotherPath) {
    put("a.rbf", unitRbf());
    fs::create_hard_link(dir / "a.rbf", dir / "hard.txt");
    fs::create_directory_symlink(".", dir / "alias");
    for (const std::string output : {"hard.txt", "alias/a.rbf", "alias/alias/hard.txt"}) {
        ToolRun r = run({"-i", "a.rbf", "-o", output});
        EXPECT_EQ(r.status, 251) << output;
        EXPECT_EQ(r.err, "Expected input file and output file to be different files");
    }
    EXPECT_EQ(get("a.rbf"), unitRbf());
}

}  // namespace

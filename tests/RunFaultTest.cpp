// Inputs and command lines that the converter must refuse or survive,
// through the real binary: RBF cut short, a list of good, missing and broken
// files, one file under other paths, names beyond ASCII, and a start without
// even a program name.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/FaultSupport.h"

using namespace halvane;

namespace fs = std::filesystem;

namespace {

class RunFault : public ToolFolder {};

// Every cut inside the header, then a few inside the records and the block.
TEST_F(RunFault, RbfTruncated) {
    std::string rbf = unitRbf();
    std::vector<size_t> cuts;
    for (size_t cut = 0; cut <= 32; ++cut) cuts.push_back(cut);
    for (size_t cut : {rbf.size() / 4, rbf.size() / 2, rbf.size() - 1}) cuts.push_back(cut);
    for (size_t cut : cuts) {
        put("cut.rbf", rbf.substr(0, cut));
        ToolRun r = run({"-i", "cut.rbf"});
        EXPECT_EQ(r.status, 246) << cut;
        EXPECT_EQ(r.err.substr(0, kLoadFailed.size()), kLoadFailed) << cut;
        std::string why = cut < 32
                              ? "the file holds " + std::to_string(cut) + " bytes, too few for the 32-byte RBF header"
                              : "the file is " + std::to_string(cut) + " bytes long, but its header describes " +
                                    std::to_string(rbf.size()) + " bytes";
        EXPECT_NE(r.err.find(why), std::string::npos) << cut << ": " << r.err;
        EXPECT_EQ(get("cut.txt"), "") << cut;
    }
}

TEST_F(RunFault, ListOfGoodMissingAndBrokenFiles) {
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

TEST_F(RunFault, SameFileUnderAnotherPath) {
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

TEST_F(RunFault, NamesBeyondAscii) {
    put("donn\xC3\xA9"
        "es\xE2\x82\xAC.rbf",
        unitRbf());
    ToolRun r = run({"-i",
                     "donn\xC3\xA9"
                     "es\xE2\x82\xAC.rbf"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(get("donn\xC3\xA9"
                  "es\xE2\x82\xAC.txt"),
              kUnitText);

    ToolRun missing = run({"-i", "\xE6\x97\xA5\xE6\x9C\xAC/\xF0\x9F\x98\x80.txt"});
    EXPECT_EQ(missing.status, 246);
    EXPECT_EQ(missing.err, "Cannot open input file '\xE6\x97\xA5\xE6\x9C\xAC/\xF0\x9F\x98\x80.txt'\n");
}

// Started with no arguments at all, not even its own name.
TEST_F(RunFault, NoProgramName) {
    fs::path out = dir / "stdout", err = dir / "stderr";
    pid_t pid = fork();
    if (pid == 0) {
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (o < 0 || e < 0) _exit(127);
        dup2(o, 1);
        dup2(e, 2);
        char* none[] = {nullptr};
        execve(HALVANE_BINARY, none, environ);
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 252);
    EXPECT_EQ(slurp(out), kBanner);
    EXPECT_EQ(slurp(err).substr(0, 64), "Expected an input filename. Command format is:\n -i infile [-L | ");
}

}  // namespace

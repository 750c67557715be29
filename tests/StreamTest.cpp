// The tool in pipes and in git: standard input and output as files, JSON
// through the tool, and RBF files shown as text by git diff.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/RbfFixture.h"
#include "tests/RunTool.h"
#include "tests/TempDir.h"
#include "tests/support/RbfBytes.h"
#include "tests/support/TextCorpus.h"

using namespace halvane;

namespace fs = std::filesystem;

namespace {

// This text, the JSON below and the RBF bytes built in SetUp stand for one tree, a = 1 and b =
// "x". Whole outputs are compared with them byte for byte, so a changed entry, line end or indent
// in one must be carried into the others.
const std::string kText = "-- Made by Halvane\r\n{\r\n| a: 1;\r\n| b: \"x\";\r\n};\r\n";
const std::string kJson = "{\n  \"a\": 1,\n  \"b\": \"x\"\n}\n";

class Streams : public testing::Test {
protected:
    void SetUp() override {
        dir = makeTempDir("halvane-streams-");
        rbf = buildRbf(fakeTable("", {fakeInt("a", 1), fakeString("b", "x")}));
    }
    void TearDown() override { fs::remove_all(dir); }
    void put(const std::string& name, const std::string& bytes) {
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before a tool run reads it. Binary mode keeps each \r\n as given.
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::string get(const std::string& name) { return slurp(dir / name); }
    // Runs the tool through the shell, with `in` on standard input.
    ToolRun pipe(const std::string& in, const std::string& args) {
        // Written even when `in` is empty, because the shell's <stdin.bin needs a file to open. A
        // later call in the same test replaces the earlier input.
        put("stdin.bin", in);
        // The cd comes first, so names in `args` and the three redirections are relative to the
        // test's folder. `args` goes in unquoted: the shell splits it at spaces and takes off
        // quotes, as in -p '#'.
        std::string command =
            "cd '" + dir.string() + "' && '" HALVANE_BINARY "' " + args + " <stdin.bin >stdout.bin 2>stderr.bin";
        ToolRun run;
        int status = std::system(command.c_str());
        // system() returns a wait status, not an exit code. A command that did not exit normally
        // becomes -1, which differs from every exit code.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = get("stdout.bin");
        run.err = get("stderr.bin");
        return run;
    }
    fs::path dir;
    std::string rbf;
};

TEST_F(Streams, StandardInputAndOutput) {
    // These messages go to standard error when the RBF bytes take standard output, and to standard
    // output when the result goes to a named file. Both cases below use the string, once in each
    // column.
    const std::string progressToRbf = "** Halvane **\nConverting text to RBF...\nDone\n";
    struct Case {
        const char* what;
        std::string in;
        std::string args;
        std::string out;
        std::string err;
    } cases[] = {
        {"RBF in, text out", rbf, "-i -", kText, "** Halvane **\nConverting RBF to text...\nDone\n"},
        {"text in, RBF out", kText, "-i -", rbf, progressToRbf},
        {"quiet", rbf, "-q -i -", kText, ""},
        {"RBF in, JSON out", rbf, "-q -J -i -", kJson, ""},
        {"JSON in, RBF out", kJson, "-q -J -i -", rbf, ""},
        {"a file to standard output", "", "-q -i file.rbf -o -", kText, ""},
        {"standard input to a file: progress stays on standard output", kText, "-i - -o made.rbf", progressToRbf, ""},
        {"standard input both ways", kText, "-q -i - -o -", rbf, ""},
        {"verbose statistics to standard error", kText, "-v -i -", rbf,
         "** Halvane **\nConverting text to RBF...\nRBF stats:\n  1 tables\n  2 keys\n  2 data items via 2 "
         "indicies\n  3 strings over 15 bytes\n  0 bytes saved by caching\nDone\n"},
    };
    put("file.rbf", rbf);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ToolRun run = pipe(c.in, c.args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
    // The case with -o made.rbf has only progress in its `out`, so its converted bytes are
    // compared here.
    EXPECT_EQ(get("made.rbf"), rbf);
    // Nothing named "-" was made, and a broken input fails as from a file.
    EXPECT_FALSE(fs::exists(dir / "-"));
    // The input ends inside the table. A parent sees only the low eight bits of an exit code, so
    // -10 arrives as 246.
    ToolRun broken = pipe("{a: ", "-i -");
    EXPECT_EQ(broken.status, reportedStatus(-10));
    EXPECT_EQ(broken.out, "");
    EXPECT_NE(broken.err.find("Unbalanced table"), std::string::npos) << broken.err;
}

// JSON on standard input without -J is read as text, which refuses it; the
// refusal then says that -J reads it, also under -q. Text that starts with
// a quoted key reads as text.
TEST_F(Streams, JsonWithoutJIsRefusedWithAHint) {
    // The leading newline belongs to the hint: it sets the hint on its own line after the error
    // message, and ends_with requires that nothing follows it.
    const std::string hint = "\nThis looks like JSON; -J reads standard input as JSON\n";
    for (const char* args : {"-i -", "-q -i -"}) {
        ToolRun run = pipe(kJson, args);
        EXPECT_EQ(run.status, reportedStatus(-10));
        // The text reader gets through "a": 1 and stops at the comma, where text needs a
        // semicolon.
        EXPECT_TRUE(run.err.ends_with("Invalid character (was expecting a semicolon)" + hint)) << run.err;
    }
    // Without a comma the reader stops at the closing brace instead, a different message that must
    // carry the same hint.
    ToolRun compact = pipe("{\"a\":1}", "-q -i -");
    EXPECT_TRUE(compact.err.ends_with("Unexpected end of table (was expecting a semicolon)" + hint)) << compact.err;
    ToolRun text = pipe("{ \"a b\": 1; }", "-q -i -");
    EXPECT_EQ(text.status, 0) << text.err;
    // The semicolon is missing here too, but the key has no quotes, so the error must not mention
    // JSON.
    ToolRun other = pipe("{a: 1}", "-q -i -");
    EXPECT_EQ(other.err.find("JSON"), std::string::npos) << other.err;
}

TEST_F(Streams, AListFromStandardInput) {
    put("a.txt", kText);
    put("b.rbf", rbf);
    ToolRun run = pipe("a.txt\nb.rbf\n", "-L -i -");
    EXPECT_EQ(run.status, 0) << run.err;
    // The heading and Done appear once for the whole list, while each file has its name and its
    // own direction. Since the results go to files, this progress is on standard output.
    EXPECT_EQ(run.out, "** Halvane **\na.txt\nConverting text to RBF...\nb.rbf\nConverting RBF to text...\nDone\n");
    EXPECT_EQ(get("a.rbf"), rbf);
    EXPECT_EQ(get("b.txt"), kText);
}

TEST_F(Streams, JsonByNameAndWithJ) {
    put("u.rbf", rbf);
    ToolRun named = pipe("", "-i u.rbf -o u.json");
    EXPECT_EQ(named.out, "** Halvane **\nConverting RBF to JSON...\nDone\n");
    EXPECT_EQ(get("u.json"), kJson);
    // The upper-case ending must be recognised as well, without -J.
    put("v.JSON", kJson);
    ToolRun back = pipe("", "-i v.JSON");
    EXPECT_EQ(back.out, "** Halvane **\nConverting JSON to RBF...\nDone\n");
    EXPECT_EQ(get("v.rbf"), rbf);
    ToolRun derived = pipe("", "-q -J -i u.rbf");
    EXPECT_EQ(derived.status, 0);
    EXPECT_EQ(get("u.json"), kJson);
    put("list.txt", "u.rbf\nv.JSON\n");
    ToolRun listed = pipe("", "-q -J -L -i list.txt");
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(get("u.json"), kJson);
    // Without -J an RBF input still becomes text.
    ToolRun plain = pipe("", "-q -i u.rbf");
    EXPECT_EQ(get("u.txt"), kText);
}

// git diff shows an RBF file's changes as text through the textconv driver
// that the README gives.
TEST_F(Streams, GitDiffShowsRbfAsText) {
    if (std::system("git --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
    put("units.rbf", rbf);
    std::string git = "cd '" + dir.string() + "' && git -c init.defaultBranch=main ";
    // The order matters: config needs the repository that init makes, and the commit needs the
    // name and address set before it. Git appends the file's path to the textconv command, so -i
    // has to come last in it. The inner double quotes stay in the setting and keep a program path
    // with spaces in one piece.
    std::string setup =
        git + "init -q && " + git + "config user.email t@example.invalid && " + git + "config user.name t && " + git +
        "config diff.rbf.textconv '\"" HALVANE_BINARY "\" -q -o - -i' && echo '*.rbf diff=rbf' > .gitattributes && " +
        git + "add . && " + git + "commit -qm first";
    ASSERT_EQ(std::system(setup.c_str()), 0);
    // This change is left uncommitted, so a plain git diff compares it with the committed bytes.
    put("units.rbf", buildRbf(fakeTable("", {fakeInt("a", 400), fakeString("b", "x")})));
    std::string diff = git + "diff > diff.txt";
    ASSERT_EQ(std::system(diff.c_str()), 0);
    std::string shown = get("diff.txt");
    EXPECT_NE(shown.find("-| a: 1;"), std::string::npos) << shown;
    EXPECT_NE(shown.find("+| a: 400;"), std::string::npos) << shown;
}

}  // namespace

// One large file on several threads: the same bytes on standard output, the
// same messages and status as -j 1, for every option that changes the
// written form, and for an entry that JSON refuses.
TEST_F(Streams, OneFileOnSeveralThreadsShowsWhatOneShows) {
    // 2 << 20 is 2,097,152 bytes, and the fixed seed asks for the same corpus on each run.
    put("big.txt", makeTextCorpus({.seed = 3, .minBytes = 2 << 20}));
    ASSERT_EQ(runTool(dir, {"-q", "-i", "big.txt", "-o", "big.rbf"}).status, 0);
    RbfBytes odd;
    uint32_t n = odd.addKey("n");
    std::vector<uint32_t> entries;
    // Adding 100000 gives every key six digits, so alphabetical and numeric order agree. The entry
    // with type code 9 sits under k120000, two thirds of the way through, with many good tables on
    // both sides of it.
    for (uint32_t i = 0; i < 30000; ++i) {
        std::vector<uint32_t> inner = {odd.addItem(n, eAttributeInteger, i)};
        if (i == 20000) inner.push_back(odd.addItem(odd.addKey("odd"), 9, 0));
        entries.push_back(
            odd.addItem(odd.addKey("k" + std::to_string(100000 + i)), eAttributeTable, odd.addTable(inner)));
    }
    odd.root = odd.addTable(entries);
    put("odd.rbf", odd.bytes());
    for (std::string args : {"-i big.rbf", "-s -i big.rbf", "-p '#' -e -i big.rbf", "-J -i big.rbf", "-J -s -i big.rbf",
                             "-J -i odd.rbf"}) {
        // The -j 1 run is the reference for the runs below, which must match its output, messages
        // and status. For odd.rbf that includes whatever reached standard output before the
        // refusal.
        ToolRun one = pipe("", "-j 1 -o - " + args);
        EXPECT_EQ(one.status, args.find("odd") == std::string::npos ? 0 : 246) << args;
        // The empty string passes no -j, so the tool's default is compared too.
        for (const char* threads : {"-j 2", "-j 5", ""}) {
            ToolRun many = pipe("", std::string(threads) + " -o - " + args);
            EXPECT_EQ(many.status, one.status) << args << " " << threads;
            // A plain comparison keeps a mismatch from printing both large outputs, as EXPECT_EQ
            // would.
            EXPECT_TRUE(many.out == one.out) << args << " " << threads;
            EXPECT_EQ(many.err, one.err) << args << " " << threads;
        }
    }
}

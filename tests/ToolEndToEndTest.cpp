// What a user sees: the real binary, its two output streams, its exit
// status and the files it leaves.
#include <gtest/gtest.h>

#include <algorithm>

#include <limits>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/RbfFixture.h"
#include "tests/RunTool.h"
#include "tests/TempDir.h"
#include "tests/support/TextCorpus.h"

using namespace halvane;

namespace fs = std::filesystem;

namespace {

// Opens standard output unless -q is given. Errors in the switches themselves end the run before
// it is printed.
const std::string kBanner = "** Halvane **\n";
const std::string kToText = "Converting RBF to text...\n";
const std::string kToRbf = "Converting text to RBF...\n";
const std::string kDone = "Done\n";
// Cases add the rejected argument in quotes and a line end.
const std::string kBadJobs = "Expected a whole number of jobs from 1 to 1024 to follow \"-j\" rather than ";
// The tool prints this message without a line end, so the tests compare it as it stands.
const std::string kSameFile = "Expected input file and output file to be different files";
// "halvane", or "halvane.exe" on Windows: the usage line names the program
// as it was started.
const std::string kProgram = fs::path(HALVANE_BINARY).filename().string();

// Declared ahead because usage() calls it before its definition.
std::string helpLines(const std::string& program);

// What goes to standard error when no input is named. A request for help prints just the lines
// below the first one, on standard output.
std::string usage(const std::string& program) {
    return "Expected an input filename. Command format is:\n" + helpLines(program);
}

// Compared with the binary's output byte for byte, so a change to the tool's help text, spelling
// included, has to be made here too.
std::string helpLines(const std::string& program) {
    return program +
           " -i infile [-L | -o outfile] [-q | -v] [-p \".\" | -p \" \"] [-u ucsfile] [-U threshold] [-s] [-c] [-e] "
           "[-J] [-j jobs] [-k]\n"
           "  -i; file to read from, either a .rbf file or a .txt file\n"
           "  -o; file to write to, either a .rbf file or a .txt file\n"
           "      if not given, then uses input name with .txt swapped for .rbf (and vice versa)\n"
           "  -L; infile is a file containing a list of input files (one per line)\n"
           "  -j; number of listed files to convert at once, or of threads for one file (defaults to one per hardware "
           "thread)\n"
           "  -k; keep going: a listed file that fails to convert does not end the run\n"
           "  -q; quiet output to console\n"
           "  -v; verbose output to console\n"
           "  -e; exact floats: each float keeps its 32 bits through text and back\n"
           "  -J; JSON: .rbf files with derived names, and - (standard input or output), as JSON\n"
           "  Options for writing text files:\n"
           "  -p; path seperator to use (defaults to vertical bar)\n"
           "  -u; UCS file to use to comment number values\n"
           "  -U; Integers above which to interpret as UCS references (defaults to 100)\n"
           "  -s; Disable sorting of values (use order from RBF file)\n"
           "  Options for writing RBF files:\n"
           "  -c; Disable caching of data (faster, but makes larger file)\n";
}

// The entries are out of alphabetical order on purpose: written with default settings, flag comes
// before name, as kUnitText shows, so tests that use the pair also cover sorting.
FakeNode unitTree() {
    return fakeTable("", {fakeString("name", "text"), fakeBool("flag", true),
                          fakeTable("sub", {fakeInt("x", 5), fakeFloat("y", 1.5f)})});
}

const std::string kUnitText =
    "-- Made by Halvane\r\n"
    "{\r\n"
    "| flag: true;\r\n"
    "| name: \"text\";\r\n"
    "| sub: {\r\n"
    "| | x: 5;\r\n"
    "| | y: 1.5f;\r\n"
    "| };\r\n"
    "};\r\n";

// The text of an empty root table, for tests that need valid text input but do not look at what it
// holds.
const std::string kEmptyText = "-- Made by Halvane\r\n{\r\n};\r\n";

// Gives each test a temporary folder of its own. The tool is run with that folder, so relative
// names in its arguments and the names given to put, get and has mean the same files. TearDown
// removes the folder with whatever the test left in it.
class Tool : public testing::Test {
protected:
    void SetUp() override { dir = makeTempDir("halvane-e2e-"); }
    void TearDown() override { fs::remove_all(dir); }

    ToolRun run(const std::vector<std::string>& args) { return runTool(dir, args); }
    // Names are UTF-8, also where the system's narrow strings are not.
    fs::path at(const std::string& name) { return dir / fs::path(std::u8string(name.begin(), name.end())); }
    // Makes the parent folders first, so a name such as "mods.v2/units.rbf" needs no preparation,
    // and replaces a file that is already there. The stream closes within its statement, so the
    // tool finds the whole content.
    void put(const std::string& name, const std::string& bytes) {
        fs::create_directories(at(name).parent_path());
        std::ofstream(at(name), std::ios::binary) << bytes;
    }
    std::string get(const std::string& name) { return slurp(at(name)); }
    // Looks at the name itself and does not follow a symbolic link, so a link whose target is gone
    // still counts as present.
    bool has(const std::string& name) { return fs::exists(fs::symlink_status(at(name))); }
    // The native spelling of `name` inside the folder: an absolute path, on
    // Windows with its drive letter and backslashes.
    std::string native(const std::string& name) {
        // make_preferred turns slashes into backslashes on Windows, and u8string gives UTF-8
        // whatever the system's narrow encoding is.
        std::u8string text = at(name).make_preferred().u8string();
        return std::string(text.begin(), text.end());
    }
    // A second name for an existing file: a symbolic link on POSIX, a hard
    // link on Windows, where symbolic links need a privilege.
    void alias(const std::string& target, const std::string& name) {
#ifdef _WIN32
        fs::create_hard_link(at(target), at(name));
#else
        // The target is stored as given and is resolved from the link's own folder. This works for
        // names that sit directly in the test folder.
        fs::create_symlink(target, at(name));
#endif
    }

    fs::path dir;
};

// One run of the tool: its arguments, and the status and the complete text of both streams that it
// must give.
struct CliCase {
    std::vector<std::string> args;
    int code;  // what halvane returns; see reportedStatus
    std::string out;
    std::string err;
};

TEST_F(Tool, CommandLineErrorsAndChecks) {
    // The codes tell the faults apart: -1 for an unknown switch, -2 for a missing or bad value, -3
    // for a word where a switch belongs, -4 for no input name and -5 for the same file twice.
    // Reading stops at the first thing that ends it, so "-x --help" fails while "--help -x"
    // succeeds. "-i" takes "-o" as its filename, which leaves "b.txt" as the stray word. "a.rbf"
    // and "A.RBF" count as the same file on every platform, even though neither exists.
    const CliCase cases[] = {
        {{}, -4, kBanner, usage(kProgram)},
        {{"-q"}, -4, "", usage(kProgram)},
        {{"-i", ""}, -4, kBanner, usage(kProgram)},
        {{"-x"}, -1, "", "Unrecognised command line switch \"-x\"\n"},
        {{"-io"}, -1, "", "Unrecognised command line switch \"-io\"\n"},
        {{"-"}, -1, "", "Unrecognised command line switch \"-\"\n"},
        {{"file.rbf"}, -3, "", "Expected command line switch rather than \"file.rbf\"\n"},
        {{"-i", "a.rbf", "stray"}, -3, "", "Expected command line switch rather than \"stray\"\n"},
        {{"-i"}, -2, "", "Expected filename to follow \"-i\"\n"},
        {{"-i", "a.rbf", "-o"}, -2, "", "Expected filename to follow \"-o\"\n"},
        {{"-i", "a.rbf", "-u"}, -2, "", "Expected filename to follow \"-u\"\n"},
        {{"-i", "a.rbf", "-p"}, -2, "", "Expected path seperator to follow \"-p\"\n"},
        {{"-i", "a.rbf", "-U"}, -2, "", "Expected number to follow \"-U\"\n"},
        {{"-L", "-i", "a.lst", "-j"}, -2, "", "Expected number to follow \"-j\"\n"},
        {{"-j", "0", "-i", "a.lst"}, -2, "", kBadJobs + "\"0\"\n"},
        {{"-j", "1025"}, -2, "", kBadJobs + "\"1025\"\n"},
        {{"-j", "2x"}, -2, "", kBadJobs + "\"2x\"\n"},
        {{"-j", "-3"}, -2, "", kBadJobs + "\"-3\"\n"},
        {{"-j", ""}, -2, "", kBadJobs + "\"\"\n"},
        {{"-j", "1024", "-k"}, -4, kBanner, usage(kProgram)},
        {{"-i", "-o", "b.txt"}, -3, "", "Expected command line switch rather than \"b.txt\"\n"},
        {{"-i", "a.rbf", "-o", "A.RBF"}, -5, kBanner, kSameFile},
        {{"-L", "-i", "list.txt", "-o", "LIST.txt"}, -5, kBanner, kSameFile},
        {{"-q", "-i", "a.rbf", "-o", "a.rbf"}, -5, "", kSameFile},
        // Help and the version go to standard output and end the command
        // line where they stand; "--" and other long forms stay unknown.
        {{"--help"}, 0, helpLines(kProgram), ""},
        {{"-h"}, 0, helpLines(kProgram), ""},
        {{"-q", "--help", "-x"}, 0, helpLines(kProgram), ""},
        {{"-x", "--help"}, -1, "", "Unrecognised command line switch \"-x\"\n"},
        {{"--version"}, 0, "halvane " HALVANE_VERSION "\n", ""},
        {{"-i", "a.rbf", "--version"}, 0, "halvane " HALVANE_VERSION "\n", ""},
        {{"--"}, -1, "", "Unrecognised command line switch \"--\"\n"},
        {{"--input", "a.rbf"}, -1, "", "Unrecognised command line switch \"--input\"\n"},
    };
    for (const CliCase& c : cases) {
        ToolRun r = run(c.args);
        std::string what = c.args.empty() ? "(none)" : c.args[0] + " ...";
        EXPECT_EQ(r.status, reportedStatus(c.code)) << what;
        EXPECT_EQ(r.out, c.out) << what;
        EXPECT_EQ(r.err, c.err) << what;
    }
    EXPECT_TRUE(fs::is_empty(dir));  // no case touched a file
}

TEST_F(Tool, UsageNamesTheProgramAfterItsLastSlashOrBackslash) {
    // The third argument is the name the program is started under. Both separators count on every
    // platform, and the last one of either kind decides: "/opt/x\y/conv" gives "conv", not
    // "y/conv".
    EXPECT_EQ(runTool(dir, {}, "C:\\tools\\conv.exe").err, usage("conv.exe"));
    EXPECT_EQ(runTool(dir, {}, "/opt/x\\y/conv").err, usage("conv"));
    EXPECT_EQ(runTool(dir, {}, "conv").err, usage("conv"));
}

TEST_F(Tool, SameFileUnderAnotherNameIsRefused) {
    put("a.txt", "original");
    put("list.txt", "a.rbf\n");
    alias("a.txt", "link.txt");
    // These pairs differ as text, so comparing spellings would let them through; the files behind
    // the names have to be compared. The contents are read again after the loop to show that a
    // refused run wrote nothing.
    const CliCase cases[] = {
        {{"-i", "a.txt", "-o", "./a.txt"}, -5, kBanner, kSameFile},
        {{"-i", "a.txt", "-o", "link.txt"}, -5, kBanner, kSameFile},
        {{"-i", "./link.txt", "-o", "a.txt"}, -5, kBanner, kSameFile},
        {{"-L", "-i", "list.txt", "-o", "./list.txt"}, -5, kBanner, kSameFile},
    };
    for (const CliCase& c : cases) {
        ToolRun r = run(c.args);
        EXPECT_EQ(r.status, reportedStatus(c.code)) << c.args[3];
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_EQ(get("a.txt"), "original");
    EXPECT_EQ(get("list.txt"), "a.rbf\n");
}

TEST_F(Tool, RbfToTextWithDerivedAndGivenNames) {
    std::string rbf = buildRbf(unitTree());
    // The extension is recognised in either case and replaced, so "A.RBF" gives "A.txt"; the dot
    // in the folder name "mods.v2" is left alone. An empty -o counts as none given, and a given
    // name is used as it is, whatever its extension.
    struct Case {
        std::string input;
        std::vector<std::string> extra;
        std::string output;
    } cases[] = {
        {"units.rbf", {}, "units.txt"},
        {"A.RBF", {}, "A.txt"},
        {"mods.v2/units.rbf", {}, "mods.v2/units.txt"},
        {"units.rbf", {"-o", ""}, "units.txt"},
        {"units.rbf", {"-o", "out/other.lua"}, "out/other.lua"},
    };
    for (const Case& c : cases) {
        put(c.input, rbf);
        // The tool does not create folders for its output, so the one for the last case must exist
        // beforehand.
        fs::create_directories(dir / "out");
        std::vector<std::string> args = {"-i", c.input};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        ToolRun r = run(args);
        EXPECT_EQ(r.status, 0) << c.input;
        EXPECT_EQ(r.out, kBanner + kToText + kDone);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(get(c.output), kUnitText) << c.output;
        // Three of the cases write "units.txt"; without this a later one could pass on the file an
        // earlier one left.
        fs::remove(dir / c.output);
    }
}

TEST_F(Tool, AbsoluteNativePaths) {
    std::string rbf = buildRbf(unitTree());
    put("mods.v2/units.rbf", rbf);
    put("mods.v2/more.rbf", rbf);
    std::string units = native("mods.v2/units.rbf");
    std::string more = native("mods.v2/more.rbf");

    ToolRun one = run({"-q", "-i", units});
    EXPECT_EQ(one.status, 0) << units;
    EXPECT_EQ(one.err, "");
    EXPECT_EQ(get("mods.v2/units.txt"), kUnitText);  // derived beside its input

    // CR LF line ends must not become part of the names.
    put("list.txt", units + "\r\n" + more + "\r\n");
    ToolRun list = run({"-L", "-i", native("list.txt")});
    EXPECT_EQ(list.status, 0);
    // The list's names are echoed exactly as written there, in their native absolute form.
    EXPECT_EQ(list.out, kBanner + units + "\n" + kToText + more + "\n" + kToText + kDone);
    EXPECT_EQ(get("mods.v2/more.txt"), kUnitText);

    // The same file spelled with an extra "." step in its path.
    ToolRun same = run({"-i", units, "-o", native("mods.v2/./units.rbf")});
    EXPECT_EQ(same.status, reportedStatus(-5));
    EXPECT_EQ(same.err, kSameFile);
}

TEST_F(Tool, NonAsciiNames) {
    // Latin, Greek, CJK, and a character that UTF-16 holds as a surrogate pair.
    const std::string stem = "möd-Ω-兵-🛡";
    std::string rbf = buildRbf(unitTree());
    put(stem + ".rbf", rbf);
    ToolRun one = run({"-i", stem + ".rbf"});
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(one.err, "");
    EXPECT_EQ(get(stem + ".txt"), kUnitText);

    ToolRun named = run({"-q", "-i", stem + ".rbf", "-o", "Ausgabe-ä.txt"});
    EXPECT_EQ(named.status, 0);
    EXPECT_EQ(get("Ausgabe-ä.txt"), kUnitText);

    // The list holds UTF-8 names on CR LF lines; the echo and the error
    // message show each name as it was written.
    put("liste-ü.txt", stem + ".rbf\r\nfehlt-ß.rbf\r\n");
    ToolRun list = run({"-L", "-i", "liste-ü.txt"});
    // One missing file makes the whole run fail, though the file listed before it was converted.
    EXPECT_EQ(list.status, reportedStatus(-10));
    EXPECT_EQ(list.out, kBanner + stem + ".rbf\n" + kToText + "fehlt-ß.rbf\n");
    EXPECT_EQ(list.err, "Cannot open input file 'fehlt-ß.rbf'\n");
}

TEST_F(Tool, TextInputsBecomeRbf) {
    for (std::string name : {"a.txt", "a.lua", "mods.v2/a"}) {
        put(name, kEmptyText);
        ToolRun r = run({"-i", name});
        // A name without an extension gets ".rbf" added at its end; the dot in "mods.v2" is not
        // taken for the start of one. The other two inputs both give "a.rbf", so the output is
        // removed after each round.
        std::string output = name == "mods.v2/a" ? "mods.v2/a.rbf" : "a.rbf";
        EXPECT_EQ(r.status, 0) << name;
        EXPECT_EQ(r.out, kBanner + kToRbf + kDone);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(has(output)) << output;
        fs::remove(dir / output);
    }
}

TEST_F(Tool, WritingOptions) {
    // 99 lies below the default threshold of 100, and 150 and 300 lie above it. The keys stand in
    // reverse order, so sorted and unsorted text differ.
    FakeNode tree = fakeTable("", {fakeInt("z", 150), fakeInt("b", 99), fakeTable("a", {fakeInt("c", 300)})});
    put("t.rbf", buildRbf(tree));
    put("names.ucs", "150\tFoo\n99\tBar\n300\tBaz\n");
    // With -U 250 only 300 keeps its comment. A threshold that is not a number, "abc", is accepted
    // and acts as one low enough for 99 to be commented as well.
    struct Case {
        std::vector<std::string> args;
        std::string text;
    } cases[] = {
        {{}, "{\r\n| a: {\r\n| | c: 300;\r\n| };\r\n| b: 99;\r\n| z: 150;\r\n};\r\n"},
        {{"-s"}, "{\r\n| z: 150;\r\n| b: 99;\r\n| a: {\r\n| | c: 300;\r\n| };\r\n};\r\n"},
        {{"-p", "."}, "{\r\n. a: {\r\n. . c: 300;\r\n. };\r\n. b: 99;\r\n. z: 150;\r\n};\r\n"},
        {{"-u", "names.ucs"}, "{\r\n| a: {\r\n| | c: 300; -- Baz\r\n| };\r\n| b: 99;\r\n| z: 150; -- Foo\r\n};\r\n"},
        {{"-u", "names.ucs", "-U", "250"},
         "{\r\n| a: {\r\n| | c: 300; -- Baz\r\n| };\r\n| b: 99;\r\n| z: 150;\r\n};\r\n"},
        {{"-u", "names.ucs", "-U", "abc"},
         "{\r\n| a: {\r\n| | c: 300; -- Baz\r\n| };\r\n| b: 99; -- Bar\r\n| z: 150; -- Foo\r\n};\r\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"-i", "t.rbf"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ToolRun r = run(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        // Each case overwrites the same "t.txt", so the text read here is from the run just made.
        EXPECT_EQ(get("t.txt"), "-- Made by Halvane\r\n" + c.text) << (c.args.empty() ? "" : c.args[0]);
    }
}

TEST_F(Tool, QuietAndVerbose) {
    put("units.rbf", buildRbf(unitTree()));
    ToolRun quiet = run({"-q", "-i", "units.rbf"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(get("units.txt"), kUnitText);
    // Writing text has no statistics to show, so -v prints the same as the default.
    ToolRun verbose = run({"-v", "-i", "units.rbf"});
    EXPECT_EQ(verbose.status, 0);
    EXPECT_EQ(verbose.out, kBanner + kToText + kDone);
}

// The statistics are the tree's as read (with -R, the first writer's,
// whose caching is off), printed only when verbose and only on success.
TEST_F(Tool, StatisticsWhenVerbose) {
    // Tables a and b are equal, so caching stores one of them: 3 tables become 2, and 2 + 2 + 2 =
    // 6 data items become 4. The strings are the four keys and "same". Their byte count fits four
    // bytes on top of the characters of each: 4 * 5 + 8 = 28, or 36 when "same" is stored twice.
    put("s.txt", "{\r\n| a: {x: \"same\"; y: 1;};\r\n| b: {x: \"same\"; y: 1;};\r\n};\r\n");
    ToolRun cached = run({"-v", "-i", "s.txt"});
    EXPECT_EQ(cached.status, 0);
    EXPECT_EQ(cached.out, kBanner + kToRbf +
                              "RBF stats:\n  2 tables\n  4 keys\n  4 data items via 4 indicies\n"
                              "  5 strings over 28 bytes\n  48 bytes saved by caching\n" +
                              kDone);
    ToolRun rewritten = run({"-v", "-R", "-i", "s.txt"});
    EXPECT_EQ(rewritten.out, kBanner + kToRbf +
                                 "RBF stats:\n  3 tables\n  4 keys\n  6 data items via 6 indicies\n"
                                 "  6 strings over 36 bytes\n  0 bytes saved by caching\n" +
                                 kDone);
    EXPECT_EQ(run({"-i", "s.txt"}).out, kBanner + kToRbf + kDone);
    // When both switches are given the later one wins, so the banner is back.
    EXPECT_EQ(run({"-q", "-v", "-i", "s.txt"}).out,
              kBanner + kToRbf +
                  "RBF stats:\n  2 tables\n  4 keys\n  4 data items via 4 indicies\n"
                  "  5 strings over 28 bytes\n  48 bytes saved by caching\n" +
                  kDone);
    // The root table is not closed, so the fault shows up after the conversion has started and its
    // heading is printed, but before there are statistics.
    put("bad.txt", "{a: 1;");
    ToolRun failed = run({"-v", "-i", "bad.txt"});
    EXPECT_EQ(failed.status, reportedStatus(-10));
    EXPECT_EQ(failed.out, kBanner + kToRbf);
}

// The UCS table being read is protected like the input: a given or derived
// output that is the UCS file is refused, and the file keeps its bytes.
TEST_F(Tool, OutputThatIsTheUcsFileIsRefused) {
    const std::string ucs = "150\tFoo\n";
    put("names.ucs", ucs);
    put("units.rbf", buildRbf(unitTree()));
    // Unlike an output equal to the input, this is reported when the output is opened: the status
    // is -10, not -5, and the message names both files.
    ToolRun given = run({"-i", "units.rbf", "-u", "names.ucs", "-o", "names.ucs"});
    EXPECT_EQ(given.status, reportedStatus(-10));
    EXPECT_EQ(given.out, kBanner);
    EXPECT_EQ(given.err, "Cannot open output file 'names.ucs' as it is the input file 'names.ucs'\n");
    EXPECT_EQ(get("names.ucs"), ucs);

    // A derived output: names.rbf becomes names.txt, which is the UCS file.
    put("names.txt", ucs);
    put("names.rbf", buildRbf(unitTree()));
    ToolRun derived = run({"-i", "names.rbf", "-u", "names.txt"});
    EXPECT_EQ(derived.status, reportedStatus(-10));
    EXPECT_EQ(derived.err, "Cannot open output file 'names.txt' as it is the input file 'names.txt'\n");
    EXPECT_EQ(get("names.txt"), ucs);
}

// With -e every float keeps its bits through text and back, infinities and
// NaN included; without it the text is as it always was.
TEST_F(Tool, ExactFloatsRoundTrip) {
    // Values that plain text would damage or that are easy to lose: the float just above 1, 2^24 -
    // 1 with its eight digits, the smallest subnormal, negative zero, the largest finite float,
    // infinities and NaN.
    const float values[] = {1.00000012f,
                            16777215.0f,
                            1e-45f,
                            -0.0f,
                            3.4028235e38f,
                            0.1f,
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    std::vector<FakeNode> entries;
    // One key serves for all entries, so the expected text also relies on entries with equal keys
    // keeping their order when sorted.
    for (float v : values) entries.push_back(fakeFloat("f", v));
    std::string rbf = buildRbf(fakeTable("", entries));
    put("floats.rbf", rbf);
    ASSERT_EQ(run({"-q", "-e", "-i", "floats.rbf", "-o", "floats.txt"}).status, 0);
    EXPECT_EQ(get("floats.txt"),
              "-- Made by Halvane\r\n{\r\n| f: 1.0000001f;\r\n| f: 1.6777215e+007f;\r\n| f: 1e-045f;\r\n"
              "| f: -0f;\r\n| f: 3.4028235e+038f;\r\n| f: 0.1f;\r\n| f: inf;\r\n| f: -inf;\r\n| f: nan;\r\n};\r\n");
    ASSERT_EQ(run({"-q", "-e", "-i", "floats.txt", "-o", "again.rbf"}).status, 0);
    // Comparing the files as bytes covers what comparing floats cannot: NaN is unequal to itself,
    // and -0 equals 0.
    EXPECT_EQ(get("again.rbf"), rbf);

    ASSERT_EQ(run({"-q", "-i", "floats.rbf", "-o", "plain.txt"}).status, 0);
    // Without -e seven digits are written: the float above 1 falls back to 1, and 16777215 is
    // rounded to 16777220.
    EXPECT_NE(get("plain.txt").find("| f: 1f;\r\n| f: 1.677722e+007f;"), std::string::npos);
    ToolRun refused = run({"-q", "-i", "plain.txt", "-o", "plain.rbf"});
    EXPECT_EQ(refused.status, reportedStatus(-10)) << "inf and nan are refused without -e";
}

TEST_F(Tool, FilesThatCannotOpen) {
    put("units.rbf", buildRbf(unitTree()));
    ToolRun missing = run({"-i", "missing.rbf"});
    EXPECT_EQ(missing.status, reportedStatus(-10));
    EXPECT_EQ(missing.out, kBanner);
    EXPECT_EQ(missing.err, "Cannot open input file 'missing.rbf'\n");
    EXPECT_FALSE(has("missing.txt"));  // nothing is created for an input that cannot be read

    // The input is readable here, so the error is about the output: its missing folder is not
    // created.
    ToolRun noFolder = run({"-q", "-i", "units.rbf", "-o", "nowhere/units.txt"});
    EXPECT_EQ(noFolder.status, reportedStatus(-10));
    EXPECT_EQ(noFolder.out, "");
    EXPECT_EQ(noFolder.err, "Cannot open output file 'nowhere/units.txt'\n");
}

TEST_F(Tool, DerivedOutputThatIsTheInputIsRefused) {
    std::string rbf = buildRbf(unitTree());
    put("units.rbf", rbf);
    // The derived name "units.txt" now leads to the input itself, so writing to it would destroy
    // the file being read.
    alias("units.rbf", "units.txt");
    ToolRun r = run({"-i", "units.rbf"});
    // With no -o on the command line the clash counts as a failed conversion, -10, rather than as
    // the usage error -5.
    EXPECT_EQ(r.status, reportedStatus(-10));
    EXPECT_EQ(r.out, kBanner);
    EXPECT_EQ(r.err, "Cannot open output file 'units.txt' as it is the input file 'units.rbf'\n");
    EXPECT_EQ(get("units.rbf"), rbf);
}

TEST_F(Tool, FatalReports) {
    put("bad.rbf", "not an RBF file");
    ToolRun bad = run({"-i", "bad.rbf"});
    EXPECT_EQ(bad.status, reportedStatus(-10));
    EXPECT_EQ(bad.out, kBanner + kToText);
    // The place in the record is compared as plain text, with its backslash on every platform.
    std::string head = "Fatal exception:\n.\\main:244 - Cannot load input RBF\n";
    EXPECT_EQ(bad.err.substr(0, head.size()), head);
    EXPECT_GT(bad.err.size(), head.size());  // the library's own record follows
    EXPECT_EQ(get("bad.txt"), "");           // nothing of the text before a good load

    ToolRun quiet = run({"-q", "-i", "bad.rbf"});
    EXPECT_EQ(quiet.status, reportedStatus(-10));
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, head);  // only the outermost record

    // Both files are bad, and the report names the UCS file: it is loaded before the conversion
    // starts, which is also why the heading is missing from the output.
    ToolRun ucs = run({"-i", "bad.rbf", "-u", "missing.ucs"});
    EXPECT_EQ(ucs.status, reportedStatus(-10));
    EXPECT_EQ(ucs.out, kBanner);
    // 17 is the length of the report's first line, line end included.
    EXPECT_EQ(ucs.err.substr(0, 17), "Fatal exception:\n");
    EXPECT_NE(ucs.err.find("missing.ucs"), std::string::npos);
}

TEST_F(Tool, FailedFinalWriteIsNotSuccess) {
    // Linux provides this device: it can be opened, but a write to it fails as if the disk were
    // full. Systems without it skip the test.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    put("units.rbf", buildRbf(unitTree()));
    // The text is short enough to wait in a buffer, so the failure may not appear until the last
    // flush; it must still change the exit status.
    ToolRun r = run({"-i", "units.rbf", "-o", "/dev/full"});
    EXPECT_EQ(r.status, reportedStatus(-10));
    EXPECT_EQ(r.out, kBanner + kToText);  // no "Done"
    EXPECT_EQ(r.err.substr(0, 17), "Fatal exception:\n");
    EXPECT_NE(r.err.find("/dev/full"), std::string::npos);
}

TEST_F(Tool, ListMode) {
    std::string rbf = buildRbf(unitTree());
    put("a.rbf", rbf);
    put("b.rbf", rbf);
    put("deep/c.rbf", rbf);
    std::string padding(1100, ' ');
    // Blank lines and lines of spaces are skipped. The padding makes one line longer than 2200
    // characters, to show that a long line is not cut and that the spaces around a name are
    // dropped. The last line has no line end.
    put("list.txt", "a.rbf\r\n\r\n   \r\nmissing.rbf\r\n" + padding + "deep/c.rbf" + padding + "\n\nb.rbf");
    ToolRun r = run({"-L", "-i", "list.txt", "-o", "ignored.txt"});
    EXPECT_EQ(r.status, reportedStatus(-10));
    // A file that cannot be opened is echoed without a conversion heading and the run goes on to
    // the next name. "Done" is missing because one file failed.
    EXPECT_EQ(r.out, kBanner + "a.rbf\n" + kToText + "missing.rbf\n" + "deep/c.rbf\n" + kToText + "b.rbf\n" + kToText);
    EXPECT_EQ(r.err, "Cannot open input file 'missing.rbf'\n");
    EXPECT_EQ(get("a.txt"), kUnitText);
    EXPECT_EQ(get("deep/c.txt"), kUnitText);
    EXPECT_EQ(get("b.txt"), kUnitText);
    // In list mode outputs get derived names, and -o has no effect.
    EXPECT_FALSE(has("ignored.txt"));

    ToolRun quiet = run({"-q", "-L", "-i", "list.txt"});
    EXPECT_EQ(quiet.status, reportedStatus(-10));
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "Cannot open input file 'missing.rbf'\n");
}

TEST_F(Tool, ListModeEndings) {
    put("empty.txt", "");
    // A list without names is a success, not an error.
    ToolRun empty = run({"-L", "-i", "empty.txt"});
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, kBanner + kDone);
    EXPECT_EQ(empty.err, "");

    put("a.rbf", buildRbf(unitTree()));
    put("one.txt", "a.rbf");
    ToolRun one = run({"-L", "-i", "one.txt"});
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(one.out, kBanner + "a.rbf\n" + kToText + kDone);
    EXPECT_EQ(get("a.txt"), kUnitText);

    // A list that cannot be opened is fatal, unlike a missing file named inside a list, which
    // costs one line and lets the run continue.
    ToolRun missing = run({"-L", "-i", "nolist.txt"});
    EXPECT_EQ(missing.status, reportedStatus(-10));
    EXPECT_EQ(missing.out, kBanner);
    EXPECT_EQ(missing.err.substr(0, 17), "Fatal exception:\n");
    EXPECT_NE(missing.err.find("nolist.txt"), std::string::npos);
}

// A line as Explorer's "Copy as path" writes it: the native path in double
// quotes. On POSIX a name that really is quoted is listed behind "./".
TEST_F(Tool, ListedNamesInQuotes) {
    std::string rbf = buildRbf(unitTree());
    put("units/rifle.rbf", rbf);
    std::string rifle = native("units/rifle.rbf");
    std::string list = "\"" + rifle + "\"\r\n";
#ifndef _WIN32
    put("\"q\"", kUnitText);
    // The line starts with "./" and not with a quote, so the quotes stay part of the name.
    list += "./\"q\"\n";
#endif
    put("files.lst", list);
    ToolRun r = run({"-L", "-i", "files.lst"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Only the banner and the first echo are compared, because the rest depends on whether the
    // quoted name was added.
    EXPECT_EQ(r.out.substr(0, kBanner.size() + rifle.size() + 1), kBanner + rifle + "\n");
    EXPECT_EQ(get("units/rifle.txt"), kUnitText);
#ifndef _WIN32
    // The name has no extension, so ".rbf" follows its closing quote.
    EXPECT_TRUE(has("\"q\".rbf"));
#endif
}

TEST_F(Tool, ListModeStopsAtAFatalError) {
    std::string rbf = buildRbf(unitTree());
    put("a.rbf", rbf);
    put("bad.rbf", "junk");
    put("b.rbf", rbf);
    put("list.txt", "a.rbf\nbad.rbf\nb.rbf\n");
    // A file that opens but does not load ends the run when -k is not given. So b.rbf, listed
    // after it, is not even echoed.
    ToolRun r = run({"-L", "-i", "list.txt"});
    EXPECT_EQ(r.status, reportedStatus(-10));
    EXPECT_EQ(r.out, kBanner + "a.rbf\n" + kToText + "bad.rbf\n" + kToText);
    // 52 is the length of the two lines expected here, 17 + 35; what the library adds after them
    // is not compared.
    EXPECT_EQ(r.err.substr(0, 52), "Fatal exception:\n.\\main:244 - Cannot load input RBF\n");
    EXPECT_EQ(get("a.txt"), kUnitText);
    EXPECT_FALSE(has("b.txt"));
}

TEST_F(Tool, ListedFileThatWouldOverwriteItselfOrTheList) {
    std::string rbf = buildRbf(unitTree());
    put("a.rbf", rbf);
    put("b.rbf", rbf);
    // a.rbf would derive a.txt, which is now a second name for a.rbf itself.
    alias("a.rbf", "a.txt");
    put("names.lst", "a.rbf\nb.rbf\n");
    ToolRun r = run({"-L", "-i", "names.lst"});
    EXPECT_EQ(r.status, reportedStatus(-10));
    // a.rbf is refused before its heading is printed, and b.rbf is still converted.
    EXPECT_EQ(r.out, kBanner + "a.rbf\n" + "b.rbf\n" + kToText);
    EXPECT_EQ(r.err, "Cannot open output file 'a.txt' as it is the input file 'a.rbf'\n");
    EXPECT_EQ(get("a.rbf"), rbf);
    EXPECT_EQ(get("b.txt"), kUnitText);

    // "list.rbf" would become "list.txt": the list being read.
    put("list.txt", "x\nlist.rbf\n");
    put("list.rbf", rbf);
    ToolRun own = run({"-q", "-L", "-i", "list.txt"});
    EXPECT_EQ(own.status, reportedStatus(-10));
    // Two messages from one run: neither the missing file nor the refused output ended it. This
    // one speaks of the list file, where the earlier one spoke of the input.
    EXPECT_EQ(own.err,
              "Cannot open input file 'x'\nCannot open output file 'list.txt' as it is the list file 'list.txt'\n");
    EXPECT_EQ(get("list.txt"), "x\nlist.rbf\n");
}

TEST_F(Tool, ExampleRoundTripWithUcsComments) {
    // Both files are copied so that the derived "unit.rbf" is written to the test folder and not
    // among the examples.
    fs::copy_file(fs::path(HALVANE_EXAMPLES_DIR) / "unit.txt", dir / "unit.txt");
    fs::copy_file(fs::path(HALVANE_EXAMPLES_DIR) / "unit.ucs", dir / "unit.ucs");
    ToolRun toRbf = run({"-i", "unit.txt"});
    EXPECT_EQ(toRbf.status, 0);
    EXPECT_EQ(toRbf.out, kBanner + kToRbf + kDone);
    EXPECT_EQ(toRbf.err, "");
    ToolRun toText = run({"-q", "-i", "unit.rbf", "-o", "back.txt", "-u", "unit.ucs"});
    EXPECT_EQ(toText.status, 0);
    EXPECT_EQ(toText.out, "");
    EXPECT_EQ(toText.err, "");
    // The keys come back sorted. A whole float keeps its suffix, as in 35f, which tells it from an
    // integer such as 12 when the text is read again. 340 and 180 are above the threshold of 100
    // but have no UCS entry, so they get no comment.
    EXPECT_EQ(get("back.txt"),
              "-- Made by Halvane\r\n{\r\n"
              "| can_capture: true;\r\n| can_garrison: true;\r\n"
              "| cost: {\r\n| | build_time: 28.5f;\r\n| | manpower: 340;\r\n| | munitions: 0;\r\n| };\r\n"
              "| description: 10251; -- Tough, slow infantry that holds ground under fire.\r\n"
              "| health: {\r\n| | armour: 1.25f;\r\n| | hitpoints: 180;\r\n| | regeneration: 0.05f;\r\n| };\r\n"
              "| icon: \"icons/units/heavy_infantry\";\r\n| is_vehicle: false;\r\n"
              "| movement: {\r\n| | acceleration: 1.5f;\r\n| | rotation_rate: 90;\r\n| | speed: 3.2f;\r\n| };\r\n"
              "| screen_name: 10250; -- Heavy Infantry Squad\r\n| squad_size: 6;\r\n"
              "| unit_name: \"heavy_infantry\";\r\n"
              "| weapons: {\r\n"
              "| | primary: {\r\n| | | accuracy: 0.65f;\r\n| | | damage: 12;\r\n| | | range: 35f;\r\n"
              "| | | reload_time: 2.25f;\r\n| | | screen_name: 10260; -- Service Rifle\r\n"
              "| | | weapon_name: \"rifle_standard\";\r\n| | };\r\n"
              "| | secondary: {\r\n| | | cooldown: 30f;\r\n| | | damage: 80;\r\n| | | range: 20f;\r\n"
              "| | | screen_name: 10261; -- Frag Grenade\r\n| | | weapon_name: \"grenade_frag\";\r\n| | };\r\n"
              "| };\r\n};\r\n");
}

TEST_F(Tool, TextSyntaxErrorIsFatal) {
    put("bad.txt", "{ x = 5; }");
    ToolRun r = run({"-i", "bad.txt"});
    EXPECT_EQ(r.status, reportedStatus(-10));
    EXPECT_EQ(r.out, kBanner + kToRbf);
    // The quote in the message starts at the character that was not expected and, in input this
    // short, runs to its end.
    EXPECT_EQ(r.err,
              "Fatal exception:\n.\\main:633 - Error while reading text file; on line 1, at \"= 5; }\":\n"
              "Invalid character (was expecting a ':')\n");
}

// A failed conversion leaves the output that was there, and no new file
// beside it; a good one replaces it. On every platform.
TEST_F(Tool, AFailedConversionKeepsTheOldOutput) {
    put("bad.txt", "{ x = 5; }");
    put("bad.rbf", "old bytes");
    // Four bytes are too few to load, so this conversion fails as well, in the other direction.
    put("cut.rbf", "RBF\x1A");
    put("cut.txt", "old text");
    for (const char* input : {"bad.txt", "cut.rbf"}) EXPECT_EQ(run({"-i", input}).status, reportedStatus(-10));
    EXPECT_EQ(get("bad.rbf"), "old bytes");
    EXPECT_EQ(get("cut.txt"), "old text");
    put("bad.txt", "{\r\n| x: 5;\r\n};\r\n");
    EXPECT_EQ(run({"-i", "bad.txt"}).status, 0);
    // The same input name with valid text now replaces the old output, which shows that the
    // failures above did not block it.
    EXPECT_NE(get("bad.rbf"), "old bytes");
    std::vector<std::string> names;
    // Lists the whole folder, so a temporary file left behind by a failed or a good run would show
    // up as an extra name.
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    // directory_iterator gives entries in no specified order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"bad.rbf", "bad.txt", "cut.rbf", "cut.txt"}));
}

// Outside list mode -j sets the threads for one file. A file large enough
// for the second thread becomes the same RBF, with the same streams
// (statistics included) and exit code, under any -j; so does a fault near
// its end, as text and as JSON.
TEST_F(Tool, OneFileOnSeveralThreadsShowsWhatOneThreadShows) {
    std::string text = makeTextCorpus({.seed = 5, .minBytes = 1 << 20});
    put("big.txt", text);
    // A stray character 40 bytes before the end: nearly the whole text is read before the fault,
    // so the part where several threads are at work is covered too.
    put("late.txt", text.substr(0, text.size() - 40) + "?" + text.substr(text.size() - 40));
    ASSERT_EQ(run({"-i", "big.txt", "-j", "1"}).status, 0);
    // The JSON is made from the RBF of the same text, so both input forms describe one tree. One
    // thread prepares them, to keep the inputs independent of what is tested.
    ASSERT_EQ(run({"-i", "big.rbf", "-o", "big.json", "-j", "1"}).status, 0);
    std::string json = get("big.json");
    put("late.json", json.substr(0, json.size() - 30) + "?" + json.substr(json.size() - 30));
    for (const char* input : {"big.txt", "late.txt", "big.json", "late.json"}) {
        for (const char* option : {"-v", "-c", "-e"}) {
            // The run with one thread is the reference. -v brings the statistics into the
            // comparison, -c switches caching off, and -e changes how floats are read.
            ToolRun one = run({"-i", input, "-o", "one.rbf", option, "-j", "1"});
            for (const char* jobs : {"2", "3"}) {
                ToolRun more = run({"-i", input, "-o", "more.rbf", option, "-j", jobs});
                EXPECT_EQ(more.status, one.status) << input << " " << option << " -j " << jobs;
                EXPECT_EQ(more.out, one.out) << input << " " << option << " -j " << jobs;
                EXPECT_EQ(more.err, one.err) << input << " " << option << " -j " << jobs;
                // A failed run keeps the output that was there. For the two faulty inputs this
                // therefore compares files from earlier good runs, and the status and streams
                // above carry the check. The test for existence avoids reading a file that was not
                // made.
                EXPECT_TRUE(!has("one.rbf") || get("more.rbf") == get("one.rbf")) << input << " " << option;
            }
        }
    }
}

}  // namespace

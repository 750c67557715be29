/*
 * Checks how command line arguments become ConverterOptions, a return code and an error text, and
 * how file names are taken apart. `parse` gives parseCommandLine a fresh options object and
 * captures stderr around the call, so a case sees only its own result and messages. The error
 * cases compare code and text exactly, while the switch cases read the options filled in. The
 * remaining tests pass tables of inputs straight to parseThreshold, programName, isRbfPath and
 * deriveOutputName.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool/CommandLine.h"
#include "tool/OutputNames.h"
#include "tool/Usage.h"

using namespace halvane;

namespace {

struct Parsed {
    int code;
    std::string err;
    ConverterOptions options;
};

// `args` is taken by value because the program name is put in front of it: a case lists only what
// follows argv[0].
Parsed parse(std::vector<const char16_t*> args) {
    args.insert(args.begin(), u"halvane");
    Parsed p;
    // The capture has to start before the parser runs, and GetCapturedStderr both ends it and
    // returns the text; Google Test allows one stderr capture at a time.
    testing::internal::CaptureStderr();
    p.code = parseCommandLine(static_cast<int>(args.size()), args.data(), p.options);
    p.err = testing::internal::GetCapturedStderr();
    return p;
}

std::string utf8(const QuorString& s) { return s.toUtf8(); }

// The code tells the kind of error: -1 for an unknown switch, -2 for a switch at the end without
// its value, -3 for an argument where a switch belongs. In `-i -o b.txt` the `-i` takes "-o" as
// its file name, so the stray argument is "b.txt" and the code is -3, not -2.
TEST(CommandLine, Errors) {
    struct Case {
        std::vector<const char16_t*> args;
        int code;
        const char* err;
    } cases[] = {
        {{u"file.rbf"}, -3, "Expected command line switch rather than \"file.rbf\"\n"},
        {{u""}, -3, "Expected command line switch rather than \"\"\n"},
        {{u"-x"}, -1, "Unrecognised command line switch \"-x\"\n"},
        {{u"-io"}, -1, "Unrecognised command line switch \"-io\"\n"},
        {{u"-"}, -1, "Unrecognised command line switch \"-\"\n"},
        {{u"-I"}, -1, "Unrecognised command line switch \"-I\"\n"},
        {{u"-i"}, -2, "Expected filename to follow \"-i\"\n"},
        {{u"-o"}, -2, "Expected filename to follow \"-o\"\n"},
        {{u"-u"}, -2, "Expected filename to follow \"-u\"\n"},
        {{u"-p"}, -2, "Expected path seperator to follow \"-p\"\n"},
        {{u"-U"}, -2, "Expected number to follow \"-U\"\n"},
        {{u"-i", u"-o", u"b.txt"}, -3, "Expected command line switch rather than \"b.txt\"\n"},
        // The first error ends the pass.
        {{u"-x", u"stray"}, -1, "Unrecognised command line switch \"-x\"\n"},
        {{u"-q", u"-i", u"a", u"-y", u"-z"}, -1, "Unrecognised command line switch \"-y\"\n"},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.args);
        EXPECT_EQ(p.code, c.code) << c.err;
        EXPECT_EQ(p.err, c.err);
    }
}

TEST(CommandLine, SwitchesFillTheOptions) {
    Parsed p = parse({u"-i", u"in.rbf", u"-o", u"-out", u"-u", u"names.ucs", u"-U", u"250", u"-p", u".", u"-s", u"-c",
                      u"-L", u"-v"});
    // The options are worth checking only after a parse that succeeded, so a failure ends the test
    // here.
    ASSERT_EQ(p.code, 0);
    EXPECT_EQ(p.err, "");
    EXPECT_EQ(utf8(p.options.inputPath), "in.rbf");
    EXPECT_EQ(utf8(p.options.outputPath), "-out");  // a value may start with '-'
    EXPECT_EQ(utf8(p.options.ucsPath), "names.ucs");
    EXPECT_EQ(p.options.ucsThreshold, 250);
    EXPECT_EQ(p.options.separator, '.');
    EXPECT_FALSE(p.options.sortValues);
    EXPECT_FALSE(p.options.cacheData);
    EXPECT_EQ(p.options.layout, RbfLayout::Normal);
    EXPECT_TRUE(p.options.listMode);
    EXPECT_EQ(p.options.verbosity, 0);
}

// When switches repeat or conflict, the last one counts: `-i a -i b` leaves "b", and `-v -q`
// leaves verbosity 2 where `-v` alone gives 0. `-R` changes two options, as it also turns
// cacheData off without a `-c`.
TEST(CommandLine, DefaultsLaterSwitchesAndSpecialValues) {
    Parsed none = parse({});
    EXPECT_EQ(none.code, 0);
    EXPECT_EQ(none.options.ucsThreshold, 100);
    EXPECT_EQ(none.options.verbosity, 1);
    EXPECT_EQ(none.options.separator, '|');
    EXPECT_TRUE(none.options.sortValues);
    EXPECT_TRUE(none.options.cacheData);
    EXPECT_EQ(none.options.layout, RbfLayout::Normal);
    EXPECT_FALSE(none.options.listMode);

    Parsed later = parse({u"-i", u"a", u"-i", u"b", u"-v", u"-q", u"-p", u"", u"-R"});
    EXPECT_EQ(utf8(later.options.inputPath), "b");
    EXPECT_EQ(later.options.verbosity, 2);
    EXPECT_EQ(later.options.separator, 0);  // empty value
    EXPECT_EQ(later.options.layout, RbfLayout::Canonical);
    EXPECT_FALSE(later.options.cacheData);

    // 0x0141 keeps its low byte 0x41, and the "x" after it is ignored.
    Parsed wide = parse({u"-p", u"\u0141x"});  // low 8 bits of the first unit
    EXPECT_EQ(wide.options.separator, 0x41);
}

// Leading blanks and one sign are accepted, then digits up to the first other character, so
// "12abc" is 12. Without a digit there the result is 0, as in "- 5", where the blank ends the
// number. Values outside 32 bits stop at the nearest limit. The lowest is written -2147483647 - 1
// because 2147483648 does not fit an int.
TEST(CommandLine, ThresholdText) {
    struct Case {
        const char16_t* text;
        int32_t value;
    } cases[] = {
        {u"250", 250},
        {u"abc", 0},
        {u"", 0},
        {u"  \t42", 42},
        {u"+7", 7},
        {u"-3", -3},
        {u"12abc", 12},
        {u"- 5", 0},
        {u"2147483647", 2147483647},
        {u"2147483648", 2147483647},
        {u"-2147483648", -2147483647 - 1},
        {u"-99999999999", -2147483647 - 1},
        {u"0099", 99},
    };
    for (const Case& c : cases) EXPECT_EQ(parseThreshold(QuorString(c.text)), c.value) << QuorString(c.text).toUtf8();
}

// Both slashes separate parts, even mixed in one path, and the last of either kind decides.
TEST(Usage, ProgramNameIsTheLastPathPart) {
    EXPECT_EQ(utf8(programName(QuorString(u"C:\\tools\\halvane.exe"))), "halvane.exe");
    EXPECT_EQ(utf8(programName(QuorString(u"/usr/local/bin/halvane"))), "halvane");
    EXPECT_EQ(utf8(programName(QuorString(u"./build\\x/halvane"))), "halvane");
    EXPECT_EQ(utf8(programName(QuorString(u"halvane"))), "halvane");
    EXPECT_EQ(utf8(programName(QuorString())), "");
}

// The extension is matched without regard to case, and only a dot after the last separator starts
// one: "mods.v2/units" gains ".rbf" instead of losing "v2/units". Only the last extension is
// replaced, so "a.rbf.txt" becomes "a.rbf.rbf".
TEST(OutputNames, DirectionAndDerivedNames) {
    struct Case {
        const char16_t* input;
        bool rbf;
        const char* derived;
    } cases[] = {
        {u"units.rbf", true, "units.txt"},
        {u"A.RBF", true, "A.txt"},
        {u"a.txt", false, "a.rbf"},
        {u"a.lua", false, "a.rbf"},
        {u"mods.v2/units", false, "mods.v2/units.rbf"},
        {u"mods.v2\\units", false, "mods.v2\\units.rbf"},
        {u"mods.rbf/units", false, "mods.rbf/units.rbf"},
        {u"units", false, "units.rbf"},
        {u"dir/a.b.rbf", true, "dir/a.b.txt"},
        {u"a.rbf.txt", false, "a.rbf.rbf"},
        {u"dir/.rbf", true, "dir/.txt"},
        {u"a.", false, "a.rbf"},
        {u"C:\\mods\\units.rbf", true, "C:\\mods\\units.txt"},
        {u"C:\\mods.v2\\units", false, "C:\\mods.v2\\units.rbf"},
        {u"C:units.rbf", true, "C:units.txt"},
        {u"\\\\server\\share\\A.Rbf", true, "\\\\server\\share\\A.txt"},
    };
    for (const Case& c : cases) {
        QuorString in(c.input);
        EXPECT_EQ(isRbfPath(in), c.rbf) << in.toUtf8();
        EXPECT_EQ(utf8(deriveOutputName(in)), c.derived);
    }
}

}  // namespace

// List mode on several threads shows a user and a script exactly what one
// file at a time shows: the same output files and untouched files, the same
// two streams byte for byte, the same exit code, for lists of every shape,
// with and without -k.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/RbfFixture.h"
#include "tests/RunTool.h"
#include "tests/TempDir.h"

using namespace halvane;

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;

const std::string kGoodText = "{\r\n| a: 1;\r\n| b: \"x\";\r\n};\r\n";
const std::string kBadText = "{\r\n| a: 1;\r\n| b 2;\r\n};\r\n";

// About 3 MB of text.
std::string bigText() {
    std::string text = "{\r\n";
    for (int i = 0; i < 100000; ++i) text += "| k" + std::to_string(i) + ": \"a value of some length\";\r\n";
    return text + "};\r\n";
}

std::string goodRbf(int n) { return buildRbf(fakeTable("", {fakeInt("n", n), fakeString("s", "rbf")})); }

struct ListCase {
    const char* what;
    Files files;       // what the folder holds before the run, the list included
    std::string list;  // the list file's text
    Files links = {};  // symbolic links made before the run: name, target
};

std::vector<ListCase> listCases(bool withMany) {
    std::vector<ListCase> cases = {
        {"good files both ways",
         {{"a.txt", kGoodText}, {"b.rbf", goodRbf(2)}, {"c.txt", kGoodText}},
         "a.txt\nb.rbf\n\n  c.txt  \r\n"},
        {"missing files", {{"a.txt", kGoodText}}, "missing.txt\na.txt\nmissing.rbf\n"},
        {"a broken file in the middle",
         {{"a.txt", kGoodText}, {"bad.txt", kBadText}, {"c.txt", kGoodText}, {"c.rbf", "old c"}},
         "a.txt\nbad.txt\nc.txt\n"},
        {"a broken RBF file",
         {{"a.rbf", goodRbf(1)}, {"bad.rbf", "RBF\x1A"}, {"c.rbf", goodRbf(3)}},
         "a.rbf\nbad.rbf\nc.rbf\n"},
        {"a failure at the last name", {{"a.txt", kGoodText}, {"bad.txt", kBadText}}, "a.txt\nbad.txt"},
        // x.txt becomes x.rbf, which the next line converts back to x.txt,
        // which the line after converts again.
        {"a dependency chain", {{"x.txt", kGoodText}}, "x.txt\nx.rbf\nx.txt\nx.rbf\n"},
        {"the same output twice", {{"d.txt", kGoodText}, {"d.TXT", "{\r\n| z: 9;\r\n};\r\n"}}, "d.txt\nd.TXT\nd.txt\n"},
        {"a list naming its own output", {{"list.rbf", goodRbf(5)}, {"a.txt", kGoodText}}, "list.rbf\na.txt\n"},
        {"an empty list", {}, ""},
        // Old outputs: one whose bytes do not change, one that does, and a
        // broken file's, which stays.
        {"outputs that exist",
         {{"a.txt", "{\r\n| n: 1;\r\n| s: \"rbf\";\r\n};\r\n"},
          {"a.rbf", goodRbf(1)},
          {"b.txt", kGoodText},
          {"b.rbf", "old b"},
          {"bad.txt", kBadText},
          {"bad.rbf", "old bad"},
          {"c.txt", kGoodText},
          {"c.rbf", "old c"}},
         "a.txt\nb.txt\nbad.txt\nc.txt\n"},
        // d.TXT's output is d.rbf as it is now; d.txt, slow to convert,
        // changes it first.
        {"the same output twice over an old one",
         {{"d.txt", bigText()}, {"d.TXT", "{\r\n| n: 9;\r\n| s: \"rbf\";\r\n};\r\n"}, {"d.rbf", goodRbf(9)}},
         "d.txt\nd.TXT\n"},
        {"a folder and a file that cannot be written",
         {{"dir.txt/keep", "k"}, {"e.txt", kGoodText}},
         "dir.txt\ne.txt\n"},
        // Larger than a file's share of the memory budget with -j 4: it is
        // converted alone when its turn comes, and may be another's input.
        {"a large file among small ones",
         {{"a.txt", kGoodText}, {"big.txt", bigText()}, {"c.txt", kGoodText}},
         "a.txt\nbig.txt\nc.txt\nbig.rbf\n"},
    };
    // The list is list.txt in the folder; "a list naming its own output"
    // lists list.rbf, whose derived output is list.txt.
#ifndef _WIN32
    // x.rbf is x.txt under another name; y.txt names w.txt, which the line
    // before it makes.
    cases.push_back({"an output that is its input under another name",
                     {{"a.txt", kGoodText}, {"x.txt", kGoodText}},
                     "a.txt\nx.txt\na.txt\n",
                     {{"x.rbf", "x.txt"}}});
    cases.push_back({"an input that an earlier line makes, by a link",
                     {{"w.rbf", goodRbf(7)}},
                     "w.rbf\ny.txt\n",
                     {{"y.txt", "w.txt"}}});
#endif
    if (!withMany) return cases;
    Files many;
    std::string list;
    for (int i = 0; i < 20000; ++i) {
        std::string name = "t" + std::to_string(i) + (i % 2 ? ".rbf" : ".txt");
        many[name] = i % 2 ? goodRbf(i) : "{\r\n| n: " + std::to_string(i) + ";\r\n};\r\n";
        list += name + "\n";
    }
    cases.push_back({"20,000 tiny files", many, list});
    return cases;
}

struct Seen {
    ToolRun run;
    Files files;
};

Files readFolder(const fs::path& dir) {
    Files files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), dir).string()] = slurp(entry.path());
    return files;
}

Seen runCase(const ListCase& c, const std::vector<std::string>& args) {
    fs::path dir = makeTempDir("halvane-list-");
    for (const auto& [name, bytes] : c.files) {
        fs::create_directories((dir / name).parent_path());
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    for (const auto& [name, target] : c.links) fs::create_symlink(target, dir / name);
    std::ofstream(dir / "list.txt", std::ios::binary) << c.list;
    std::vector<std::string> all = args;
    all.insert(all.end(), {"-L", "-i", "list.txt"});
    Seen seen{runTool(dir, all), readFolder(dir)};
    fs::remove_all(dir);
    return seen;
}

void expectSameAsOneAtATime(const std::vector<std::string>& extra, bool withMany) {
    for (const ListCase& c : listCases(withMany)) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> one = extra, four = extra;
        one.insert(one.end(), {"-j", "1"});
        four.insert(four.end(), {"-j", "4"});
        Seen a = runCase(c, one), b = runCase(c, four);
        EXPECT_EQ(b.run.status, a.run.status);
        EXPECT_EQ(b.run.out, a.run.out);
        EXPECT_EQ(b.run.err, a.run.err);
        EXPECT_TRUE(b.files == a.files);
        // Without a -j the files go on every hardware thread, alike.
        if (c.files.size() > 100) continue;
        Seen d = runCase(c, extra);
        EXPECT_EQ(d.run.out, a.run.out);
        EXPECT_EQ(d.run.err, a.run.err);
        EXPECT_TRUE(d.files == a.files);
    }
}

TEST(ListMode, SeveralThreadsShowWhatOneShows) { expectSameAsOneAtATime({}, true); }

TEST(ListMode, SeveralThreadsShowWhatOneShowsWhenKeepingGoing) { expectSameAsOneAtATime({"-k"}, false); }

// What one file at a time does, in brief, so that the comparisons above
// compare something: a broken file ends the run, or with -k is counted.
TEST(ListMode, ABrokenFileEndsTheRunUnlessKeepingGoing) {
    ListCase c{
        "broken", {{"a.txt", kGoodText}, {"bad.txt", kBadText}, {"c.txt", kGoodText}}, "a.txt\nbad.txt\nc.txt\n"};
    Seen stop = runCase(c, {"-j", "4"});
    EXPECT_EQ(stop.run.status, reportedStatus(-10));
    EXPECT_TRUE(stop.files.count("a.rbf") && !stop.files.count("bad.rbf") && !stop.files.count("c.rbf"));
    EXPECT_EQ(stop.run.out, "** Halvane **\na.txt\nConverting text to RBF...\nbad.txt\nConverting text to RBF...\n");

    Seen on = runCase(c, {"-j", "4", "-k"});
    EXPECT_EQ(on.run.status, reportedStatus(-10));
    EXPECT_TRUE(on.files.count("c.rbf"));
    EXPECT_EQ(on.run.out,
              "** Halvane **\na.txt\nConverting text to RBF...\nbad.txt\nConverting text to RBF...\nc.txt\n"
              "Converting text to RBF...\n2 converted, 1 failed\n");
    EXPECT_NE(on.run.err.find("Fatal exception:\n.\\main:633 - Error while reading text file; on line 3"),
              std::string::npos);

    Seen quiet = runCase(c, {"-k", "-q"});
    EXPECT_EQ(quiet.run.out, "");
    ListCase good{"good", {{"a.txt", kGoodText}}, "a.txt\nmissing.txt\n"};
    EXPECT_EQ(runCase(good, {"-k"}).run.out,
              "** Halvane **\na.txt\nConverting text to RBF...\nmissing.txt\n1 converted, 1 failed\n");
    good.list = "a.txt\n";
    Seen done = runCase(good, {"-k"});
    EXPECT_EQ(done.run.status, 0);
    EXPECT_EQ(done.run.out, "** Halvane **\na.txt\nConverting text to RBF...\n1 converted, 0 failed\nDone\n");
}

// A list line past the bound ends the run, with one worker or several, after
// the names before it.
TEST(ListMode, ALineTooLongEndsTheRun) {
    ListCase c{"long", {{"a.txt", kGoodText}}, "a.txt\n" + std::string(131073, 'x') + "\nb.txt\n"};
    for (const char* jobs : {"1", "3"}) {
        Seen seen = runCase(c, {"-q", "-j", jobs});
        EXPECT_EQ(seen.run.status, reportedStatus(-10));
        EXPECT_TRUE(seen.files.count("a.rbf"));
        EXPECT_NE(seen.run.err.find("Error while reading the list file; on line 2, column 131073:\nThe line is longer "
                                    "than 131072 characters\n"),
                  std::string::npos)
            << seen.run.err;
    }
}

// Lists as people make them on Windows, and names in bytes that are not
// UTF-8, which on POSIX name the file with exactly those bytes.
TEST(ListMode, ListEncodingsAndNamesInAnyBytes) {
    const std::string latin1 = "caf\xE9.txt";  // é as one Latin-1 byte
    std::u16string utf16List = u"\uFEFFa.txt\r\nb\u00E9.txt\r\n";
    std::string utf16Bytes;
    for (char16_t u : utf16List) utf16Bytes += {char(u & 0xFF), char(u >> 8)};
    struct Case {
        const char* what;
        std::string list;
        std::string echoed;
        std::vector<std::string> made;
    } cases[] = {
        {"UTF-8 with a mark",
         "\xEF\xBB\xBF"
         "a.txt\r\n",
         "a.txt\n",
         {"a.rbf"}},
        {"UTF-16LE", utf16Bytes, "a.txt\nb\xC3\xA9.txt\n", {"a.rbf", "b\xC3\xA9.rbf"}},
        {"a Latin-1 name", latin1 + "\n", latin1 + "\n", {"caf\xE9.rbf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListCase files{c.what, {{"a.txt", kGoodText}, {"b\xC3\xA9.txt", kGoodText}, {latin1, kGoodText}}, c.list};
        Seen seen = runCase(files, {"-j", "2"});
        EXPECT_EQ(seen.run.status, 0) << seen.run.err;
        std::string expected;
        for (size_t at = 0, end; at < c.echoed.size(); at = end + 1) {
            end = c.echoed.find('\n', at);
            expected += c.echoed.substr(at, end - at + 1) + "Converting text to RBF...\n";
        }
        EXPECT_EQ(seen.run.out, "** Halvane **\n" + expected + "Done\n");
        for (const std::string& made : c.made) EXPECT_TRUE(seen.files.count(made)) << made;
    }
    // The same name from the command line.
    fs::path dir = makeTempDir("halvane-list-");
    std::ofstream(dir / latin1, std::ios::binary) << kGoodText;
    ToolRun run = runTool(dir, {"-q", "-i", latin1});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(dir / "caf\xE9.rbf"));
    fs::remove_all(dir);
}

}  // namespace

/*
 * Checks the text writer byte for byte: small trees held in memory go in, and what lands in an
 * in-memory file is compared with literal text. Many tests go through write(), which builds a
 * writer and a table view, writes, finishes and then checks that no view is still alive; line()
 * narrows that to one entry of the root. Settings and the view state are members of the fixture,
 * so a test changes them before it calls these helpers. The later tests compare the view route
 * with the tree route, or make the library or the file fail partway.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>

#include "halvane/MemoryFile.h"
#include "halvane/RbfAttributeFile.h"
#include "halvane/UcsFile.h"
#include "tests/FakeTree.h"
#include "tests/RandomRbf.h"
#include "tests/ThrownMessage.h"
#include "tests/support/FakeFile.h"
#include "textout/TextAttributeWriter.h"

using namespace halvane;

namespace {

const std::string kHeader = "-- Made by Halvane\r\n";

// Each test starts from the default settings.
class TextWriter : public testing::Test {
protected:
    std::string write(const FakeNode& root) {
        FakeFile file;
        {
            // The inner scope ends the writer and the root view before the count of live views is
            // checked; the root view would still be counted if the check ran inside it.
            TextAttributeWriter writer(&file, settings);
            FakeTable table(root, state);
            writer.writeTable(&table);
            writer.finish();
        }
        EXPECT_EQ(state.liveViews, 0);
        return file.data;
    }

    // The text of one entry at the top level of the root table.
    std::string line(const FakeNode& entry) {
        // Cuts the header and "{\r\n" from the front and the four bytes "};\r\n" from the back, so
        // an integer 0 under key i leaves "| i: 0;\r\n".
        std::string text = write(fakeTable("", {entry}));
        std::string open = kHeader + "{\r\n";
        EXPECT_EQ(text.substr(0, open.size()), open);
        EXPECT_EQ(text.substr(text.size() - 4), "};\r\n");
        return text.substr(open.size(), text.size() - open.size() - 4);
    }

    void loadUcs(const std::string& content) {
        std::filesystem::path path = std::filesystem::temp_directory_path() / "halvane-writer-test.ucs";
        // The unnamed stream closes at the end of this statement, so the bytes are in the file
        // before loadFromFile opens it.
        std::ofstream(path, std::ios::binary) << content;
        ucs = std::make_unique<UcsFile>();
        ucs->loadFromFile(QuorString::fromUtf8(path.string()));
        // A plain pointer: the fixture's unique_ptr owns the table and has to outlive the writers
        // that use these settings.
        settings.ucsFile = ucs.get();
        std::filesystem::remove(path);
    }

    // Shared by the fake views of one test: it counts the live ones and holds the point at which
    // getChild is made to fail.
    FakeTreeState state;
    TextWriterSettings settings;
    std::unique_ptr<UcsFile> ucs;
};

TEST_F(TextWriter, EmptyRootTableReachesTheFileAtFinish) {
    FakeFile file;
    {
        TextAttributeWriter writer(&file);
        FakeNode root = fakeTable("", {});
        FakeTable table(root, state);
        writer.writeTable(&table);
        EXPECT_TRUE(file.data.empty());  // nothing reaches the file before a flush
        writer.finish();
    }
    EXPECT_EQ(file.data, kHeader + "{\r\n};\r\n");
}

TEST_F(TextWriter, NestedExample) {
    FakeNode root = fakeTable("", {fakeString("name", "text"), fakeBool("flag", true),
                                   fakeTable("sub", {fakeInt("x", 5), fakeFloat("y", 1.5f)})});
    EXPECT_EQ(write(root), kHeader +
                               "{\r\n"
                               "| name: \"text\";\r\n"
                               "| flag: true;\r\n"
                               "| sub: {\r\n"
                               "| | x: 5;\r\n"
                               "| | y: 1.5f;\r\n"
                               "| };\r\n"
                               "};\r\n");
}

TEST_F(TextWriter, EntryTexts) {
    // In strings a quote is doubled and other bytes pass through, line breaks and NUL included.
    // The NUL case gives explicit lengths because a plain literal would end there: 3 bytes in, 13
    // bytes out. Exponents have three digits, and a type the writer does not know becomes a bare
    // question mark.
    struct Case {
        FakeNode entry;
        std::string text;
    } cases[] = {
        {fakeString("s", "a\"b"), "| s: \"a\"\"b\";\r\n"},
        {fakeString("s", "\""), "| s: \"\"\"\";\r\n"},
        {fakeString("s", "\"\""), "| s: \"\"\"\"\"\";\r\n"},
        {fakeString("s", "\"x\""), "| s: \"\"\"x\"\"\";\r\n"},
        {fakeString("s", ""), "| s: \"\";\r\n"},
        {fakeString("s", "one\r\ntwo"), "| s: \"one\r\ntwo\";\r\n"},
        {fakeString("s", std::string("x\0y", 3)), std::string("| s: \"x\0y\";\r\n", 13)},
        {fakeString("s", "caf\xC3\xA9"), "| s: \"caf\xC3\xA9\";\r\n"},
        {fakeBool("b", true), "| b: true;\r\n"},
        {fakeBool("b", false), "| b: false;\r\n"},
        {fakeFloat("f", 1.5f), "| f: 1.5f;\r\n"},
        {fakeFloat("f", 1e7f), "| f: 1e+007f;\r\n"},
        {fakeFloat("f", -0.25f), "| f: -0.25f;\r\n"},
        {fakeFloat("f", std::numeric_limits<float>::infinity()), "| f: inf;\r\n"},
        {fakeInt("i", 0), "| i: 0;\r\n"},
        {fakeInt("i", -2147483647 - 1), "| i: -2147483648;\r\n"},
        {fakeInt("i", 2147483647), "| i: 2147483647;\r\n"},
        {fakeOfType("u", 5), "| u: ?;\r\n"},
        {fakeOfType("u", 0xFFFFFFFF), "| u: ?;\r\n"},
        {fakeTable("t", {}), "| t: {\r\n| };\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(line(c.entry), c.text);
}

TEST_F(TextWriter, SeparatorDrawsTheGuide) {
    FakeNode root = fakeTable("", {fakeTable("a", {fakeInt("b", 1)})});
    settings.separator = '.';
    EXPECT_EQ(write(root), kHeader + "{\r\n. a: {\r\n. . b: 1;\r\n. };\r\n};\r\n");
    settings.separator = 0;
    // Held as an array because the text contains NUL bytes: sizeof keeps them in the count, and
    // the minus one drops the literal's own terminator.
    const char nulGuide[] = "{\r\n\0 a: {\r\n\0 \0 b: 1;\r\n\0 };\r\n};\r\n";
    EXPECT_EQ(write(root), kHeader + std::string(nulGuide, sizeof nulGuide - 1));
}

// The guide is drawn from one array that is made longer as the nesting
// deepens; every line, on the way in and out, must show its level.
TEST_F(TextWriter, GuideGrowsAsNestingDeepens) {
    const int kLevels = 30;
    FakeNode deepest = fakeInt("k", 1);
    // Builds from the inside out: level 0 wraps k, and level 29 ends up as the outermost t.
    for (int level = 0; level < kLevels; ++level) deepest = fakeTable("t", {fakeInt("v", level), deepest});
    auto guide = [](int depth) {
        std::string g;
        for (int i = 0; i < depth; ++i) g += "| ";
        return g;
    };
    std::string expected = kHeader + "{\r\n";
    // Depth counts from the outside, the opposite way to the loop above, so v is 30 - 1 = 29 at
    // depth 1 and 0 at depth 30.
    for (int depth = 1; depth <= kLevels; ++depth)
        expected += guide(depth) + "t: {\r\n" + guide(depth + 1) + "v: " + std::to_string(kLevels - depth) + ";\r\n";
    expected += guide(kLevels + 1) + "k: 1;\r\n";
    for (int depth = kLevels; depth >= 1; --depth) expected += guide(depth) + "};\r\n";
    expected += "};\r\n";
    EXPECT_EQ(write(fakeTable("", {deepest})), expected);
}

TEST_F(TextWriter, UcsComments) {
    loadUcs(
        "150\tFoo\n"
        "99\tNinety-nine\n"
        "151\t\n"
        "152\tcarriage\rreturn\n"
        "153\tcaf\xC3\xA9 \xC4\x80 \xF0\x9F\x98\x80!\n"
        "250\tQuarter\n"
        "4294967291\tMinus five\n");
    // A value gets a comment when it is at least the threshold, compared as signed numbers, and
    // has an entry: 250 passes a threshold of 250, while -5 fails 100. Once past the threshold, -5
    // is looked up as 4294967291, which is 2^32 - 5. An entry with empty text still gives the
    // comment mark.
    struct Case {
        int32_t threshold;
        int32_t value;
        // Comment text is narrowed to one byte per UTF-16 unit: U+00E9 becomes E9, U+0100 becomes
        // one question mark and the emoji, a surrogate pair, becomes two. That literal is split
        // before its exclamation mark so that no trigraph can form.
        const char* text;
    } cases[] = {
        {100, 150, "| i: 150; -- Foo\r\n"},
        {100, 99, "| i: 99;\r\n"},
        {100, 160, "| i: 160;\r\n"},  // no entry
        {100, 151, "| i: 151; -- \r\n"},
        {100, 152, "| i: 152; -- carriage return\r\n"},
        {100, 153,
         "| i: 153; -- caf\xE9 ? ??"
         "!\r\n"},
        {100, -5, "| i: -5;\r\n"},
        {-10, -5, "| i: -5; -- Minus five\r\n"},
        {250, 150, "| i: 150;\r\n"},
        {250, 250, "| i: 250; -- Quarter\r\n"},
        {0, 99, "| i: 99; -- Ninety-nine\r\n"},
    };
    for (const Case& c : cases) {
        settings.ucsThreshold = c.threshold;
        EXPECT_EQ(line(fakeInt("i", c.value)), c.text);
    }
}

// A loaded file's tree read directly must give the text its views give,
// under every setting that changes the text.
TEST_F(TextWriter, TreeGivesWhatTheViewsGive) {
    loadUcs("150\tFoo\n4294967291\tMinus five\n");
    TextWriterSettings variants[] = {{},
                                     {.exactFloats = true},
                                     {.separator = '.'},
                                     {.ucsFile = ucs.get()},
                                     {.ucsFile = ucs.get(), .ucsThreshold = -10}};
    // The seeds are fixed, so the seed and sort flag in a failure message are enough to build the
    // same file again.
    for (uint32_t seed = 0; seed < 300; ++seed) {
        std::string bytes = randomRbf(seed).bytes();
        for (bool sort : {true, false}) {
            RbfAttributeFile file;
            file.setSortValues(sort);
            MemoryFile in(bytes);
            file.load(&in);
            for (const TextWriterSettings& variant : variants) {
                FakeFile viaViews, viaTree;
                {
                    TextAttributeWriter writer(&viaViews, variant);
                    // The caller owns the root view that getRootTable returns, hence the
                    // unique_ptr.
                    std::unique_ptr<IAttributeTable> root(file.getRootTable());
                    writer.writeTable(root.get());
                    writer.finish();
                }
                {
                    TextAttributeWriter writer(&viaTree, variant);
                    RbfTree tree = file.getTree();
                    writer.writeTree(tree);
                    writer.finish();
                }
                // ASSERT rather than EXPECT: there are 300 * 2 * 5 = 3000 comparisons, and one
                // writer fault could fail a great many of them.
                ASSERT_EQ(viaTree.data, viaViews.data) << "seed " << seed << " sort " << sort;
            }
        }
    }
}

TEST_F(TextWriter, LibraryFailureMidWalkKeepsTheTextSoFar) {
    FakeNode root =
        fakeTable("", {fakeInt("a", 1), fakeTable("b", {fakeInt("c", 2), fakeInt("d", 3)}), fakeInt("e", 4)});
    state.failGetChildAt = 3;  // a, b, c, then d fails
    FakeFile file;
    // The exception leaves writeTable and finish is not called, so the text checked below gets to
    // the file when the writer is destroyed during unwinding.
    std::string message = thrownMessage([&] {
        TextAttributeWriter writer(&file);
        FakeTable table(root, state);
        writer.writeTable(&table);
    });
    EXPECT_EQ(message, "getChild failed");
    EXPECT_EQ(state.liveViews, 0);
    // The text stops after the last complete entry; the tables that were open get no closing
    // brace.
    EXPECT_EQ(file.data, kHeader + "{\r\n| a: 1;\r\n| b: {\r\n| | c: 2;\r\n");
}

TEST_F(TextWriter, FileFailureMidWalkPassesUp) {
    std::vector<FakeNode> many;
    // One entry takes 21 bytes, so 500 of them make about 10 KB, well past the two buffers that
    // are let through.
    for (int i = 0; i < 500; ++i) many.push_back(fakeString("key", "some text"));
    FakeNode root = fakeTable("", many);
    FakeFile file;
    // Counted from zero: writes 0 and 1 succeed and the third one throws.
    file.failWriteAt = 2;
    std::string message = thrownMessage([&] {
        TextAttributeWriter writer(&file);
        FakeTable table(root, state);
        writer.writeTable(&table);
        writer.finish();
    });
    EXPECT_EQ(message, "write failed");
    EXPECT_EQ(state.liveViews, 0);
    // Two whole buffers arrived. The failed write's bytes are not offered
    // again, so the destructor's flush has nothing left to write.
    EXPECT_EQ(file.sizes(), (std::vector<size_t>{1024, 1024}));
}

}  // namespace
